// Which glyph each print operation draws for a character, and that it stands
// upright, read back from the window with a font whose cells are marked.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "GlyphFont.h"
#include "core/Managers.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/ShaderManager.h"

#include <GL/glew.h>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

const int SIZE = 256;

// The suite shares one window, one set of managers and one font, loaded from a picture written for
// this process. All of these live in static members until the last test ends.
class FontGlyphTest : public ::testing::Test {
protected:
    // The window opens first so that a GL context exists before the shaders are loaded and the
    // font texture is made. The shader manager is emplaced before LoadBuiltinShaders is called
    // through the managers.
    static void SetUpTestSuite()
    {
        GlWindow::Open(SIZE, SIZE);
        CaptureOutput quiet;
        // The process id in the name keeps two runs at once from writing the same file.
        path = "/tmp/morva_glyph_font_" + std::to_string(getpid()) + ".tga";
        // If the font picture cannot be written, the set-up stops here, before any manager or font
        // is made.
        ASSERT_TRUE(GlyphFont::Write(path));
        managers.emplace({MANAGER_SHADER_MANAGER});
        Managers::shaderManager->LoadBuiltinShaders();
        fonts = new FontManager();
        fonts->LoadFont(path.c_str());
    }
    // The font manager is deleted before the managers it was made under are reset. The picture
    // file is removed last.
    static void TearDownTestSuite()
    {
        delete fonts;
        managers.reset();
        std::remove(path.c_str());
    }

    // The window is cleared to transparent black so that only this draw's ink remains. Nothing is
    // read back here, because the test reads single cells itself.
    static void Frame(const std::function<void(Font&)>& draw)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(*fonts->GetFont(1));
    }

    static std::string path;
    static std::optional<TestManagers> managers;
    static FontManager* fonts;
};

std::string FontGlyphTest::path;
std::optional<TestManagers> FontGlyphTest::managers;
FontManager* FontGlyphTest::fonts = nullptr;

// This is the text a marked cell is expected to read as. For example, Glyph(161) gives "glyph
// 161".
std::string Glyph(int index)
{
    return "glyph " + std::to_string(index);
}

} // namespace

TEST_F(FontGlyphTest, EveryPrintAndSetDrawsTheMappedGlyphsUpright)
{
    // The blank is the first glyph of a set; byte 159 the last of set 1.
    const char text[] = " A~\x9f";
    // These are the codes of text, in order. Byte 159 is written as an int because a plain char
    // may be signed.
    const int codes[] = {32, 'A', '~', 159};
    const int X = 10, Y = 30;
    struct Variant {
        const char* name;
        std::function<void(Font&, unsigned char)> print;
    };
    // Every variant prints the same text at the same place, so only the glyphs it picks are
    // compared. The colour arguments are all 1.
    const Variant variants[] = {
        {"Print", [&](Font& f, unsigned char set) { f.Print(X, Y, set, "%s", text); }},
        {"PrintAt", [&](Font& f, unsigned char set) { f.PrintAt(X, Y, set, "%s", text); }},
        {"PrintColored", [&](Font& f, unsigned char set) { f.PrintColored(X, Y, set, 1, 1, 1, "%s", text); }},
        {"PrintEx", [&](Font& f, unsigned char set) { f.PrintEx(X, Y, set, 1, 1, 1, 1, 1, 1, "%s", text); }},
    };
    for (const Variant& variant : variants)
        for (int set = 0; set < 4; ++set) {
            SCOPED_TRACE(std::string(variant.name) + " set " + std::to_string(set));
            // The expected glyph is code - 32, plus 128 for odd sets. For example, 'A' in set 1
            // gives 65 - 32 + 128 = 161, and byte 159 in set 1 gives 255. Each character is read
            // from its cell 12 pixels right of the one before.
            Frame([&](Font& font) { variant.print(font, static_cast<unsigned char>(set)); });
            // Sets 2 and 3 are the bold faces of sets 0 and 1.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(GlyphFont::ReadCell(X + 12 * i, Y), Glyph(codes[i] - 32 + 128 * (set % 2)))
                    << "character " << i;
        }
}
