// Window titles and button tooltips: when they are printed, where, and in
// which glyph set, read back from the window with a font whose glyph cells
// are marked (see GlyphFont).
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "GlyphFont.h"
#include "MarkedFontGuiTest.h"
#include "MouseInput.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "gui/PushButton.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

using MouseInput::MoveMouse;
using MouseInput::PushLeftButton;

namespace {

// Glyph set 0 of character 'A'.
const char* const GLYPH_A = "glyph 33";
// A cell of the window's dark grey background.
const char* const GREY = "colours (64 64 64) (64 64 64) (64 64 64) (64 64 64)";

std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/gui/" + name;
}

class GuiTextTest : public MarkedFontGuiTest {
protected:
    // A visible 128 x 128 grey window at (20, 20) with a title bar 15 high.
    Window* AddWindow(bool draggable)
    {
        auto* window = new Window(20, 20, 148, 148, Fixture("grey128.png"), false, 1.0f, 15, 1, draggable);
        window->SetVisible(true);
        gui.AddWindow(window);
        return window;
    }
};

} // namespace

TEST_F(GuiTextTest, TheTitleIsPrintedOnlyForADraggableWindowWithTheMouseOverItsTitleBarAndTheTitleShown)
{
    struct Case {
        const char* name;
        bool draggable, overTitleBar, shown, printed;
    };
    const Case cases[] = {
        {"all three", true, true, true, true},
        {"not draggable", false, true, true, false},
        {"mouse below the title bar", true, false, true, false},
        {"title hidden", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window* window = AddWindow(c.draggable);
        // Over the grey background, so that it shows the title drawn last.
        window->SetTitle("AB", 0, 1, 0, 0, 1, 30, 60);
        window->ShowTitle(c.shown);
        MoveMouse(100, c.overTitleBar ? 34 : 36);
        Frame();
        EXPECT_EQ(GlyphFont::ReadCell(30, 60), c.printed ? GLYPH_A : GREY);
        EXPECT_EQ(GlyphFont::ReadCell(42, 60), c.printed ? "glyph 34" : GREY);
        delete window;
    }
}

TEST_F(GuiTextTest, TheTitleMovesWithADraggedWindow)
{
    Window* window = AddWindow(true);
    window->SetTitle("A", 0, 1, 1, 1, 1, 24, 22);
    MoveMouse(100, 25);
    Frame();
    EXPECT_EQ(GlyphFont::ReadCell(24, 22), GLYPH_A);

    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    MoveMouse(150, 125);
    Frame();
    ASSERT_EQ(window->GetLeft(), 70.0f);
    ASSERT_EQ(window->GetTop(), 120.0f);
    // The mouse is over the moved title bar from the next frame on.
    Frame();
    EXPECT_EQ(GlyphFont::ReadCell(74, 122), GLYPH_A);
    EXPECT_EQ(GlyphFont::ReadCell(24, 22), "nothing");
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();
}

TEST_F(GuiTextTest, ATooltipIsPrintedOnlyWhileItsButtonIsHoveredAndItIsShown)
{
    struct Case {
        bool toggle, shown, hovered, printed;
    };
    const Case cases[] = {
        {false, true, true, true},   {false, false, true, false}, {false, true, false, false},
        {true, true, true, true},    {true, false, true, false},  {true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.toggle ? "toggle" : "push") + (c.shown ? " shown" : " hidden") +
                     (c.hovered ? " hovered" : " not hovered"));
        Window* window = AddWindow(false);
        // The tooltip lies outside the window, on the black screen.
        if (c.toggle) {
            window->AddToggleButton(Fixture("normal"), 1, Fixture("toggled"), 1, 10, 40, 2);
            window->GetToggleButton(0)->SetTooltip("AB", 0, 1, 1, 1, 1, 160, 200);
            window->GetToggleButton(0)->ShowTooltip(c.shown);
        } else {
            window->AddPushButton(Fixture("push"), 2, 10, 40, 1);
            window->GetPushButton(0)->SetTooltip("AB", 0, 1, 1, 1, 1, 160, 200);
            window->GetPushButton(0)->ShowTooltip(c.shown);
        }
        MoveMouse(c.hovered ? 40 : 100, c.hovered ? 65 : 100);
        Frame();
        EXPECT_EQ(GlyphFont::ReadCell(160, 200), c.printed ? GLYPH_A : "nothing");
        EXPECT_EQ(GlyphFont::ReadCell(172, 200), c.printed ? "glyph 34" : "nothing");
        delete window;
    }
}
