// Everything a window holds is drawn relative to the window's top-left
// corner, wherever the window is: its pictures at their own offsets and with
// their own alpha, its buttons at rest, hovered and toggled, and its static
// texts. Read back from the window, with a font whose glyph cells are marked
// (see GlyphFont).
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "GlyphFont.h"
#include "MarkedFontGuiTest.h"
#include "MouseInput.h"
#include "PixelIs.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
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
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

using MouseInput::MoveMouse;
using MouseInput::PushLeftButton;

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/gui/" + name;
}

const Colour BLACK = {0, 0, 0};
const Colour GREY = {64, 64, 64};
// The blue picture at alpha 0.5 over the grey background.
const Colour BLUE_OVER_GREY = {32, 32, 160};
const Colour CYAN = {0, 255, 255};
const Colour BLUE = {0, 0, 255};
const Colour YELLOW = {255, 255, 0};
const Colour WHITE = {255, 255, 255};
const Colour MAGENTA = {255, 0, 255};
// The top-left quarter of the marked font's glyph 33, 'A' in set 0.
const Colour GLYPH_A = {33, 255, 255};

class GuiOffsetTest : public MarkedFontGuiTest {
};

} // namespace

TEST_F(GuiOffsetTest, PicturesButtonsAndTextsAreDrawnRelativeToTheWindowWhereverItIs)
{
    // A 128 x 128 grey window; inside it, relative to its corner: a blue
    // 100 x 40 picture at (20, 30) at half alpha, a cyan 8 x 8 picture at
    // (4, 100), a push button (blue at rest) at (10, 80), a toggle button
    // (white at rest) at (60, 80), both 32 x 16, and the text "A" at (40, 104).
    CaptureOutput quiet;
    auto* window = new Window(60, 40, 188, 168, Fixture("grey128.png"), false, 1.0f, 15, 1, false);
    window->AddPicture(Fixture("blue100x40.png"), 20, 30, 0.5f);
    window->AddPicture(Fixture("cursor.png"), 4, 100, 1.0f);
    window->AddPushButton(Fixture("push"), 2, 10, 80, 1);
    window->AddToggleButton(Fixture("normal"), 1, Fixture("toggled"), 1, 60, 80, 2);
    window->AddStaticText(new StaticText("A", 40, 104));
    quiet.Finish();
    window->SetVisible(true);
    gui.AddWindow(window);

    struct Probe {
        int x, y; // relative to the window's corner
        Colour colour;
    };
    const Probe atRest[] = {
        {0, 0, GREY},          {-1, 0, BLACK},           {0, -1, BLACK},          {127, 127, GREY},
        {128, 127, BLACK},     {127, 128, BLACK},        {20, 30, BLUE_OVER_GREY}, {19, 30, GREY},
        {20, 29, GREY},        {119, 69, BLUE_OVER_GREY}, {120, 69, GREY},         {119, 70, GREY},
        {4, 100, CYAN},        {11, 107, CYAN},          {3, 100, GREY},          {12, 107, GREY},
        {10, 80, BLUE},        {41, 95, BLUE},           {9, 80, GREY},           {42, 95, GREY},
        {60, 80, WHITE},       {91, 95, WHITE},          {59, 80, GREY},          {92, 95, GREY},
        {40, 104, GLYPH_A},    {39, 104, GREY},          {40, 103, GREY},
    };
    unsigned now = SDL_GetTicks();
    const int corners[][2] = {{60, 40}, {100, 90}};
    for (const auto& corner : corners) {
        const int left = corner[0], top = corner[1];
        SCOPED_TRACE("window at " + std::to_string(left) + ", " + std::to_string(top));
        window->SetRect(left, top, left + 128, top + 128);
        MoveMouse(SIZE - 1, 0);
        Frame(now);
        for (const Probe& p : atRest)
            EXPECT_TRUE(PixelIs(left + p.x, top + p.y, p.colour));
        EXPECT_EQ(GlyphFont::ReadCell(left + 40, top + 104), "glyph 33");

        // Hovered, the push button plays its frames in place: blue, then
        // yellow once more than 50 ms have passed.
        MoveMouse(left + 20, top + 85);
        Frame(now);
        EXPECT_TRUE(PixelIs(left + 10, top + 80, BLUE));
        for (int i = 0; i < 2; ++i)
            Frame(now += 60);
        EXPECT_TRUE(PixelIs(left + 10, top + 80, YELLOW));
        EXPECT_TRUE(PixelIs(left + 41, top + 95, YELLOW));
        EXPECT_TRUE(PixelIs(left + 42, top + 95, GREY));

        // A click on the toggle button turns it magenta in its place, hovered
        // or not; the next click turns it back.
        MoveMouse(left + 70, top + 85);
        PushLeftButton(SDL_MOUSEBUTTONDOWN);
        Frame(now);
        EXPECT_TRUE(PixelIs(left + 60, top + 80, MAGENTA));
        EXPECT_TRUE(PixelIs(left + 91, top + 95, MAGENTA));
        MoveMouse(SIZE - 1, 0);
        Frame(now);
        EXPECT_TRUE(PixelIs(left + 60, top + 80, MAGENTA));
        EXPECT_TRUE(PixelIs(left + 92, top + 95, GREY));
        MoveMouse(left + 70, top + 85);
        PushLeftButton(SDL_MOUSEBUTTONDOWN);
        Frame(now);
        EXPECT_TRUE(PixelIs(left + 60, top + 80, WHITE));
    }
}
