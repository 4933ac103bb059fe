/*
 * Checks the DDS reader, which keeps the DXT1, DXT3 or DXT5 blocks as they are in the file, behind
 * a 128-byte header. MakeDds builds a header with only its size, the dimensions, the mip count and
 * the four-character code set, and Decode calls DecodeDds directly, filling a Picture and a
 * message for the name pic.dds. The tests cover real files, the byte size of each mip level, how
 * many levels are kept when the count or the data falls short, and the exact message for each
 * refused file.
 */
#include "render/image/DdsReader.h"

#include "ImageFixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// "DDS " and a 124-byte description with height, width, mip-map count and
// the four-character code, then `dataBytes` bytes of blocks.
std::vector<uint8_t> MakeDds(uint32_t width, uint32_t height, uint32_t mips, const char* code, size_t dataBytes)
{
    // Filled with 0xAB so block bytes differ from the header, then the 128 header bytes are zeroed
    // so every unset field is 0.
    std::vector<uint8_t> out(128 + dataBytes, 0xAB);
    std::fill(out.begin(), out.begin() + 128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put(4, 124);
    put(12, height);
    put(16, width);
    put(28, mips);
    // Exactly four bytes are copied, so a code made of zero bytes still fills the field.
    std::memcpy(out.data() + 84, code, 4);
    return out;
}

struct Result {
    bool ok;
    Picture picture;
    std::string message;
};

Result Decode(const std::vector<uint8_t>& bytes)
{
    Result r;
    r.ok = DecodeDds(bytes.data(), bytes.size(), "pic.dds", r.picture, r.message);
    return r;
}

TEST(DdsReader, ReadsImageMagickFiles)
{
    struct Fixture {
        const char* name;
        int32_t width, height, mips;
        PictureFormat format;
        int components;
    } fixtures[] = {{"dxt1_256x256", 256, 256, 9, PICTURE_DXT1, 3},
                    {"dxt1_17x13", 17, 13, 1, PICTURE_DXT1, 3},
                    {"dxt3 from dxt5_16x16", 16, 16, 5, PICTURE_DXT3, 4},
                    {"dxt5_16x16", 16, 16, 5, PICTURE_DXT5, 4}};
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string name = f.name;
        // A name beginning with the 10 characters "dxt3 from " reads the named DXT5 file and
        // converts it with Dxt3FromOpaqueDxt5.
        const std::vector<uint8_t> bytes = name.rfind("dxt3 from ", 0) == 0
                                               ? ImageFixture::Dxt3FromOpaqueDxt5(ImageFixture::Read(name.substr(10) + ".dds"))
                                               : ImageFixture::Read(name + ".dds");
        Result r = Decode(bytes);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.picture.width, f.width);
        EXPECT_EQ(r.picture.height, f.height);
        EXPECT_EQ(r.picture.levelCount, f.mips);
        EXPECT_EQ(r.picture.format, f.format);
        EXPECT_EQ(r.picture.components, f.components);
        // The pixels are every byte after the header, all levels included, unchanged.
        EXPECT_EQ(r.picture.pixels, std::vector<uint8_t>(bytes.begin() + 128, bytes.end()));
    }
}

TEST(DdsReader, LevelSizes)
{
    // DXT1 256 x 256 with 9 levels: 32768 ... 8 bytes.
    const size_t expected[9] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    for (int level = 0; level < 9; ++level)
        EXPECT_EQ(DdsLevelSize(PICTURE_DXT1, std::max(256 >> level, 1), std::max(256 >> level, 1)),
                  expected[level]);
    // DXT5 uses 16 bytes per block; 17 x 13 rounds up to 5 x 4 blocks, 320 bytes.
    EXPECT_EQ(DdsLevelSize(PICTURE_DXT5, 17, 13), 5u * 4u * 16u);
}

TEST(DdsReader, KeepsOnlyTheLevelsThatAreThere)
{
    // An 8 x 8 DXT1 chain has levels of 32, 8, 8 and 8 bytes down to 1 x 1, so a count of 30 keeps
    // 4; an 8 x 8 DXT5 needs 64, 16 and 16, so 64 + 16 + 5 bytes hold only two whole levels.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t levels;
    } cases[] = {
        {"count 0 means one level", MakeDds(8, 8, 0, "DXT1", 32), 1},
        {"count beyond the 1 x 1 level", MakeDds(8, 8, 30, "DXT1", 32 + 8 + 8 + 8), 4},
        {"data for two of four levels", MakeDds(8, 8, 4, "DXT5", 64 + 16 + 5), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Decode(c.bytes);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.picture.levelCount, c.levels);
    }
}

TEST(DdsReader, BrokenFilesAreRefusedWithTheirMessage)
{
    std::vector<uint8_t> cut = MakeDds(4, 4, 1, "DXT1", 0);
    // 100 bytes end inside the 128-byte header.
    cut.resize(100);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, "the file \"pic.dds\" doesn't appear to bea valid .dds file!\n"},
        {"bad magic", {'D', 'D', 'S', '!', 0, 0}, "the file \"pic.dds\" doesn't appear to bea valid .dds file!\n"},
        {"description cut", cut, "error: dds file \"pic.dds\" is truncated!\n"},
        {"uncompressed", MakeDds(4, 4, 1, "\0\0\0\0", 64),
         "the file \"pic.dds\" doesn't appear to becompressed using DXT1, DXT3, or DXT5! [0]\n"},
        {"DXT2", MakeDds(4, 4, 1, "DXT2", 16),
         "the file \"pic.dds\" doesn't appear to becompressed using DXT1, DXT3, or DXT5! [844388420]\n"},
        {"zero width", MakeDds(0, 4, 1, "DXT1", 8), "error: dds file \"pic.dds\" has a bad size (0 x 4)!\n"},
        {"huge height", MakeDds(4, 100000, 1, "DXT1", 8), "error: dds file \"pic.dds\" has a bad size (4 x 100000)!\n"},
        {"level 0 cut", MakeDds(8, 8, 1, "DXT3", 63), "error: dds file \"pic.dds\" is truncated!\n"},
    };
    // The bracketed number is the four-character code read as a 32-bit integer, 0 for the empty
    // code; an 8 x 8 DXT3 level 0 needs 64 bytes, so 63 refuses the file, whereas missing later
    // levels are only dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Decode(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.picture.pixels.empty());
    }
}

} // namespace
