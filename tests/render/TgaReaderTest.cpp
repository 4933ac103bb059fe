/*
 * Exercises the TGA decoder on bytes held in memory and the TGA loader on files. Decode runs
 * DecodeTga with stdout captured, so each test sees both the returned message and anything
 * printed. Header and Concat build synthetic files byte by byte, while kFixtures pairs fixture
 * files with their expected pixel bytes, first stored row first. The cases check pixel order
 * (stored blue-green-red comes out red-green-blue), the expansion of run and raw packets, a single
 * message with an empty record for each broken input, the pixel-byte limit, and that decoding
 * overwrites what a record held before.
 */
#include "render/TgaLoader.h"
#include "render/image/TgaReader.h"

#include "CaptureOutput.h"

#include <GL/glew.h>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Fixtures are read from the tga folder under MORVA_TEST_DATA.
std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/tga/" + name;
}

// The whole file is read as raw bytes into one vector.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Decoded {
    bool ok;
    Picture image;
    std::string output;   // the message the decoder hands back
    std::string printed;  // what it wrote to stdout (the loader prints, never the decoder)
};

// maxPixelBytes defaults to the reader's own limit; the memory-limit test lowers it to one byte
// below a real picture's size.
Decoded Decode(const std::vector<uint8_t>& bytes, size_t maxPixelBytes = kTgaMaxPixelBytes)
{
    Decoded result;
    CaptureOutput capture;
    // The name is always "pic.tga", so the expected messages can be literal strings.
    result.ok = DecodeTga(bytes.data(), bytes.size(), "pic.tga", result.image, result.output, maxPixelBytes);
    result.printed = capture.Finish();
    return result;
}

// An 18-byte header: identification length, image type, width, height, depth.
std::vector<uint8_t> Header(uint8_t type, unsigned width, unsigned height, uint8_t bits, uint8_t idLength = 0)
{
    // Width and height are stored little-endian at bytes 12 to 15; 8000, for one, is 0x1F40 and is
    // stored as 64, 31; byte 2 is the image type (2 uncompressed, 10 run-length).
    return {idLength, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), bits, 0};
}

// head is taken by value and returned with tail appended, so the caller's vectors stay unchanged.
std::vector<uint8_t> Concat(std::vector<uint8_t> head, const std::vector<uint8_t>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The pictures written by make_fixtures.sh, row 0 (first stored) first.
const std::vector<uint8_t> kPixels3x2Rgb = {255, 0, 0, 10, 20, 30, 200, 100, 50,
                                             0, 255, 0, 0, 0, 255, 255, 255, 255};
const std::vector<uint8_t> kPixels3x2Rgba = {255, 0, 0, 64, 10, 20, 30, 1, 200, 100, 50, 254,
                                              0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0};
const std::vector<uint8_t> kPixels6x2Rgb = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 48, 32, 16,
                                             0, 0, 255, 0, 0, 255, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<uint8_t> kPixels6x2Rgba = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                              255, 255, 0, 0, 0, 255, 0, 128, 48, 32, 16, 7,
                                              0, 0, 255, 10, 0, 0, 255, 10, 0, 0, 255, 10,
                                              1, 2, 3, 1, 4, 5, 6, 2, 7, 8, 9, 3};

// bits is checked as components * 8, and pixels points at the expected bytes in red-green-blue
// order.
struct FixtureCase {
    const char* file;
    unsigned bits;
    unsigned width;
    unsigned height;
    PictureFormat format;
    const std::vector<uint8_t>* pixels;
};

const FixtureCase kFixtures[] = {
    {"raw24.tga", 24, 3, 2, PICTURE_RGB, &kPixels3x2Rgb},
    {"raw32.tga", 32, 3, 2, PICTURE_RGBA, &kPixels3x2Rgba},
    {"raw24_id.tga", 24, 3, 2, PICTURE_RGB, &kPixels3x2Rgb},   // identification field skipped
    {"rle24.tga", 24, 6, 2, PICTURE_RGB, &kPixels6x2Rgb},       // packets 130 and 2
    {"rle32.tga", 32, 6, 2, PICTURE_RGBA, &kPixels6x2Rgba},
};

} // namespace

