// Frame timing against SDL's real clock, with the caption of a real window.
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

    // The first update measures from SDL's start.
    SDL_Delay(20);
    Uint32 before = SDL_GetTicks();
    utils.UpdateFps();
    EXPECT_GE(utils.GetFrameTime(), before * 0.001 - 0.002);

    // Frames of about 10 ms for 2.5 s: the suffix changes at most once a
    // second, and only after more than a second.
    std::string lastText = utils.GetFpsText();
    Uint32 lastChange = 0;
    int changes = 0;
    Uint32 end = SDL_GetTicks() + 2500;
    while (SDL_GetTicks() < end) {
        SDL_Delay(10);
        Uint32 now = SDL_GetTicks();
        utils.UpdateFps();
        EXPECT_GT(utils.GetFrameTime(), 0.0);
        EXPECT_LT(utils.GetFrameTime(), 0.5);
        if (lastText != utils.GetFpsText()) {
            // Our clock readings come just before UpdateFps reads its own,
            // so they may be a millisecond apart.
            if (changes > 0) {
                EXPECT_GE(now - lastChange, 999u);
            }
            lastChange = now;
            lastText = utils.GetFpsText();
            ++changes;
        }
    }
    EXPECT_GE(changes, 1);
    EXPECT_LE(changes, 3);
    EXPECT_GT(utils.GetFps(), 20);
    EXPECT_LT(utils.GetFps(), 120);
    EXPECT_EQ(std::string(utils.GetFpsText()), " Current FPS: " + std::to_string(utils.GetFps()));

    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_EQ(std::string(title), "Timing" + std::string(utils.GetFpsText()));
    EXPECT_EQ(Managers::graphicsCore->GetCaption(), "Timing");

    // The timing state belongs to the process: a new Utils goes on from it.
    Utils next;
    SDL_Delay(30);
    next.UpdateFps();
    EXPECT_LT(next.GetFrameTime(), 0.5);
    EXPECT_GE(next.GetFrameTime(), 0.025);
}
