// The demo's whole frame, pixel for pixel: from a fixed seed, with the frame
// timer off (so nothing moves by time and no frame rate is printed), a fixed
// number of frames must give exactly the stored picture. It guards every
// change of how the engine is housed against a change of what it draws.
//
// tests/data/demo/make_reference.sh stores a new picture on purpose; the test
// never does. On a mismatch it writes what it drew to a file and names it.
#include "ParticleSystem.h"
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "ScreenGrab.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int FRAMES = 5;
constexpr unsigned SEED = 7;
const char* const REFERENCE = MORVA_TEST_DATA "/demo/frame.png";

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

// Writes rows from the top as a binary PPM.
void WritePpm(const std::string& path, const std::vector<GlWindow::Rgba>& pixels)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << WIDTH << " " << HEIGHT << "\n255\n";
    for (const GlWindow::Rgba& p : pixels)
        out << static_cast<char>(p.r) << static_cast<char>(p.g) << static_cast<char>(p.b);
}

// The stored picture as RGB rows from the top; empty when it cannot be read.
std::vector<GlWindow::Rgba> ReadReference()
{
    std::vector<GlWindow::Rgba> pixels;
    SDL_Surface* picture = IMG_Load(REFERENCE);
    if (!picture)
        return pixels;
    if (picture->w == WIDTH && picture->h == HEIGHT) {
        SDL_LockSurface(picture);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const Uint8* p = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch
                                 + x * picture->format->BytesPerPixel;
                Uint32 value = 0;
                std::memcpy(&value, p, picture->format->BytesPerPixel);
                GlWindow::Rgba rgba{0, 0, 0, 255};
                SDL_GetRGB(value, picture->format, &rgba.r, &rgba.g, &rgba.b);
                pixels.push_back(rgba);
            }
        SDL_UnlockSurface(picture);
    }
    SDL_FreeSurface(picture);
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

    if (const char* save = std::getenv("MORVA_SAVE_DEMO_FRAME")) {
        WritePpm(save, drawn);
        GTEST_SKIP() << "frame written to " << save;
    }

    std::vector<GlWindow::Rgba> stored = ReadReference();
    ASSERT_EQ(stored.size(), drawn.size()) << "cannot read " << REFERENCE;
    size_t differing = 0, first = stored.size();
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i].r != drawn[i].r || stored[i].g != drawn[i].g || stored[i].b != drawn[i].b) {
            ++differing;
            if (first == stored.size())
                first = i;
        }
    if (differing != 0) {
        std::string path = (std::filesystem::temp_directory_path() / "morva-demo-frame.ppm").string();
        WritePpm(path, drawn);
        ADD_FAILURE() << differing << " pixels differ from " << REFERENCE << ", the first at (" << first % WIDTH
                      << ", " << first / WIDTH << "); the frame drawn is in " << path;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
