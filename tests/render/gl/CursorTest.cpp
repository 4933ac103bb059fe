// The software cursor drawn at the mouse position, and its alternative.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// The window is 256 x 256, large enough for the cursor at (40, 50) with room around it.
const int SIZE = 256;

std::string Fixture(const char* name)
{
    return std::string(MORVA_TEST_DATA) + "/textures/" + name;
}

// The top-left corner of what the cursor drew, or (-1, -1).
void DrawAndFind(int* x, int* y, GlWindow::Rgba* colour)
{
    GraphicsCore* graphics = Managers::graphicsCore;
    // Clearing to black makes any lit pixel part of the cursor.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    graphics->Begin2D();
    glLoadIdentity();
    graphics->DrawCursor();
    graphics->End2D();
    glGetError();
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    *x = *y = -1;
    // The scan goes row by row and stops at the first lit pixel; the break ends the column loop
    // and *x >= 0 ends the rows.
    for (int row = 0; row < SIZE && *x < 0; ++row)
        for (int col = 0; col < SIZE; ++col)
            if (pixels[row * SIZE + col].r || pixels[row * SIZE + col].g || pixels[row * SIZE + col].b) {
                *x = col, *y = row, *colour = pixels[row * SIZE + col];
                break;
            }
}

} // namespace

TEST(CursorTest, DrawsTheChosenPictureAtTheMouse)
{
    GlWindow::Open(SIZE, SIZE);
    TestManagers managers{MANAGER_TEXTURE_MANAGER};
    GraphicsCore* graphics = Managers::graphicsCore;
    EventManager* events = Managers::eventManager;
    // There is no software cursor until a picture is set.
    EXPECT_FALSE(graphics->IsSoftwareCursorOn());

    CaptureOutput quiet;
    graphics->SetCursorImage(Fixture("sprite64x32.png")); // red left half
    quiet.Finish();
    EXPECT_TRUE(graphics->IsSoftwareCursorOn());
    // With the software cursor on, SDL_ShowCursor(SDL_QUERY) reports the system cursor hidden.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 0) << "the system cursor is hidden";

    events->WarpMouse(40, 50);
    // The warp reaches the event manager as an event, so polling repeats, up to 20 times, until
    // the mouse x reads 40.
    for (int i = 0; i < 20 && events->GetMouseX() != 40; ++i)
        events->Poll();
    int x, y;
    GlWindow::Rgba colour{};
    DrawAndFind(&x, &y, &colour);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    // The sprite's top-left pixel lies in its red left half.
    EXPECT_GT(colour.r, 200);

    // Choosing the alternative before one is loaded leaves no current
    // cursor, and the normal picture is still drawn.
    graphics->SelectCursor(true);
    EXPECT_EQ(graphics->GetCurrentCursor(), nullptr);
    DrawAndFind(&x, &y, &colour);
    EXPECT_EQ(x, 40);
    EXPECT_GT(colour.r, 200);

    CaptureOutput quietAgain;
    graphics->SetAltCursorImage(Fixture("rgb2x2.png")); // 2x2: red, green / blue, white
    quietAgain.Finish();
    // Once the alternative is loaded, choosing it again makes it the current cursor, 2 pixels
    // wide.
    graphics->SelectCursor(true);
    DrawAndFind(&x, &y, &colour);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(graphics->GetCurrentCursor()->GetWidth(), 2.0f);
    graphics->SelectCursor(false);
    // Going back to the normal picture gives a current cursor again.
    EXPECT_NE(graphics->GetCurrentCursor(), nullptr);
}

TEST(CursorTest, TheGraphicsCoreDeletesItsCursorPicturesAndAReplacedOne)
{
    GlWindow::Open(SIZE, SIZE);
    TestManagers managers{MANAGER_TEXTURE_MANAGER};
    // A deleted Texture leaves the texture manager's list.
    const int before = Managers::textureManager->GetCount();
    {
        GraphicsCore graphics;
        CaptureOutput quiet;
        // Four pictures are loaded; two of them replace earlier ones, and those are deleted, so
        // the texture count grows by 2.
        graphics.SetCursorImages(Fixture("sprite64x32.png"), Fixture("rgb2x2.png"));
        graphics.SetCursorImage(Fixture("rgb2x2.png"));
        graphics.SetAltCursorImage(Fixture("sprite64x32.png"));
        quiet.Finish();
        EXPECT_EQ(Managers::textureManager->GetCount(), before + 2);
    }
    // Destroying the GraphicsCore deletes both pictures it still holds.
    EXPECT_EQ(Managers::textureManager->GetCount(), before);
}
