// The engine's managers brought up and down without a window.
#include "CaptureOutput.h"
#include "StartupText.h"
#include "core/Engine.h"
#include "core/Managers.h"

#include <SDL/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(EngineTest, CreatesEveryManagerInOrderAndShutsDownOnce)
{
    fs::path previous = fs::current_path();
    fs::path directory = fs::temp_directory_path() / ("morva-engine-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    fs::current_path(directory); // the logger's file goes here
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);

    CaptureOutput out;
    auto* engine = new Engine();
    EXPECT_EQ(out.Finish(), ManagerStartupText());
    EXPECT_NE(Managers::graphicsCore, nullptr);
    EXPECT_NE(Managers::soundManager, nullptr);
    EXPECT_NE(Managers::gameObject3DManager, nullptr);
    EXPECT_FALSE(engine->IsShowingFps());

    // A second Shutdown, and the destructor's, find an empty registry.
    engine->Shutdown();
    EXPECT_EQ(Managers::graphicsCore, nullptr);
    EXPECT_EQ(Managers::logger, nullptr);
    EXPECT_EQ(Managers::gameObject3DManager, nullptr);
    engine->Shutdown();
    delete engine;

    fs::current_path(previous);
    fs::remove_all(directory);
    SDL_Quit();
}
