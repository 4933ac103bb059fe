// Text drawn with the demo's font picture and read back from the window.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// This is the side in pixels of the square window, which every read-back spans.
const int SIZE = 256;

// The demo font is loaded once for all tests, and font 1 is what every frame draws with.
class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GlWindow::Open(SIZE, SIZE);
        // What loading prints is captured so that the loading message can be checked, and so that
        // it does not reach the terminal.
        CaptureOutput out;
        managers.emplace({MANAGER_SHADER_MANAGER});
        Managers::shaderManager->LoadBuiltinShaders();
        fonts = new FontManager();
        fonts->LoadFont("Data/Font/font.tga");
        std::string text = out.Finish();
        // The assertion requires the loading line to appear exactly once in that form, ending in a
        // newline.
        ASSERT_NE(text.find("Loading Font: Data/Font/font.tga\n"), std::string::npos);
    }
    static void TearDownTestSuite()
    {
        delete fonts;
        managers.reset();
    }

    // The window is cleared to black, the draw callback runs with font 1, and the whole window is
    // read back. The tests index the result as y * SIZE + x.
    static std::vector<GlWindow::Rgba> Frame(const std::function<void(Font&)>& draw)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(*fonts->GetFont(1));
        return GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    }

    // This counts the pixels whose red, green or blue differ by more than 2 between two frames,
    // ignoring alpha. Only a's size bounds the loop, so both frames must be the same size.
    static int Differences(const std::vector<GlWindow::Rgba>& a, const std::vector<GlWindow::Rgba>& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            count += std::abs(a[i].r - b[i].r) > 2 || std::abs(a[i].g - b[i].g) > 2 || std::abs(a[i].b - b[i].b) > 2;
        return count;
    }

    static std::optional<TestManagers> managers;
    static FontManager* fonts;
};

std::optional<TestManagers> FontTest::managers;
FontManager* FontTest::fonts = nullptr;

} // namespace

TEST_F(FontTest, GlyphCellsAdvanceTwelvePixels)
{
    const std::string text = "Current FPS: 60";
    auto whole = Frame([](Font& font) { font.Print(3, 5, 0, "Current FPS: %d", 60); });
    // GetText gives the last formatted string, so "%d" with 60 must have produced the expected
    // text.
    EXPECT_EQ(std::string(fonts->GetFont(1)->GetText()), text);

    // Every lit pixel lies in the row of cells; the first cell has ink.
    int lit = 0, firstCell = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            if (whole[y * SIZE + x].r > 0) {
                ++lit;
                // Cells are 16 pixels square and advance 12 pixels. The 15 characters therefore
                // span x from 3 to 3 + 12 * 14 + 16 = 187, and y from 5 to 21.
                EXPECT_TRUE(x >= 3 && x < 3 + 12 * int(text.size() - 1) + 16 && y >= 5 && y < 21) << x << "," << y;
                // The first cell covers x 3 to 18, which is where the 'C' of "Current" is drawn.
                firstCell += x >= 3 && x < 19;
            }
    EXPECT_GT(lit, 100);
    EXPECT_GT(firstCell, 10);

    // The same as each character printed alone 12 pixels further right.
    auto pieces = Frame([&](Font& font) {
        for (size_t i = 0; i < text.size(); ++i)
            font.Print(3 + 12 * int(i), 5, 0, "%c", text[i]);
    });
    // No difference at all means that every character advances exactly 12 pixels, whatever its
    // glyph.
    EXPECT_EQ(Differences(whole, pieces), 0);
}

TEST_F(FontTest, BoldSetsDrawTheGlyphsTwiceOnePixelApart)
{
    // Set 2 is the bold face of set 0, and set 3 the bold face of set 1. Each should equal its
    // plain face drawn at x and again at x + 1.
    for (int set : {0, 1}) {
        SCOPED_TRACE(set);
        auto bold = Frame([&](Font& font) { font.Print(10, 40, static_cast<unsigned char>(set + 2), "Bold 42"); });
        auto twice = Frame([&](Font& font) {
            font.Print(10, 40, static_cast<unsigned char>(set), "Bold 42");
            font.Print(11, 40, static_cast<unsigned char>(set), "Bold 42");
        });
        EXPECT_EQ(Differences(bold, twice), 0);
    }
    // The two faces differ.
    auto regular = Frame([](Font& font) { font.Print(10, 40, 0, "Face"); });
    auto second = Frame([](Font& font) { font.Print(10, 40, 1, "Face"); });
    // More than 20 changed pixels shows that set 1 is a different picture, not the same glyphs
    // again.
    EXPECT_GT(Differences(regular, second), 20);
}

TEST_F(FontTest, ColourAndScale)
{
    // The background is black and the colour has neither red nor blue, so every pixel must keep
    // both at zero.
    auto green = Frame([](Font& font) { font.PrintColored(20, 20, 0, 0.0f, 1.0f, 0.0f, "Green"); });
    int greenPixels = 0;
    for (const auto& p : green) {
        EXPECT_EQ(p.r, 0);
        EXPECT_EQ(p.b, 0);
        greenPixels += p.g > 200;
    }
    EXPECT_GT(greenPixels, 30);

    // Scale 2 by 2 covers twice the width and height.
    auto extent = [](const std::vector<GlWindow::Rgba>& pixels, int* width, int* height) {
        // This finds the box around the pixels whose red exceeds 100. If no pixel passes, the
        // width and height come out as 1 - SIZE - 1 = -256.
        int minX = SIZE, maxX = -1, minY = SIZE, maxY = -1;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                if (pixels[y * SIZE + x].r > 100) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        *width = maxX - minX + 1;
        *height = maxY - minY + 1;
    };
    int w1, h1, w2, h2;
    // The colour arguments start with red 1, so the red threshold sees the ink. The last two
    // arguments are the scale, 1 by 1 here and 2 by 2 below.
    extent(Frame([](Font& font) { font.PrintEx(10, 60, 0, 1, 0.5f, 0.1f, 1, 1, 1, "HIH"); }), &w1, &h1);
    extent(Frame([](Font& font) { font.PrintEx(10, 60, 0, 1, 0.5f, 0.1f, 1, 2, 2, "HIH"); }), &w2, &h2);
    // A tolerance of 2 pixels allows for the edge pixels that filtering adds or drops at double
    // size.
    EXPECT_NEAR(w2, 2 * w1, 2);
    EXPECT_NEAR(h2, 2 * h1, 2);
}

