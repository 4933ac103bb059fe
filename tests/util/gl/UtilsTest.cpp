// Frame timing with the caption of a real window. The first update reads SDL's
// clock; the frames after it are given their clock, so no time has to pass.
#include "GlWindow.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "util/Utils.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <string>

TEST(UtilsTest, FrameTimeAndOncePerSecondCaption)
{
    GlWindow::Open(64, 64);
    Managers::graphicsCore->SetCaption("Timing");
    Utils utils;
    EXPECT_EQ(utils.GetFrameTime(), 0.0);
    EXPECT_EQ(utils.GetFps(), 0);
    EXPECT_STREQ(utils.GetFpsText(), "");

    // The first update of the process reads SDL's clock and measures from
    // SDL's start. Opening the window took some milliseconds, so `before` is
    // not 0.
    Uint32 before = SDL_GetTicks();
    utils.UpdateFps();
    Uint32 after = SDL_GetTicks();
    ASSERT_GT(before, 0u);
    EXPECT_GE(utils.GetFrameTime(), before * 0.001 - 1e-6);
    EXPECT_LE(utils.GetFrameTime(), after * 0.001 + 1e-6);

    // Frames of 10 ms for 2.5 s: the suffix changes only at the first frame
    // after more than a second, and shows the frames counted since the last
    // change (the first update counted one).
    std::string lastText = utils.GetFpsText();
    unsigned lastChange = 0;
    int changes = 0;
    int framesSinceChange = lastText.empty() ? 1 : 0;
    unsigned now = after;
    for (; now <= after + 2500; now += 10) {
        utils.UpdateFps(now);
        ++framesSinceChange;
        // The last time is kept in single precision. The first of these
        // frames follows the real clock's reading by an unknown time.
        if (now != after) {
            EXPECT_NEAR(utils.GetFrameTime(), 0.010, 1e-6);
        }
        if (lastText != utils.GetFpsText()) {
            // One whole second may count as more when the last change time
            // rounded down to single precision.
            if (changes > 0) {
                EXPECT_GE(now - lastChange, 1000u);
                EXPECT_LE(now - lastChange, 1010u);
            }
            EXPECT_EQ(utils.GetFps(), framesSinceChange);
            lastChange = now;
            lastText = utils.GetFpsText();
            framesSinceChange = 0;
            ++changes;
        }
    }
    EXPECT_GE(changes, 2);
    EXPECT_LE(changes, 3);
    EXPECT_NEAR(utils.GetFps(), 100, 1);
    EXPECT_EQ(std::string(utils.GetFpsText()), " Current FPS: " + std::to_string(utils.GetFps()));

    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_EQ(std::string(title), "Timing" + std::string(utils.GetFpsText()));
    EXPECT_EQ(Managers::graphicsCore->GetCaption(), "Timing");

    // The timing state belongs to the process: a new Utils goes on from it.
    Utils next;
    next.UpdateFps(now + 20);
    EXPECT_NEAR(next.GetFrameTime(), 0.030, 1e-6);
}
