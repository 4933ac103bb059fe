// The demo's quit test after a frame: only a frame whose poll took an event
// can end the loop.
#include "ParticleSystem.h"
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"

#include <SDL/SDL.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Queues a key-down with only its type and key set and the rest zeroed; the demo sees it only at
// the next Poll.
void PushKeyDown(SDLKey key)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

} // namespace

TEST(QuitTest, OnlyAFrameWithAnEventCanQuit)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    GlWindow::Close();
    CaptureOutput quiet;
    ParticleSystem demo;
    quiet.Finish();
    // An event queue without the demo's full-screen window.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 64, 0, 0), nullptr) << SDL_GetError();
    // Drains whatever opening the window queued, so the first Poll below takes no event.
    SDL_Event stale;
    while (SDL_PollEvent(&stale)) {
    }
    EventManager* events = Managers::eventManager;
    ASSERT_NE(events, nullptr);

    // With an empty queue this frame has no event, so it cannot quit.
    events->Poll();
    EXPECT_FALSE(demo.QuitRequested());

    PushKeyDown(SDLK_a);
    events->Poll();
    EXPECT_FALSE(demo.QuitRequested()) << "a key other than Escape";

    PushKeyDown(SDLK_ESCAPE);
    events->Poll();
    EXPECT_TRUE(demo.QuitRequested());

    // Escape stays held, but a frame without a new event never quits.
    events->Poll();
    // The key still reads as held, yet no quit follows: the quit comes from a polled event, not
    // from held state.
    EXPECT_TRUE(events->IsKeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(demo.QuitRequested());

    SDL_Event close = {};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    events->Poll();
    EXPECT_TRUE(demo.QuitRequested());
    // This poll takes no event; the last input stays the quit, yet the demo no longer asks to
    // quit.
    events->Poll();
    EXPECT_TRUE(events->LastInputIs(INPUT_QUIT));
    EXPECT_FALSE(demo.QuitRequested());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WandererTest, MovesTheSameStepEveryFrameWhateverTheFrameTime)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    GlWindow::Close();
    CaptureOutput quiet;
    ParticleSystem demo;
    demo.Init();
    quiet.Finish();
    // These are the wanderer's start values, and each frame adds a fixed step of 0.009 to t with
    // no frame time in it. After the first frame, at t = 0, only z moves, to 0.5.
    float x = -40.0f, y = 50.0f, z = 0.0f, t = 0.0f;
    for (int frame = 0; frame < 3; ++frame) {
        demo.DrawFrame();
        x += 0.5f * std::sin(t);
        z += 0.5f * std::cos(t);
        y += 0.3f * std::sin(2.5f * t);
        t += 0.009f;
    }
    EXPECT_FLOAT_EQ(demo.GetWanderX(), x);
    EXPECT_FLOAT_EQ(demo.GetWanderY(), y);
    EXPECT_FLOAT_EQ(demo.GetWanderZ(), z);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