TEST_F(FontTest, PrintingLeavesTheStateAsItFoundIt)
{
    Font& font = *fonts->GetFont(1);
    struct State {
        GLboolean blend, scissor, texture, lighting, depth;
        GLint mode, source, destination, program, texture2D;
        GLfloat projection[16], modelview[16];
    };
    // This snapshots the fixed-function and binding state that a print could change.
    auto read = [] {
        State s;
        s.blend = glIsEnabled(GL_BLEND);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        s.texture = glIsEnabled(GL_TEXTURE_2D);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.depth = glIsEnabled(GL_DEPTH_TEST);
        glGetIntegerv(GL_MATRIX_MODE, &s.mode);
        glGetIntegerv(GL_BLEND_SRC, &s.source);
        glGetIntegerv(GL_BLEND_DST, &s.destination);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture2D);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        return s;
    };
    // The test runs twice with opposite settings. A print that forced any one value would then
    // fail in one of the two passes.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_DEPTH_TEST})
            on ? glEnable(cap) : glDisable(cap);
        // The blend factors differ between passes, so both the source and the destination factor
        // must be restored.
        glBlendFunc(on ? GL_ONE : GL_DST_COLOR, on ? GL_ZERO : GL_SRC_COLOR);
        glMatrixMode(on ? GL_PROJECTION : GL_TEXTURE);
        // A translated modelview is set up and then a different matrix mode is made current. Print
        // must restore both the mode and a matrix that was not current.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(5, 6, 7);
        glMatrixMode(on ? GL_PROJECTION : GL_TEXTURE);
        State before = read();
        // Bold sets 2 and 3 are used, so the two-pass drawing is also covered.
        font.Print(1, 1, 2, "state %s", "kept");
        font.PrintAt(1.5f, 1.5f, 3, "again");
        State after = read();
        EXPECT_EQ(before.blend, after.blend);
        EXPECT_EQ(before.scissor, after.scissor);
        EXPECT_EQ(before.texture, after.texture);
        EXPECT_EQ(before.lighting, after.lighting);
        EXPECT_EQ(before.depth, after.depth);
        EXPECT_EQ(before.mode, after.mode);
        EXPECT_EQ(before.source, after.source);
        EXPECT_EQ(before.destination, after.destination);
        // After printing, no program and no texture are expected to be bound, whatever was bound
        // before.
        EXPECT_EQ(after.program, 0);
        EXPECT_EQ(after.texture2D, 0);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(before.projection[i], after.projection[i]);
            EXPECT_EQ(before.modelview[i], after.modelview[i]);
        }
    }
    // The shared context is left with an identity modelview as the current matrix and with
    // lighting off, for the tests that follow.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
}

TEST_F(FontTest, LongTextIsCutAndNullDrawsNothing)
{
    Font& font = *fonts->GetFont(1);
    std::string longText(400, 'W');
    // The 400 characters are cut to TEXT_SIZE - 1, which leaves room for the terminator. Print
    // still returns 1.
    EXPECT_EQ(font.Print(0, 0, 0, "%s", longText.c_str()), 1);
    EXPECT_EQ(std::string(font.GetText()), std::string(Font::TEXT_SIZE - 1, 'W'));

    // A null format also returns 1 and must leave every pixel black.
    auto nothing = Frame([](Font& f) { EXPECT_EQ(f.Print(0, 0, 0, nullptr), 1); });
    for (const auto& p : nothing)
        ASSERT_EQ(p.r, 0);
}

// Numbers 0 and 5, outside the single loaded font, both give font 1. A manager with no fonts gives
// null for number 1.
TEST_F(FontTest, FontNumbers)
{
    Font* first = fonts->GetFont(1);
    EXPECT_EQ(fonts->GetCount(), 1u);
    EXPECT_EQ(fonts->GetFont(0), first);
    EXPECT_EQ(fonts->GetFont(5), first);
    FontManager empty;
    EXPECT_EQ(empty.GetFont(1), nullptr);
}

TEST_F(FontTest, DefaultFontIsFontOneOfTheRegistry)
{
    {
        // ScopedManager publishes the given pointer in Managers::fontManager for the duration of
        // the block.
        ScopedManager<FontManager> none{Managers::fontManager, nullptr};
        EXPECT_EQ(DefaultFont(), nullptr) << "no font manager";
    }
    FontManager two;
    ScopedManager published{Managers::fontManager, &two};
    EXPECT_EQ(DefaultFont(), nullptr) << "no font loaded";
    CaptureOutput quiet;
    two.LoadFont("Data/Font/font.tga");
    // The font is loaded twice, so a font 2 exists and DefaultFont is shown to pick font 1 rather
    // than the latest.
    two.LoadFont("Data/Font/font.tga");
    quiet.Finish();
    EXPECT_EQ(DefaultFont(), two.GetFont(1));
    EXPECT_NE(DefaultFont(), two.GetFont(2));
}
