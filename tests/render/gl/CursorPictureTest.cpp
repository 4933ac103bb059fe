// Which cursor picture the software cursor draws, and exactly where and how
// large, read back from the window: the normal picture is cyan, the
// alternative orange, both 8 x 8.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "MouseInput.h"
#include "TestManagers.h"
#include "TexturedWindow.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"

#include <GL/glew.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int SIZE = 128;

std::string Fixture(const char* name)
{
    return std::string(MORVA_TEST_DATA) + "/gui/" + name;
}

// What `graphics` drew as its cursor: "nothing", or the colour of the lit
// pixels (all alike) and their bounds, "cyan at 40,50 to 47,57".
std::string DrawnCursor(GraphicsCore& graphics)
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Managers::graphicsCore->Begin2D();
    glLoadIdentity();
    graphics.DrawCursor();
    Managers::graphicsCore->End2D();
    glGetError();
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    int left = SIZE, top = SIZE, right = -1, bottom = -1;
    std::string colour;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const GlWindow::Rgba& p = pixels[static_cast<size_t>(y) * SIZE + x];
            if (!p.r && !p.g && !p.b)
                continue;
            std::string name = p.r == 0 && p.g == 255 && p.b == 255    ? "cyan"
                               : p.r == 255 && p.g == 128 && p.b == 0 ? "orange"
                                                                      : "other";
            if (colour.empty())
                colour = name;
            else if (colour != name)
                colour = "mixed";
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
    if (colour.empty())
        return "nothing";
    std::ostringstream out;
    out << colour << " at " << left << "," << top << " to " << right << "," << bottom;
    return out.str();
}

class CursorPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenTexturedWindow(managers, SIZE, SIZE);
    }
    static void TearDownTestSuite()
    {
        managers.reset();
    }
    void SetUp() override
    {
        MouseInput::MoveMouse(40, 50);
        Managers::eventManager->Poll();
    }

    inline static std::optional<TestManagers> managers;
};

// Runs `load` without its "Loading Texture" lines.
template <typename Load>
void Quietly(Load load)
{
    CaptureOutput quiet;
    load();
}

} // namespace

TEST_F(CursorPictureTest, TheChosenPictureIsDrawnWholeWithItsTopLeftCornerAtTheMouse)
{
    GraphicsCore graphics;
    EXPECT_EQ(DrawnCursor(graphics), "nothing") << "no cursor picture yet";
    Quietly([&] { graphics.SetCursorImage(Fixture("cursor.png")); });
    EXPECT_EQ(DrawnCursor(graphics), "cyan at 40,50 to 47,57");

    // The alternative chosen before there is one: the normal picture stays.
    graphics.SelectCursor(true);
    EXPECT_EQ(DrawnCursor(graphics), "cyan at 40,50 to 47,57");
    // Loaded while chosen, it is drawn at once.
    Quietly([&] { graphics.SetAltCursorImage(Fixture("altcursor.png")); });
    EXPECT_EQ(DrawnCursor(graphics), "orange at 40,50 to 47,57");

    graphics.SelectCursor(false);
    EXPECT_EQ(DrawnCursor(graphics), "cyan at 40,50 to 47,57");
    graphics.SelectCursor(true);
    EXPECT_EQ(DrawnCursor(graphics), "orange at 40,50 to 47,57");
    // A new normal picture becomes the current one.
    Quietly([&] { graphics.SetCursorImage(Fixture("cursor.png")); });
    EXPECT_EQ(DrawnCursor(graphics), "cyan at 40,50 to 47,57");

    MouseInput::MoveMouse(100, 3);
    Managers::eventManager->Poll();
    EXPECT_EQ(DrawnCursor(graphics), "cyan at 100,3 to 107,10");
}

TEST_F(CursorPictureTest, BothPicturesSetInOneCallStartWithTheNormalOne)
{
    GraphicsCore graphics;
    Quietly([&] { graphics.SetCursorImages(Fixture("cursor.png"), Fixture("altcursor.png")); });
    EXPECT_EQ(DrawnCursor(graphics), "cyan at 40,50 to 47,57");
    graphics.SelectCursor(true);
    EXPECT_EQ(DrawnCursor(graphics), "orange at 40,50 to 47,57");
}
