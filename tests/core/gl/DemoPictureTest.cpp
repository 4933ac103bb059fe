// The demo's whole frame against its stored picture: from a fixed seed, with
// the frame timer off (so nothing moves by time and no frame rate is printed),
// a fixed number of frames must give the picture tests/data/pictures/demo.png
// within a small tolerance. It guards every change of how the engine is housed
// against a change of what it draws.
//
// tests/data/pictures/make_references.sh demo stores a new picture on
// purpose; the test never does.
#include "ParticleSystem.h"
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "PictureCompare.h"
#include "ScreenGrab.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"

#include <SDL/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int FRAMES = 5;
constexpr unsigned SEED = 7;
// Another CPU's llvmpipe may round a colour by a step or two, and along a
// few edges by more; a light from the wrong side, a wrong blend or text moved
// by one pixel change far more pixels than that.
const PictureTolerance DEMO_TOLERANCE{4, 0.0001};

// The demo with its engine reachable, to switch the frame timer off.
class FixedDemo : public ParticleSystem {
public:
    Engine& GetEngine() { return *engine; }
};

// The last frame as the screen shows it (the demo's window is full screen),
// rows from the top.
std::vector<GlWindow::Rgba> ReadLastFrame()
{
    std::vector<GlWindow::Rgba> pixels;
    for (const ScreenGrab::Rgb& p : ScreenGrab::Grab(0, 0, WIDTH, HEIGHT))
        pixels.push_back(GlWindow::Rgba{p.r, p.g, p.b, 255});
    return pixels;
}

} // namespace

TEST(DemoPicture, FixedFramesFromAFixedSeedGiveTheStoredPicture)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    GlWindow::Close(); // managers another test's window left in the registry
    std::srand(SEED);
    CaptureOutput quiet;
    FixedDemo demo;
    demo.Init();
    quiet.Finish();
    demo.GetEngine().ShowFps(false);
    // Whatever the pointer did before the window opened is taken now, so each
    // frame's poll finds the same empty queue.
    SDL_Event stale;
    while (SDL_PollEvent(&stale)) {
    }
    for (int frame = 0; frame < FRAMES; ++frame)
        demo.DrawFrame();

    std::vector<GlWindow::Rgba> drawn = ReadLastFrame();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(WIDTH) * HEIGHT) << "the screen cannot be read";
    EXPECT_TRUE(MatchesReferencePicture("demo", WIDTH, HEIGHT, drawn, DEMO_TOLERANCE));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
