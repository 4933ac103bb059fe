// Sprites read back from the window, drawn from a picture whose four quarters
// have their own colours, so that where a sprite lands, its size, which way
// it is turned and which part of the picture a region shows can all be seen.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "TexturedWindow.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int WIDTH = 256;
const int HEIGHT = 192;

struct Colour {
    int r, g, b;
};
const Colour RED = {255, 0, 0};
const Colour GREEN = {0, 255, 0};
const Colour BLUE = {0, 0, 255};
const Colour YELLOW = {255, 255, 0};

// A 64 x 32 picture, seen upright: top-left red, top-right green, bottom-left
// blue, bottom-right yellow. Written as a BMP by SDL.
bool WriteQuarters(const std::string& path)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 32, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    if (!surface)
        return false;
    auto fill = [surface](Sint16 x, Sint16 y, Colour c) {
        SDL_Rect rect = {x, y, 32, 16};
        SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, Uint8(c.r), Uint8(c.g), Uint8(c.b)));
    };
    fill(0, 0, RED);
    fill(32, 0, GREEN);
    fill(0, 16, BLUE);
    fill(32, 16, YELLOW);
    bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

// Inclusive pixel bounds, from the top-left corner of the window.
struct Box {
    int left, top, right, bottom;
};

bool operator==(const Box& a, const Box& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom << ")";
}

::testing::AssertionResult ColourIs(const GlWindow::Rgba& p, Colour expected, const char* where)
{
    if (std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 && std::abs(p.b - expected.b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where << " quarter is " << int(p.r) << " " << int(p.g) << " "
                                         << int(p.b) << ", expected " << expected.r << " " << expected.g << " "
                                         << expected.b;
}

class SpritePixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenTexturedWindow(managers, WIDTH, HEIGHT);
        path = "/tmp/morva_sprite_quarters_" + std::to_string(getpid()) + ".bmp";
        ASSERT_TRUE(WriteQuarters(path));
    }
    static void TearDownTestSuite()
    {
        managers.reset();
        std::remove(path.c_str());
    }

    // Clears to black, draws in the 2D overlay and reads the window back.
    template <typename Draw>
    std::vector<GlWindow::Rgba> Frame(Draw draw)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Managers::graphicsCore->Begin2D();
        glLoadIdentity();
        draw();
        Managers::graphicsCore->End2D();
        glGetError();
        return GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT);
    }

    static Box LitBox(const std::vector<GlWindow::Rgba>& pixels)
    {
        Box box = {WIDTH, HEIGHT, -1, -1};
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const GlWindow::Rgba& p = pixels[static_cast<size_t>(y) * WIDTH + x];
                if (p.r || p.g || p.b) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        return box;
    }

    static std::string path;
    inline static std::optional<TestManagers> managers;
};

std::string SpritePixelTest::path;

} // namespace

TEST_F(SpritePixelTest, PositionScaleTurnAndRegionShowInThePixels)
{
    CaptureOutput quiet;
    Texture sprite(path);
    quiet.Finish();
    ASSERT_EQ(sprite.GetWidth(), 64.0f);

    struct Case {
        const char* what;
        float x, y, scale, rotation;
        bool region;
        float top, right, bottom, left; // of the region, t = 1 at the picture's top edge
        Box box;
        Colour quarters[4]; // of the box: top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {"upright", 20, 30, 1, 0, false, 0, 0, 0, 0, {20, 30, 83, 61}, {RED, GREEN, BLUE, YELLOW}},
        {"scaled from its top-left corner", 20, 30, 2, 0, false, 0, 0, 0, 0, {20, 30, 147, 93},
         {RED, GREEN, BLUE, YELLOW}},
        // Positive degrees turn clockwise on the screen (y grows downwards),
        // about the centre of the drawn quad, which stays in its place.
        {"a quarter turn", 100, 60, 1, 90, false, 0, 0, 0, 0, {116, 44, 147, 107}, {BLUE, RED, YELLOW, GREEN}},
        {"a quarter turn back", 100, 60, 1, -90, false, 0, 0, 0, 0, {116, 44, 147, 107},
         {GREEN, YELLOW, RED, BLUE}},
        {"a half turn", 100, 60, 1, 180, false, 0, 0, 0, 0, {100, 60, 163, 91}, {YELLOW, BLUE, GREEN, RED}},
        {"scaled and turned about the scaled centre", 100, 60, 2, 90, false, 0, 0, 0, 0, {132, 28, 195, 155},
         {BLUE, RED, YELLOW, GREEN}},
        {"the top half", 20, 30, 1, 0, true, 1, 1, 0.5f, 0, {20, 30, 83, 45}, {RED, GREEN, RED, GREEN}},
        {"the bottom-right quarter", 20, 30, 1, 0, true, 0.5f, 1, 0, 0.5f, {20, 30, 51, 45},
         {YELLOW, YELLOW, YELLOW, YELLOW}},
        {"the left half, scaled", 20, 30, 2, 0, true, 1, 0.5f, 0, 0, {20, 30, 83, 93}, {RED, RED, BLUE, BLUE}},
        {"the top half turned about its own centre", 100, 60, 1, 90, true, 1, 1, 0.5f, 0, {124, 36, 139, 99},
         {RED, RED, GREEN, GREEN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GlWindow::Rgba> pixels = Frame([&] {
            if (c.region)
                sprite.DrawRegion(c.x, c.y, c.top, c.right, c.bottom, c.left, c.scale, c.rotation, 1, 1, 1, 1);
            else
                sprite.Draw(c.x, c.y, c.scale, c.rotation, 1, 1, 1, 1);
        });
        Box box = LitBox(pixels);
        EXPECT_EQ(box, c.box);
        // The middle of each quarter of the expected box.
        const int w = c.box.right - c.box.left + 1, h = c.box.bottom - c.box.top + 1;
        const char* names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
        for (int q = 0; q < 4; ++q) {
            int x = c.box.left + (q % 2 == 0 ? w / 4 : 3 * w / 4);
            int y = c.box.top + (q < 2 ? h / 4 : 3 * h / 4);
            EXPECT_TRUE(ColourIs(pixels[static_cast<size_t>(y) * WIDTH + x], c.quarters[q], names[q]));
        }
    }
}
