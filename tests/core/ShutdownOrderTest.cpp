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

// Every address given to operator delete is kept, in order, while
// HeapWatch::recording is set.
#include "HeapWatch.h"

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

    HeapWatch::freedCount = 0;
    HeapWatch::recording = true;
    engine->Shutdown();
    HeapWatch::recording = false;
    ASSERT_LE(HeapWatch::freedCount.load(), HeapWatch::MAX_FREED);

    // Each manager's own address, in the order it was first freed.
    std::vector<std::string> order;
    for (std::size_t i = 0; i < HeapWatch::freedCount; ++i)
        for (const Entry& entry : expected)
            if (HeapWatch::freed[i] == entry.address && std::find(order.begin(), order.end(), entry.name) == order.end())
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
