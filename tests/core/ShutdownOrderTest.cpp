// The order in which the Engine's Shutdown deletes its managers, seen through
// the addresses that reach operator delete.
#include "CaptureOutput.h"
#include "core/Engine.h"
#include "core/Managers.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// While `recordDeletes` is set, every address given to operator delete is
// kept, in order, in a fixed buffer (recording must not allocate).
static std::atomic<bool> recordDeletes{false};
static const void* deleted[4096];
static std::atomic<int> deletedCount{0};

static void Record(void* memory)
{
    if (!recordDeletes || !memory)
        return;
    int index = deletedCount++;
    if (index < 4096)
        deleted[index] = memory;
}

// New and delete replaced as a pair, over malloc and free; GCC cannot see
// across the replacements that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    Record(memory);
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    Record(memory);
    std::free(memory);
}

TEST(ShutdownOrderTest, DeletesTheManagersInItsOwnOrderNotTheCreationOrder)
{
    fs::path previous = fs::current_path();
    fs::path directory = fs::temp_directory_path() / ("morva-shutdown-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    fs::current_path(directory); // the logger's file goes here
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);

    CaptureOutput quiet;
    auto* engine = new Engine();
    quiet.Finish();
    struct Entry {
        const char* name;
        const void* address;
    };
    // The order Shutdown must follow.
    const Entry expected[] = {
        {"GraphicsCore", Managers::graphicsCore},
        {"FontManager", Managers::fontManager},
        {"Utils", Managers::utils},
        {"TextureManager", Managers::textureManager},
        {"WindowManager", Managers::windowManager},
        {"EventManager", Managers::eventManager},
        {"SoundManager", Managers::soundManager},
        {"ShaderManager", Managers::shaderManager},
        {"Camera", Managers::camera},
        {"CameraManager", Managers::cameraManager},
        {"Logger", Managers::logger},
        {"LightManager", Managers::lightManager},
        {"GameObject3DManager", Managers::gameObject3DManager},
    };

    deletedCount = 0;
    recordDeletes = true;
    engine->Shutdown();
    recordDeletes = false;
    ASSERT_LE(deletedCount.load(), 4096);

    // Each manager's own address, in the order it was first freed.
    std::vector<std::string> order;
    for (int i = 0; i < deletedCount; ++i)
        for (const Entry& entry : expected)
            if (deleted[i] == entry.address && std::find(order.begin(), order.end(), entry.name) == order.end())
                order.push_back(entry.name);
    std::vector<std::string> wanted;
    for (const Entry& entry : expected) {
        ASSERT_NE(entry.address, nullptr) << entry.name;
        wanted.push_back(entry.name);
    }
    EXPECT_EQ(order, wanted);

    delete engine;
    fs::current_path(previous);
    fs::remove_all(directory);
    SDL_Quit();
}
