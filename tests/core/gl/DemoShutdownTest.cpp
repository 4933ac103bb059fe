// The order in which the demo deletes what it owns, read from the program's
// own deallocations: its logo and emitters in their order, all before the
// engine's managers.
#include "CaptureOutput.h"
#include "GlWindow.h"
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

// Every deallocation of the program is noted while HeapWatch::recording is
// set.
#include "HeapWatch.h"

TEST(DemoShutdown, DeletesItsLogoAndEmittersInOrderBeforeTheEngineGoes)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    GlWindow::Close(); // managers another test's window left in the registry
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

    HeapWatch::freedCount = 0;
    HeapWatch::recording = true;
    demo.reset();
    HeapWatch::recording = false;
    ASSERT_LE(HeapWatch::freedCount.load(), HeapWatch::MAX_FREED);
    std::vector<const void*> log(HeapWatch::freed, HeapWatch::freed + HeapWatch::freedCount.load());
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
