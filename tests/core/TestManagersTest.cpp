// The tests' helper that fills the manager registry as the Engine does, and
// the check after every test that nothing was left in it by hand.
#include "CaptureOutput.h"
#include "Process.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "scene/Camera.h"
#include "util/Utils.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// Addresses reaching operator delete; the operators themselves are replaced
// by ShutdownOrderTest.cpp of this program.
#include "HeapWatchRecord.h"

namespace fs = std::filesystem;

namespace {

// Every registry entry, by slot.
void* Entry(ManagerSlot slot)
{
    // The array is indexed by slot, so its order has to follow the ManagerSlot values.
    void* const entries[MANAGER_COUNT] = {Managers::graphicsCore,  Managers::textureManager, Managers::windowManager,
                                          Managers::eventManager,  Managers::utils,          Managers::soundManager,
                                          Managers::shaderManager, Managers::camera,         Managers::cameraManager,
                                          Managers::fontManager,   Managers::logger,         Managers::lightManager,
                                          Managers::gameObject3DManager};
    return entries[slot];
}

// Slots come back in slot order, whatever order a test named them in.
std::vector<ManagerSlot> FilledSlots()
{
    std::vector<ManagerSlot> filled;
    for (int slot = 0; slot < MANAGER_COUNT; ++slot)
        if (Entry(static_cast<ManagerSlot>(slot)))
            filled.push_back(static_cast<ManagerSlot>(slot));
    return filled;
}

// Whether `address` reached operator delete while HeapWatch was recording.
bool WasFreed(const void* address)
{
    // The count is clamped to MAX_FREED so the search never reads past the end of the freed array.
    const std::size_t count = std::min(HeapWatch::freedCount.load(), HeapWatch::MAX_FREED);
    return std::find(HeapWatch::freed, HeapWatch::freed + count, address) != HeapWatch::freed + count;
}

} // namespace

TEST(TestManagers, PublishesWhatATestNamesAndEmptiesThoseEntriesAgain)
{
    // Relies on the check after each test having emptied anything earlier tests left behind.
    ASSERT_TRUE(FilledSlots().empty());
    {
        // Camera is named twice, yet it is filled only once, and the list comes back in slot order
        // with Utils first.
        TestManagers managers{MANAGER_CAMERA, MANAGER_UTILS, MANAGER_CAMERA};
        EXPECT_EQ(FilledSlots(), (std::vector<ManagerSlot>{MANAGER_UTILS, MANAGER_CAMERA}));
        EXPECT_TRUE(managers.Holds(MANAGER_UTILS));
        EXPECT_FALSE(managers.Holds(MANAGER_LOGGER));
        // Real managers of their classes, ready for use.
        Managers::utils->UpdateFps(1000);
        Managers::utils->UpdateFps(1030);
        // Two updates 30 ms apart give a frame time of 0.030, showing that a real Utils is working
        // behind the entry.
        EXPECT_NEAR(Managers::utils->GetFrameTime(), 0.030, 1e-9);
    }
    // Leaving the scope empties exactly the entries that this helper filled.
    EXPECT_TRUE(FilledSlots().empty());
}

