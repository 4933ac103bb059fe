// The order in which the demo deletes what it owns, read from the program's
// own deallocations: its logo and emitters in their order, all before the
// engine's managers.
#include "CaptureOutput.h"
#include "ParticleSystem.h"
#include "core/Managers.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Every deallocation of the program is noted while `recording` is set. The
// replacements pair malloc with free, which GCC cannot see across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

const std::size_t MAX_FREED = 1 << 16;
std::atomic<bool> recording{false};
std::atomic<std::size_t> freedCount{0};
const void* freed[MAX_FREED];

void Note(const void* address)
{
    if (!recording || !address)
        return;
    std::size_t index = freedCount++;
    if (index < MAX_FREED)
        freed[index] = address;
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    Note(memory);
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    Note(memory);
    std::free(memory);
}

TEST(DemoShutdown, DeletesItsLogoAndEmittersInOrderBeforeTheEngineGoes)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    CaptureOutput quiet;
    auto demo = std::make_unique<ParticleSystem>();
    demo->Init();
    quiet.Finish();

    struct Owned {
        std::string name;
        const void* address;
    };
    const Owned owned[] = {
        {"logo", demo->GetLogo()},         {"fire", demo->GetFire()}, {"spray", demo->GetSpray()},
        {"wanderer", demo->GetWanderer()}, {"rain", demo->GetRain()}, {"smoke", demo->GetSmoke()},
    };
    for (const Owned& object : owned)
        ASSERT_NE(object.address, nullptr) << object.name;
    // Any manager of the registry.
    const void* const managers[] = {
        Managers::graphicsCore,  Managers::textureManager, Managers::windowManager, Managers::eventManager,
        Managers::utils,         Managers::soundManager,   Managers::shaderManager, Managers::camera,
        Managers::cameraManager, Managers::fontManager,    Managers::logger,        Managers::lightManager,
        Managers::gameObject3DManager,
    };
    for (const void* manager : managers)
        ASSERT_NE(manager, nullptr);

    freedCount = 0;
    recording = true;
    demo.reset();
    recording = false;
    ASSERT_LE(freedCount.load(), MAX_FREED);
    std::vector<const void*> log(freed, freed + freedCount.load());
    auto firstManager = std::find_if(log.begin(), log.end(), [&](const void* address) {
        return std::find(std::begin(managers), std::end(managers), address) != std::end(managers);
    });
    ASSERT_NE(firstManager, log.end()) << "the engine deleted its managers";

    // Before the engine goes, in this order.
    std::vector<std::string> order;
    for (auto f = log.begin(); f != firstManager; ++f)
        for (const Owned& object : owned)
            if (*f == object.address && std::find(order.begin(), order.end(), object.name) == order.end())
                order.push_back(object.name);
    EXPECT_EQ(order, (std::vector<std::string>{"logo", "fire", "spray", "wanderer", "rain", "smoke"}));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
