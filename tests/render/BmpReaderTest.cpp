/*
 * Checks the BMP decoder against reference images and against files built byte by byte. MakeBmp
 * assembles each file with Put16 and Put32, and every test passes the bytes through Decode, which
 * names the file pic.bmp so that name shows up in each expected message. Decoded pictures keep the
 * file's row order, so bottom-up files come out with row 0 at the bottom and are compared against
 * flipped top-down references. Broken files must fail with their exact message and leave no pixels
 * behind.
 */
#include "render/image/BmpReader.h"

#include "ImageFixture.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Writes the low 16 bits little-endian at `at` and `at + 1`; it indexes rather than appends, so
// out must already hold those bytes.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}
// Little-endian 32 bits as two halves, low half first: 40 written at 14 gives bytes 40, 0, 0, 0 at
// 14 to 17.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// A Windows BMP: file header, 40-byte information header, palette (B, G, R, 0
// per entry), pixel data.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint8_t>& paletteRgb, const std::vector<uint8_t>& pixels)
{
    // Only whole RGB triples count; a trailing one or two bytes of paletteRgb are ignored.
    const size_t entries = paletteRgb.size() / 3;
    // Zero-filled, so every header field not set below stays 0.
    std::vector<uint8_t> out(54 + entries * 4);
    out[0] = 'B';
    out[1] = 'M';
    // The pixel data offset is the size before the pixels are appended: 54 plus 4 per palette
    // entry, e.g. 62 for two entries.
    Put32(out, 10, uint32_t(out.size()));
    Put32(out, 14, 40);
    Put32(out, 18, uint32_t(width));
    Put32(out, 22, uint32_t(height));
    Put16(out, 26, 1);
    Put16(out, 28, bits);
    Put32(out, 30, compression);
    Put32(out, 46, uint32_t(entries));
    for (size_t i = 0; i < entries; ++i) {
        // Entries are stored B, G, R with the fourth byte left 0, reversing the RGB order callers
        // give.
        out[54 + 4 * i] = paletteRgb[3 * i + 2];
        out[55 + 4 * i] = paletteRgb[3 * i + 1];
        out[56 + 4 * i] = paletteRgb[3 * i];
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    // The file size goes in last because it depends on the appended pixels: two entries and 8
    // pixel bytes give 70.
    Put32(out, 2, uint32_t(out.size()));
    return out;
}

using Result = ImageFixture::DecodeResult;

Result Decode(const std::vector<uint8_t>& bytes)
{
    return ImageFixture::DecodeWith(DecodeBmp, bytes, "pic.bmp");
}

TEST(BmpReader, DecodesThirdPartyFilesLikeAnIndependentDecoder)
{
    // Each file against netpbm's or ImageMagick's reading of it; the reader
    // keeps the file's bottom-up row order, the references are top-down.
    const char* names[] = {"bmp24_1x1",   "bmp24_3x5",   "bmp24_17x13", "bmp24_257x129", "bmp32_3x5",
                           "bmp8_17x13",  "bmp4_17x13",  "bmp4_3x5",    "bmp1_17x13",    "os2_8_17x13",
                           "os2_24_3x5",  "rle8_17x13",  "rle8_257x129"};
    // Sizes are asserted before the pixels, so a mismatch stops this file instead of comparing
    // buffers of different layout.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Result r = Decode(ImageFixture::Read(std::string(name) + ".bmp"));
        ImageFixture::Reference ref = ImageFixture::ReadPnm(std::string(name) + ".ppm", 3);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.picture.width, ref.width);
        ASSERT_EQ(r.picture.height, ref.height);
        EXPECT_EQ(r.picture.format, PICTURE_RGB);
        EXPECT_EQ(r.picture.components, 3);
        // FlipRows puts the reference's top-down rows into the reader's bottom-up order.
        EXPECT_EQ(r.picture.pixels, ImageFixture::FlipRows(ref.pixels, ref.width, ref.height, 3));
    }
}

