/*
 * Tests the PCX decoder through DecodePcx with the file name "pic.pcx". Third-party fixtures must
 * match their PPM references exactly, the file's first line being the top row. A hand-built file
 * checks that RLE runs carry over from one line into the next and that bytes past the width are
 * dropped. Broken headers and short data must each be refused with the decoder's exact message and
 * no pixels.
 */
#include "render/image/PcxReader.h"

#include "ImageFixture.h"

#include <gtest/gtest.h>

namespace {

// A 128-byte header: manufacturer 10, version 5, RLE, the given depth and
// size, the 16-colour palette given as R, G, B bytes.
std::vector<uint8_t> MakePcx(int bitsPerPixel, int planes, int width, int height, int bytesPerLine,
                             const std::vector<uint8_t>& headerPalette = {})
{
    // Fields sit at their PCX header offsets: 0 manufacturer, 1 version, 2 encoding, 3 bits per
    // pixel, 4-7 xmin and ymin (left 0), 8-11 xmax and ymax as width - 1 and height - 1, 16-63 the
    // palette, 65 planes, 66-67 bytes per line, all little-endian.
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = uint8_t(bitsPerPixel);
    out[8] = uint8_t(width - 1);
    out[9] = uint8_t((width - 1) >> 8);
    out[10] = uint8_t(height - 1);
    out[11] = uint8_t((height - 1) >> 8);
    std::copy(headerPalette.begin(), headerPalette.end(), out.begin() + 16);
    out[65] = uint8_t(planes);
    out[66] = uint8_t(bytesPerLine);
    out[67] = uint8_t(bytesPerLine >> 8);
    return out;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Result = ImageFixture::DecodeResult;

Result Decode(const std::vector<uint8_t>& bytes)
{
    return ImageFixture::DecodeWith(DecodePcx, bytes, "pic.pcx");
}

TEST(PcxReader, DecodesThirdPartyFilesLikeAnIndependentDecoder)
{
    // The file's first line is the picture's top row, as in the references.
    const char* names[] = {"pcx24_1x1",  "pcx24_3x5",    "pcx24_17x13",       "pcx8_17x13",
                           "pcx8_257x129", "pcx1_17x13", "pcx4planes_17x13"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Result r = Decode(ImageFixture::Read(std::string(name) + ".pcx"));
        ImageFixture::Reference ref = ImageFixture::ReadPnm(std::string(name) + ".ppm", 3);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.picture.width, ref.width);
        ASSERT_EQ(r.picture.height, ref.height);
        EXPECT_EQ(r.picture.pixels, ref.pixels);
    }
}

TEST(PcxReader, RunsContinueAcrossLinesAndLongLinesAreCut)
{
    // 3 x 2, 1 plane of 8 bits, 4 bytes per line (one more than the width):
    // a run of 6 bytes spans the end of line 0 into line 1.
    std::vector<uint8_t> palette(769, 0);
    // The trailing palette: marker 12, then 256 entries where entry i has red i and green and blue
    // 0, so each decoded pixel shows its index in R.
    palette[0] = 12;
    for (int i = 0; i < 256; ++i)
        palette[1 + 3 * i] = uint8_t(i);
    // 192 + 6 has both top bits set, so it is a run of 6 copies of the next byte, 5; 7 and 9 are
    // single literal bytes.
    std::vector<uint8_t> bytes = Concat(MakePcx(8, 1, 3, 2, 4), {192 + 6, 5, 7, 9});
    bytes = Concat(bytes, palette);
    Result r = Decode(bytes);
    ASSERT_TRUE(r.ok) << r.message;
    // Line 0 (5 5 5 | 5) is the picture's top row; line 1 is 5 5 7 | 9.
    EXPECT_EQ(r.picture.pixels, (std::vector<uint8_t>{5, 0, 0, 5, 0, 0, 5, 0, 0, 5, 0, 0, 5, 0, 0, 7, 0, 0}));
}

TEST(PcxReader, BrokenFilesAreRefusedWithTheirMessage)
{
    std::vector<uint8_t> manufacturer5 = MakePcx(8, 3, 1, 1, 1);
    manufacturer5[0] = 5;
    std::vector<uint8_t> badPalette = Concat(MakePcx(8, 1, 1, 1, 1), std::vector<uint8_t>(770, 0x42));
    // xmin 5 with xmax 0 gives a width of 0 - 5 + 1 = -4, the size the message reports.
    std::vector<uint8_t> badBounds = MakePcx(8, 3, 1, 1, 1);
    badBounds[8] = 0; // xmax 0 below xmin 5
    badBounds[4] = 5;
    // A 1-bit line of 17 pixels needs 3 bytes, more than the 2 given; 1000 x 1000 in three planes
    // has only 3 data bytes; the last two cases end inside a line and right after a run byte with
    // no value.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"header cut", std::vector<uint8_t>(127, 10), "error: pcx file \"pic.pcx\" is truncated!\n"},
        {"manufacturer 5", manufacturer5, "error: bad version number! (5)\n"},
        {"16 bits", MakePcx(16, 1, 1, 1, 2), "error: unknown 16 bitcount pcx files\n"},
        {"4 bits in one plane", MakePcx(4, 1, 2, 1, 1), "error: unknown 4 bitcount pcx files\n"},
        {"palette marker", badPalette, "error: colormap's first byte must be 0x0c! (0x42)\n"},
        {"8 bits without palette", Concat(MakePcx(8, 1, 1, 1, 1), {1}), "error: pcx file \"pic.pcx\" is truncated!\n"},
        {"xmax below xmin", badBounds, "error: pcx file \"pic.pcx\" has a bad size (-4 x 1, 1 bytes per line)!\n"},
        {"line shorter than the width", MakePcx(1, 1, 17, 1, 2),
         "error: pcx file \"pic.pcx\" has a bad size (17 x 1, 2 bytes per line)!\n"},
        {"far more lines than data", Concat(MakePcx(8, 3, 1000, 1000, 1000), {1, 2, 3}),
         "error: pcx file \"pic.pcx\" is truncated!\n"},
        {"data ends in a line", Concat(MakePcx(8, 3, 2, 1, 2), {192 + 3, 1, 2}),
         "error: pcx file \"pic.pcx\" is truncated!\n"},
        {"data ends after a run byte", Concat(MakePcx(8, 3, 2, 1, 2), {192 + 6}),
         "error: pcx file \"pic.pcx\" is truncated!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Decode(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.picture.pixels.empty());
    }
}

} // namespace