TEST(TgaReader, DecodesImageMagickPictures)
{
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        Decoded d = Decode(ReadFile(Fixture(c.file)));
        // ASSERT stops this fixture's checks on failure, and SCOPED_TRACE names the file in the
        // report.
        ASSERT_TRUE(d.ok) << d.output;
        EXPECT_EQ(d.output, "");
        EXPECT_EQ(unsigned(d.image.components * 8), c.bits);
        EXPECT_EQ(unsigned(d.image.width), c.width);
        EXPECT_EQ(unsigned(d.image.height), c.height);
        EXPECT_EQ(d.image.format, c.format);
        EXPECT_EQ(d.image.pixels, *c.pixels);
    }
}

TEST(TgaReader, FirstStoredBlueGreenRedPixelIsRedFirstTexel)
{
    // Type 2, 2 x 2, 24 bits: the stored 0, 0, 255 (blue, green, red) becomes 255, 0, 0 and 1, 2,
    // 3 becomes 3, 2, 1.
    Decoded d = Decode(Concat(Header(2, 2, 2, 24), {0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image.pixels, (std::vector<uint8_t>{255, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST(TgaReader, RunAndRawPacketsExpandByTheirCounts)
{
    // 130: three copies of the next pixel; 2: the next three pixels as stored.
    Decoded d = Decode(Concat(Header(10, 6, 1, 24), {130, 1, 2, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(d.ok) << d.output;
    // 130 is the high bit plus 2, a run of 2 + 1 = 3 pixels; 2 without the high bit is a raw
    // packet of 3 pixels.
    EXPECT_EQ(d.image.pixels, (std::vector<uint8_t>{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TEST(TgaReader, PacketsMayCrossRowsAndTrailingBytesAreIgnored)
{
    // A run of 4 over a 2 x 2 picture, then a footer the reader never needs.
    Decoded d = Decode(Concat(Header(10, 2, 2, 32), {131, 1, 2, 3, 4, 'T', 'R', 'U', 'E'}));
    ASSERT_TRUE(d.ok) << d.output;
    // 131 is a run of 4 that fills both rows; with 32 bits only blue and red swap, and alpha 4
    // stays last.
    EXPECT_EQ(d.image.pixels, (std::vector<uint8_t>{3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4}));
}

TEST(TgaReader, BrokenInputGivesOneMessageAndAnEmptyRecord)
{
    std::vector<uint8_t> rle24 = ReadFile(Fixture("rle24.tga"));
    std::vector<uint8_t> raw24 = ReadFile(Fixture("raw24.tga"));
    std::vector<uint8_t> paletteHeader = ReadFile(Fixture("palette.tga"));
    std::vector<uint8_t> withOrigin = Header(2, 1, 1, 24);
    // Byte 10, inside the origin fields, is made non-zero; the reader turns this header away with
    // the same message as a wrong type.
    withOrigin[10] = 5;   // a non-zero x origin is not among the accepted headers

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // An 8000 x 8000 x 3 = 192,000,000-byte claim with no data fails on reading, not on
    // allocation, while 65535 x 65535 x 4 = 17,179,344,900 bytes gets the allocation message; 22
    // bytes of rle24 are the 18-byte header plus one packet and its 3 pixel bytes.
    const Case cases[] = {
        {"empty file", {}, "Failed to read TGAcomment!\n"},
        {"header cut at 11 bytes", std::vector<uint8_t>(raw24.begin(), raw24.begin() + 11),
         "Could not read file header: pic.tga\n"},
        {"colour-mapped", paletteHeader, "TGA file be type 2 or type 10, Invalid Image: pic.tga\n"},
        {"grey-scale type 3", Header(3, 1, 1, 24), "TGA file be type 2 or type 10, Invalid Image: pic.tga\n"},
        {"x origin set", withOrigin, "TGA file be type 2 or type 10, Invalid Image: pic.tga\n"},
        {"info header cut at 17 bytes", std::vector<uint8_t>(raw24.begin(), raw24.begin() + 17),
         "Could not read info header: pic.tga\n"},
        {"width 0", Header(2, 0, 1, 24), "Invalid texture information: pic.tga\n"},
        {"height 0", Header(10, 1, 0, 32), "Invalid texture information: pic.tga\n"},
        {"16 bits", Header(2, 1, 1, 16), "Invalid texture information: pic.tga\n"},
        {"uncompressed one byte short", std::vector<uint8_t>(raw24.begin(), raw24.end() - 1),
         "Could not read image data: \n"},
        {"uncompressed, large size claimed", Header(2, 8000, 8000, 24), "Could not read image data: \n"},
        {"identification field past the end", Concat(Header(2, 1, 1, 24, 200), {1, 2, 3}),
         "Could not read image data: \n"},
        {"no packet at all", Header(10, 1, 1, 24), "Could not read RLE header: \n"},
        {"RLE cut after a whole packet", std::vector<uint8_t>(rle24.begin(), rle24.begin() + 22),
         "Could not read RLE header: \n"},
        {"RLE, large size claimed", Concat(Header(10, 8000, 8000, 32), {255, 1, 2, 3, 4}),
         "Could not read RLE header: \n"},
        {"largest size claimed", Header(10, 65535, 65535, 32), "Could not allocate memory for image: \n"},
        {"run pixel cut", Concat(Header(10, 4, 1, 24), {131, 1, 2}), "Could not read from file: \n"},
        {"raw pixel cut", Concat(Header(10, 4, 1, 24), {3, 1, 2, 3, 4, 5}), "Could not read image data: \n"},
        {"run past the end", Concat(Header(10, 2, 1, 24), {130, 1, 2, 3}), "Too many pixels read: pic.tga\n"},
        {"raw packet past the end", Concat(Header(10, 2, 1, 24), {2, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         "Too many pixels read: pic.tga\n"},
        {"second packet past the end", Concat(Header(10, 2, 1, 32), {0, 1, 2, 3, 4, 129, 5, 6, 7, 8}),
         "Too many pixels read: pic.tga\n"},
    };
    // Whatever the failure, the decoder returns false with exactly the expected message, leaves
    // the pixels empty and the size 0 x 0, and prints nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.output, c.message);
        EXPECT_TRUE(d.image.pixels.empty());
        EXPECT_EQ(d.image.width, 0);
        EXPECT_EQ(d.image.height, 0);
        EXPECT_EQ(d.printed, "");
    }
}

TEST(TgaReader, PictureAboveTheMemoryLimitIsRefused)
{
    std::vector<uint8_t> raw32 = ReadFile(Fixture("raw32.tga"));
    // raw32 needs 3 x 2 x 4 = 24 pixel bytes: a limit of 23 is refused and a limit of 24 passes,
    // so the limit itself is allowed.
    Decoded refused = Decode(raw32, 3 * 2 * 4 - 1);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.output, "Could not allocate memory for image: \n");
    EXPECT_TRUE(Decode(raw32, 3 * 2 * 4).ok);
}

TEST(TgaReader, EveryTruncationOfAnRleFileFails)
{
    for (const char* name : {"rle24.tga", "rle32.tga"}) {
        std::vector<uint8_t> whole = ReadFile(Fixture(name));
        // Every prefix from 0 bytes up to one byte short must fail with a single newline-ended
        // message and never a stack of them.
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length));
            Decoded d = Decode(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
            EXPECT_FALSE(d.ok);
            EXPECT_EQ(std::count(d.output.begin(), d.output.end(), '\n'), 1);
        }
    }
}

TEST(TgaReader, DecodingReplacesWhatTheRecordHeld)
{
    // The record starts filled in, so the test shows that decoding resets every field rather than
    // keeping the old values.
    Picture image;
    image.pixels = {1, 2, 3};
    image.width = 9;
    image.levelCount = 2;
    std::vector<uint8_t> bytes = ReadFile(Fixture("raw24.tga"));
    std::string message;
    ASSERT_TRUE(DecodeTga(bytes.data(), bytes.size(), "raw24.tga", image, message));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.levelCount, 0);
    EXPECT_EQ(image.pixels, kPixels3x2Rgb);
}

// The failures that come before any OpenGL call can be checked without a window.
TEST(TgaLoader, MissingOrBrokenFileGivesZeroAndTheMessage)
{
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {Fixture("no_such_file.tga"), "Could not open texture file: " + Fixture("no_such_file.tga") + "\n"},
        {Fixture(""), "Could not open texture file: " + Fixture("") + "\n"},   // a directory
        {Fixture("palette.tga"), "TGA file be type 2 or type 10, Invalid Image: " + Fixture("palette.tga") + "\n"},
    };
    // Both outputs are preset to non-zero values, so the test sees the loader clear them on
    // failure.
    for (const Case& c : cases) {
        Picture record;
        record.width = 5;
        GLuint textureName = 9;
        CaptureOutput capture;
        EXPECT_EQ(LoadTGA(c.file.c_str(), record, textureName), 0);
        // Unlike the decoder, the loader prints its message, with the full path it was given.
        EXPECT_EQ(capture.Finish(), c.message);
        EXPECT_EQ(record.width, 0);
        EXPECT_EQ(textureName, 0u);
    }
}
