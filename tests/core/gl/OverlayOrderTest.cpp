// The engine frame's overlays lie in their order: the GUI windows, the
// software cursor over them (in the picture the windows chose for it in the
// same frame), and the frame-rate text over both. Read back from the window,
// with a font whose glyph cells are marked (see GlyphFont).
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "GlyphFont.h"
#include "MarkedFontEngine.h"
#include "MouseInput.h"
#include "PixelIs.h"
#include "TestManagers.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

const int SIZE = 256;

std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/gui/" + name;
}

const Colour GREY = {64, 64, 64};
const Colour CYAN = {0, 255, 255};
const Colour ORANGE = {255, 128, 0};

} // namespace

TEST(OverlayOrderTest, TheCursorLiesOverTheWindowsAndTheFrameRateOverBoth)
{
    CaptureOutput quiet;
    MarkedFontEngine run(SIZE, "overlay");
    ASSERT_TRUE(run.FontWritten());
    Engine& engine = run.engine;
    // A grey draggable window under the frame-rate text, with a title bar
    // 40 pixels high; the cursor is cyan, over a title bar orange.
    Managers::graphicsCore->SetCursorImages(Fixture("cursor.png"), Fixture("altcursor.png"));
    auto* window = new Window(0, 0, 128, 128, Fixture("grey128.png"), false, 1.0f, 40, 1, true);
    window->SetVisible(true);
    Managers::windowManager->AddWindow(window);
    quiet.Finish();
    engine.ShowFps(true);

    unsigned clock = SDL_GetTicks();
    auto frame = [&engine, &clock](int mouseX, int mouseY) {
        MouseInput::MoveMouse(mouseX, mouseY);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        engine.EngineFrame(clock += 20);
    };

    frame(60, 30);
    EXPECT_TRUE(PixelIs(60, 30, ORANGE)) << "over the title bar";
    EXPECT_TRUE(PixelIs(67, 37, ORANGE));
    EXPECT_TRUE(PixelIs(68, 37, GREY));
    EXPECT_TRUE(PixelIs(59, 30, GREY));
    EXPECT_EQ(GlyphFont::ReadCell(3, 5), "glyph 35") << "'C' over the window";

    frame(60, 80);
    EXPECT_TRUE(PixelIs(60, 80, CYAN)) << "below the title bar";
    EXPECT_TRUE(PixelIs(67, 87, CYAN));
    EXPECT_TRUE(PixelIs(68, 87, GREY));
    EXPECT_TRUE(PixelIs(60, 30, GREY));
}