TEST(BmpReader, TopDownFileGivesTheSamePictureAsBottomUp)
{
    const std::vector<uint8_t> bottomUp = ImageFixture::Read("bmp24_17x13.bmp");
    // The row copies below assume the pixel data starts right after the 54 header bytes, with no
    // palette.
    ASSERT_GT(bottomUp.size(), 54u);
    // Same file with the height negated and the (padded) rows reversed.
    std::vector<uint8_t> topDown = bottomUp;
    // A negative height marks rows stored top to bottom.
    Put32(topDown, 22, uint32_t(-13));
    // Each row of 17 pixels x 3 bytes = 51 is padded to a multiple of 4: (51 + 3) / 4 * 4 = 52.
    const size_t rowBytes = (17 * 3 + 3) / 4 * 4;
    // File row y moves to row 12 - y, reversing all 13 rows.
    for (size_t y = 0; y < 13; ++y)
        std::copy(bottomUp.begin() + 54 + y * rowBytes, bottomUp.begin() + 54 + (y + 1) * rowBytes,
                  topDown.begin() + 54 + (12 - y) * rowBytes);
    Result a = Decode(bottomUp), b = Decode(topDown);
    ASSERT_TRUE(a.ok && b.ok) << b.message;
    // The decoded height is the magnitude, not the negative value in the file.
    EXPECT_EQ(b.picture.height, 13);
    EXPECT_EQ(a.picture.pixels, b.picture.pixels);
}

TEST(BmpReader, Rle4RunsLiteralsAndEscapes)
{
    // 5 x 3, bottom-up. Row 0: run of 3 of (1,2), literal 1,2 (padded);
    // row 1: a run of 9 that must stop at the row's end; row 2: move right 3,
    // then pixel index 9 (beyond the 3-colour palette: black), end of bitmap.
    const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Each pair is a count and two 4-bit indices used in turn; 0 then 3 starts a literal of three
    // indices, 0 0 ends a line, 0 2 dx dy moves, 0 1 ends the bitmap. Row 0's run gives 1, 2, 1
    // and the literal 1, 2 fill its five pixels, so the literal's third index does not appear.
    const std::vector<uint8_t> rle = {3, 0x12, 0, 3, 0x12, 0x00, 0, 0, // row 0 + padding + end of line
                                      9, 0x21, 0, 0,                    // row 1
                                      0, 2, 3, 0, 1, 0x90, 0, 1};       // row 2
    // Compression 2 with 4 bits per pixel selects RLE4.
    Result r = Decode(MakeBmp(5, 3, 4, 2, palette, rle));
    ASSERT_TRUE(r.ok) << r.message;
    const uint8_t black[3] = {0, 0, 0};
    const uint8_t* c[3] = {&palette[0], &palette[3], &palette[6]};
    // Rows in file order, bottom row first, five pixels each; in row 2 the skipped pixels 0 to 2,
    // the out-of-palette pixel 3 and the never-written pixel 4 are all black.
    const uint8_t* expected[15] = {c[1], c[2], c[1], c[1], c[2],  //
                                   c[2], c[1], c[2], c[1], c[2],  //
                                   black, black, black, black, black};
    for (int i = 0; i < 15; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.picture.pixels[i * 3 + k], expected[i][k]) << "pixel " << i;
}

TEST(BmpReader, Rle8EndOfLineMovesToTheNextRow)
{
    const std::vector<uint8_t> palette = {1, 2, 3, 4, 5, 6};
    // Row 0: one pixel then end of line; row 1: literal of 3 (odd, padded).
    const std::vector<uint8_t> rle = {1, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1};
    Result r = Decode(MakeBmp(3, 2, 8, 1, palette, rle));
    ASSERT_TRUE(r.ok) << r.message;
    // Row 0 is (4,5,6) followed by two unwritten black pixels; row 1 is palette entries 0, 1, 0.
    EXPECT_EQ(r.picture.pixels, (std::vector<uint8_t>{4, 5, 6, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 1, 2, 3}));
}

