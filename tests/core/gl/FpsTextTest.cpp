// The frame-rate text the engine frame prints: its place, glyph set and
// number, read back from the window with a font whose glyph cells are marked
// (see GlyphFont).
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "GlyphFont.h"
#include "MarkedFontEngine.h"
#include "TestManagers.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "render/FontManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int SIZE = 256;

// Inclusive bounds of the lit pixels, "left,top to right,bottom", or "none".
std::string LitBounds()
{
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    int left = SIZE, top = SIZE, right = -1, bottom = -1;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const GlWindow::Rgba& p = pixels[static_cast<size_t>(y) * SIZE + x];
            if (p.r || p.g || p.b) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
    if (right < 0)
        return "none";
    return std::to_string(left) + "," + std::to_string(top) + " to " + std::to_string(right) + "," +
           std::to_string(bottom);
}

} // namespace

TEST(FpsTextTest, TheFrameRateIsPrintedFromPixelThreeFiveInGlyphSetZeroOnlyWhileShown)
{
    CaptureOutput quiet;
    // Font 1 is the marked font while the frames run.
    MarkedFontEngine run(SIZE, "fps");
    ASSERT_TRUE(run.FontWritten());
    Engine& engine = run.engine;
    quiet.Finish();

    auto frame = [&engine](unsigned clock) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        engine.EngineFrame(clock);
    };

    unsigned clock = SDL_GetTicks();
    frame(clock);
    EXPECT_EQ(LitBounds(), "none") << "the frame rate is not shown by default";

    // Frames 100 ms apart: once more than a second has passed, the rate is
    // the number of frames in it.
    engine.ShowFps(true);
    for (int i = 0; i < 12; ++i)
        frame(clock += 100);
    const int fps = Managers::utils->GetFps();
    EXPECT_GT(fps, 0);
    const std::string text = "Current FPS: " + std::to_string(fps);
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(GlyphFont::ReadCell(3 + 12 * static_cast<int>(i), 5),
                  "glyph " + std::to_string(text[i] - 32))
            << "character " << i << " '" << text[i] << "'";
    // Each glyph cell is 16 x 16 and the pen moves 12 pixels.
    EXPECT_EQ(LitBounds(), "3,5 to " + std::to_string(3 + 12 * static_cast<int>(text.size() - 1) + 15) + ",20");

    engine.ShowFps(false);
    frame(clock += 100);
    EXPECT_EQ(LitBounds(), "none");
}
