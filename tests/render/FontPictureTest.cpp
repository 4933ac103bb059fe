// Checks the shipped font picture through the engine's own TGA decoder, in the
// orientation the font draws it: cell row r of the grid is sampled from
// t = 1 - r / 16 downwards, and decoded row y lies at t = (y + 0.5) / 256, so
// the top pixel row of cell (c, r) is decoded row 255 - 16 r.
#include "render/image/TgaReader.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

class FontPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(MORVA_SOURCE_DIR) + "/Data/Font/font.tga", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string message;
        ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), "font.tga", image, message));
    }

    // Alpha of pixel (x, y) of glyph g's cell, y counted down from the cell's top as drawn.
    int Alpha(int glyph, int x, int y) const
    {
        int column = glyph % 16, row = glyph / 16;
        size_t decodedRow = 255 - 16 * row - y;
        return image.pixels[(decodedRow * 256 + column * 16 + x) * 4 + 3];
    }

    int RowInk(int glyph, int y) const
    {
        int sum = 0;
        for (int x = 0; x < 16; ++x)
            sum += Alpha(glyph, x, y);
        return sum;
    }

    int ColumnInk(int glyph, int x) const
    {
        int sum = 0;
        for (int y = 0; y < 16; ++y)
            sum += Alpha(glyph, x, y);
        return sum;
    }

    int Ink(int glyph) const
    {
        int sum = 0;
        for (int y = 0; y < 16; ++y)
            sum += RowInk(glyph, y);
        return sum;
    }

    static int Glyph(char c, int set) { return c - 32 + 128 * set; }

    Picture image;
};

TEST_F(FontPicture, IsA256Square32BitPictureOfWhiteGlyphs)
{
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 256);
    EXPECT_EQ(image.components * 8, 32);
    EXPECT_EQ(image.format, PICTURE_RGBA);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i + 3] != 0) {
            ASSERT_EQ(image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2], 3 * 255) << "pixel " << i / 4;
        }
    }
}

TEST_F(FontPicture, PrintableCharactersHaveInkInBothSetsAndOtherCellsAreEmpty)
{
    for (int glyph = 0; glyph < 256; ++glyph) {
        int code = glyph % 128 + 32;
        bool printable = code > 32 && code < 127;
        EXPECT_EQ(Ink(glyph) > 0, printable) << "glyph " << glyph;
    }
    // The two sets are different faces.
    for (char c : {'A', 'g', 'T', '1'})
        EXPECT_NE(Ink(Glyph(c, 0)), Ink(Glyph(c, 1))) << c;
}

TEST_F(FontPicture, GlyphsAreUprightAndFitTheAdvance)
{
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        // 'T' has its bar at the top of the cell as drawn, '_' lies at the bottom,
        // 'g' descends below the baseline and 'b' rises above the x-height.
        int barRow = 0;
        for (int y = 0; y < 16; ++y)
            if (RowInk(Glyph('T', set), y) > RowInk(Glyph('T', set), barRow))
                barRow = y;
        EXPECT_LE(barRow, 4);
        EXPECT_EQ(RowInk(Glyph('_', set), 4), 0);
        EXPECT_GT(RowInk(Glyph('_', set), 13) + RowInk(Glyph('_', set), 14), 0);
        EXPECT_GT(RowInk(Glyph('g', set), 14), 0);
        EXPECT_EQ(RowInk(Glyph('b', set), 14), 0);
        EXPECT_GT(RowInk(Glyph('b', set), 3), 0);
        // Ink stays in the first 12 columns so neighbours never touch.
        for (int glyph = set * 128; glyph < set * 128 + 95; ++glyph)
            for (int x = 12; x < 16; ++x)
                EXPECT_EQ(ColumnInk(glyph, x), 0) << "glyph " << glyph << " column " << x;
    }
}

} // namespace