TEST(BmpReader, BrokenFilesAreRefusedWithTheirMessage)
{
    const std::vector<uint8_t> grey = {0, 0, 0, 255, 255, 255};
    const std::vector<uint8_t> row24(8, 7); // one padded row of 2 pixels
    std::vector<uint8_t> shortHeader = MakeBmp(2, 1, 24, 0, {}, row24);
    // Cut at 30 bytes, inside the 40-byte information header.
    shortHeader.resize(30);
    std::vector<uint8_t> badOffset = MakeBmp(2, 1, 24, 0, {}, row24);
    // The pixel offset points far beyond the end of the file.
    Put32(badOffset, 10, 5000);
    std::vector<uint8_t> os2Short = MakeBmp(2, 1, 24, 0, {}, {});
    // An information header size the reader does not know, reported with its value.
    Put32(os2Short, 14, 20);
    std::vector<uint8_t> cutPalette = MakeBmp(2, 1, 8, 0, grey, {});
    // Two palette entries end at byte 62, so 60 bytes cut the palette short.
    cutPalette.resize(60);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, "pic.bmp is not a valid BMP file!\n"},
        {"bad signature", {'B', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "pic.bmp is not a valid BMP file!\n"},
        {"header cut", shortHeader, "error: \"pic.bmp\" ends inside its header!\n"},
        {"unknown header size", os2Short, "error: \"pic.bmp\" has an unknown header size (20)!\n"},
        {"palette cut", cutPalette, "error: \"pic.bmp\" ends inside its header!\n"},
        {"bit fields", MakeBmp(2, 1, 32, 3, {}, row24),
         "unsupported bitmap type or bad filecompression type (3)\n"},
        {"16 bits", MakeBmp(2, 1, 16, 0, {}, row24), "unsupported bitmap type or bad filecompression type (0)\n"},
        {"RLE8 with 4 bits", MakeBmp(2, 1, 4, 1, grey, row24),
         "unsupported bitmap type or bad filecompression type (1)\n"},
        {"zero width", MakeBmp(0, 1, 24, 0, {}, row24), "error: \"pic.bmp\" has a bad size (0 x 1)!\n"},
        {"huge width", MakeBmp(20000, 1, 24, 0, {}, row24), "error: \"pic.bmp\" has a bad size (20000 x 1)!\n"},
        {"most negative height", MakeBmp(2, INT_MIN, 24, 0, {}, row24),
         "error: \"pic.bmp\" has a bad size (2 x -2147483648)!\n"},
        {"rows missing", MakeBmp(2, 2, 24, 0, {}, row24), "error: \"pic.bmp\" ends inside its pixel data!\n"},
        {"offset past the end", badOffset, "error: \"pic.bmp\" ends inside its pixel data!\n"},
        {"RLE8 ends early", MakeBmp(4, 2, 8, 1, grey, {2, 1, 0, 0}),
         "error: \"pic.bmp\" ends inside its pixel data!\n"},
        {"RLE8 literal cut", MakeBmp(4, 1, 8, 1, grey, {0, 4, 1, 1}),
         "error: \"pic.bmp\" ends inside its pixel data!\n"},
        {"RLE8 claims 16384 x 16384 in 2 bytes", MakeBmp(16384, 16384, 8, 1, grey, {0, 1}),
         "error: \"pic.bmp\" ends inside its pixel data!\n"},
    };
    // row24 holds one padded row (2 pixels x 3 bytes = 6, padded to 8), so a 2-row image runs out
    // of data; the 16384 x 16384 RLE8 case holds only the end-of-bitmap escape and is still
    // refused; the most negative height is reported exactly as stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Decode(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        // A refused file must leave the picture without pixels.
        EXPECT_TRUE(r.picture.pixels.empty());
    }
}

} // namespace