TEST(TestManagers, DeletesInTheEnginesShutdownOrder)
{
    fs::path previous = fs::current_path();
    fs::path directory = fs::temp_directory_path() / ("morva-testmanagers-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    fs::current_path(directory); // the logger's file goes here
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);

    // Held in an optional so the helper can be destroyed at a chosen moment, inside the recording
    // window.
    std::optional<TestManagers> managers;
    CaptureOutput quiet;
    // Named in creation order backwards; the order of deletion is the Engine's.
    managers.emplace({MANAGER_GAME_OBJECT_3D_MANAGER, MANAGER_LIGHT_MANAGER, MANAGER_LOGGER, MANAGER_FONT_MANAGER,
                      MANAGER_CAMERA_MANAGER, MANAGER_CAMERA, MANAGER_SHADER_MANAGER, MANAGER_SOUND_MANAGER,
                      MANAGER_UTILS, MANAGER_EVENT_MANAGER, MANAGER_WINDOW_MANAGER, MANAGER_TEXTURE_MANAGER,
                      MANAGER_GRAPHICS_CORE});
    quiet.Finish();
    // All thirteen slots are filled, whatever order they were named in.
    ASSERT_EQ(FilledSlots().size(), size_t(MANAGER_COUNT));
    const ManagerSlot shutdownOrder[] = {MANAGER_GRAPHICS_CORE,  MANAGER_FONT_MANAGER,   MANAGER_UTILS,
                                         MANAGER_TEXTURE_MANAGER, MANAGER_WINDOW_MANAGER, MANAGER_EVENT_MANAGER,
                                         MANAGER_SOUND_MANAGER,   MANAGER_SHADER_MANAGER, MANAGER_CAMERA,
                                         MANAGER_CAMERA_MANAGER,  MANAGER_LOGGER,         MANAGER_LIGHT_MANAGER,
                                         MANAGER_GAME_OBJECT_3D_MANAGER};
    // Addresses are taken before the reset, because afterwards the entries hold null.
    std::vector<const void*> addresses;
    for (ManagerSlot slot : shutdownOrder)
        addresses.push_back(Entry(slot));

    HeapWatch::freedCount = 0;
    // Recording covers only the reset, so only the frees done by the helper's destruction are
    // seen.
    HeapWatch::recording = true;
    managers.reset();
    HeapWatch::recording = false;
    // More frees than MAX_FREED would leave some of them unrecorded and make the order below
    // unreliable.
    ASSERT_LE(HeapWatch::freedCount.load(), HeapWatch::MAX_FREED);
    EXPECT_TRUE(FilledSlots().empty());

    // Each manager's name, in the order its own address was first freed.
    std::vector<std::string> order, wanted;
    // The find check keeps only the first time each manager's address appears.
    for (std::size_t i = 0; i < HeapWatch::freedCount; ++i)
        for (std::size_t m = 0; m < addresses.size(); ++m) {
            const std::string name = TestManagers::SlotName(shutdownOrder[m]);
            if (HeapWatch::freed[i] == addresses[m] && std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
        }
    for (ManagerSlot slot : shutdownOrder)
        wanted.push_back(TestManagers::SlotName(slot));
    EXPECT_EQ(order, wanted);

    fs::current_path(previous);
    fs::remove_all(directory);
    SDL_Quit();
}

TEST(TestManagers, AnEntryAlreadyFilledFailsByNameAndIsLeftAlone)
{
    Camera own;
    Managers::camera = &own;
    std::optional<TestManagers> managers;
    // The helper reports the clash by entry and class name, without stopping the test.
    EXPECT_NONFATAL_FAILURE(managers.emplace({MANAGER_UTILS, MANAGER_CAMERA}),
                            "Managers::camera (Camera) is already filled");
    EXPECT_EQ(Managers::camera, &own);
    // The helper does not take an entry it found filled, yet it still fills the other slots it was
    // given.
    EXPECT_FALSE(managers->Holds(MANAGER_CAMERA));
    EXPECT_TRUE(managers->Holds(MANAGER_UTILS));
    managers.reset();
    // Destroying the helper must not empty an entry it never published.
    EXPECT_EQ(Managers::camera, &own) << "not the helper's to empty";
    EXPECT_EQ(Managers::utils, nullptr);
    // Emptied by hand so the check after the test has nothing to report.
    Managers::camera = nullptr;
}

TEST(TestManagers, AnEntryChangedBehindItsBackFailsByName)
{
    Utils other;
    std::optional<TestManagers> managers;
    managers.emplace({MANAGER_UTILS});
    const void* made = Managers::utils;
    // Swapped after the helper published its own manager, so its destructor finds a pointer it did
    // not set.
    Managers::utils = &other;
    HeapWatch::freedCount = 0;
    HeapWatch::recording = true;
    EXPECT_NONFATAL_FAILURE(managers.reset(), "Managers::utils (Utils) no longer points at the manager");
    HeapWatch::recording = false;
    EXPECT_EQ(Managers::utils, &other) << "the other object stays where it was put";
    // WasFreed looks only at the frees recorded during the reset above.
    EXPECT_TRUE(WasFreed(made)) << "the helper's own manager is deleted all the same";
    // The entry must be emptied by hand, because the helper left the other object in place.
    Managers::utils = nullptr;
}

TEST(TestManagers, LeftoversAreEntriesNoLiveHelperPublished)
{
    Camera byHand;
    TestManagers managers{MANAGER_UTILS};
    Managers::camera = &byHand;
    // Only entries that no live helper published are reported, one line each, and they are
    // emptied; a second call finds none.
    EXPECT_EQ(TestManagers::ClearLeftovers(), "Managers::camera (Camera)\n");
    EXPECT_EQ(Managers::camera, nullptr);
    EXPECT_NE(Managers::utils, nullptr) << "a helper's manager is no leftover";
    EXPECT_EQ(TestManagers::ClearLeftovers(), "");
}

TEST(TestManagers, AScopedManagerPublishesTheTestsObjectAndPutsThePreviousOneBack)
{
    TestManagers managers{MANAGER_UTILS};
    Utils* const made = Managers::utils;
    Utils own;
    {
        // The scope keeps the previous pointer and puts it back at its end; scopes may nest.
        ScopedManager replaced{Managers::utils, &own};
        EXPECT_EQ(Managers::utils, &own);
        {
            // The type has to be written out, since nullptr gives nothing to deduce it from.
            ScopedManager<Utils> none{Managers::utils, nullptr};
            EXPECT_EQ(Managers::utils, nullptr);
        }
        EXPECT_EQ(Managers::utils, &own);
    }
    EXPECT_EQ(Managers::utils, made);
}

TEST(TestManagers, AScopedEntryChangedBehindItsBackFailsByName)
{
    Camera own, other;
    std::optional<ScopedManager<Camera>> replaced;
    replaced.emplace(Managers::camera, &own);
    Managers::camera = &other;
    EXPECT_NONFATAL_FAILURE(replaced.reset(), "Managers::camera (Camera) no longer points at the object");
    // Even after a mismatch, the entry's earlier value, null here, is restored.
    EXPECT_EQ(Managers::camera, nullptr) << "what the entry held before is back";
}

// Run only by the next test, in a child process: it leaves an entry filled by
// hand, which the check after each test must report and empty.
TEST(TestManagersChild, DISABLED_LeavesTheCameraFilled)
{
    // Static so the pointer is still valid when the check after the test reads and empties the
    // entry.
    static Camera forgotten;
    Managers::camera = &forgotten;
}

TEST(TestManagersChild, DISABLED_FindsTheRegistryEmpty)
{
    // Run after the leaking test in the same child, this one proves the check emptied the entry.
    EXPECT_EQ(Managers::camera, nullptr);
}

TEST(TestManagers, ATestThatLeavesAnEntryFilledFailsAndTheNextOneFindsItEmpty)
{
    // Starts this same test binary again as a child, so the deliberate leftover cannot affect the
    // parent's registry.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Disabled tests run only when asked for, so ordinary runs never execute the leaking test.
    ProcessResult run = RunProcess({self, "--gtest_also_run_disabled_tests", "--gtest_filter=TestManagersChild.*"},
                                   fs::current_path().string());
    // Status 1 shows the leaking test failed, while the output checks show the next test still
    // passed.
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("left these registry entries filled by hand (use TestManagers):\nManagers::camera (Camera)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("[  FAILED  ] TestManagersChild.DISABLED_LeavesTheCameraFilled"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("[       OK ] TestManagersChild.DISABLED_FindsTheRegistryEmpty"), std::string::npos)
        << run.out;
}
