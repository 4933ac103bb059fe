/*
 * Tests the baseline JPEG decoder, its inverse DCT and its YCbCr-to-RGBA conversion. Fixture files
 * are decoded through DecodeJpeg and compared two ways: against djpeg's PNM output within a few
 * levels, and byte for byte against stored 64-bit FNV-1a checksums. The fast transform and colour
 * paths must match their plain counterparts exactly, and the transform must also stay within one
 * level of the textbook 8 x 8 inverse DCT. Hand-made and patched files drive each refusal, which
 * must return the decoder's exact message and leave the picture empty.
 */
#include "render/image/JpegIdct.h"
#include "render/image/JpegPixels.h"
#include "render/image/JpegReader.h"

#include "ImageFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace {

using Result = ImageFixture::DecodeResult;

// Every decode uses the name "pic.jpg", which the decoder puts into its refusal messages.
Result Decode(const std::vector<uint8_t>& bytes)
{
    return ImageFixture::DecodeWith(DecodeJpeg, bytes, "pic.jpg");
}

// Builds the whole text DecodeJpeg leaves on a refusal, including the trailing "!" and newline, so
// the tests can compare it exactly.
std::string Refused(const std::string& reason)
{
    return "error: couldn't decode the jpeg file \"pic.jpg\": " + reason + "!\n";
}

TEST(JpegReader, DecodesCjpegFilesWithinAFewLevelsOfDjpeg)
{
    // djpeg -dct float -nosmooth rounds where this decoder truncates (the
    // transform's result and the colour conversion), so samples come out up
    // to a level lower for grey and up to 4 lower for colour, where a chroma
    // sample's error is multiplied by up to 1.772; anything larger is a fault.
    struct Fixture {
        const char* name;
        const char* reference;
    } fixtures[] = {{"jpeg444_1x1", "ppm"},   {"jpeg444_17x13", "ppm"}, {"jpeg420_17x13", "ppm"},
                    {"jpeg422_3x5", "ppm"},   {"jpeg411_17x13", "ppm"}, {"jpeg12_17x13", "ppm"},
                    {"grey_17x13", "pgm"},    {"restart_257x129", "ppm"}, {"scans_17x13", "ppm"}};
    // Largest per-byte difference over all fixtures, printed at the end to show how far below the
    // limit of 4 the decoder stays.
    int largest = 0;
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        Result r = Decode(ImageFixture::Read(std::string(f.name) + ".jpg"));
        // Read with 4 channels so the reference gets alpha 255 and lines up byte for byte with the
        // decoder's RGBA output; a PGM's grey is copied into R, G and B.
        ImageFixture::Reference ref = ImageFixture::ReadPnm(std::string(f.name) + "." + f.reference, 4);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.picture.width, ref.width);
        ASSERT_EQ(r.picture.height, ref.height);
        EXPECT_EQ(r.picture.format, PICTURE_RGBA);
        EXPECT_EQ(r.picture.components, 4);
        const int difference = ImageFixture::MaxDifference(r.picture.pixels, ref.pixels);
        // MaxDifference gives -1 when the buffers differ in length, so this fails whenever the
        // decoded size does not match the reference.
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 4);
        largest = std::max(largest, difference);
    }
    std::printf("largest difference from djpeg: %d\n", largest);
}

// 64-bit FNV-1a: start from the offset basis, then for each byte XOR it in and multiply by the FNV
// prime, wrapping modulo 2^64.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

TEST(JpegReader, EverySamplingDecodesToTheSameBytesAsEver)
{
    // Checksums of the decoded RGBA bytes, taken from a decoder whose output
    // is known good (it agrees with djpeg above); any change of rounding,
    // upsampling or colour conversion shows here byte for byte.
    struct Fixture {
        const char* name;
        uint64_t checksum;
    } fixtures[] = {
        {"jpeg444_1x1", 0xc0bc5c5c36adae0full}, {"jpeg444_17x13", 0x44716f1dc7729a1dull},
        {"jpeg420_17x13", 0x78442c0b6d7e0d2ull}, {"jpeg420_16x8", 0xa85d9ddc8bad7655ull},
        {"jpeg422_3x5", 0x1fc26211a420f760ull}, {"jpeg411_17x13", 0x217a96593f4a0b0cull},
        {"jpeg12_17x13", 0x82493ec23a43a2beull}, {"grey_17x13", 0x9c184615016a3f83ull},
        {"restart_257x129", 0x2d1d0cb455013d04ull}, {"scans_17x13", 0x78442c0b6d7e0d2ull},
        {"jpeg444_257x129", 0xd06c88142b11c782ull}, {"jpeg422_257x129", 0x2f24971847693826ull},
        {"jpeg411_257x129", 0x6fed69d9236f98a4ull}, {"jpeg12_257x129", 0xcd95729d85d4d51full},
        {"jpeg420_257x129", 0x2d1d0cb455013d04ull}, {"jpeg31_257x129", 0x549aa7c2c1d9b58aull},
        {"jpeg42_257x129", 0x45d6716d9bb74971ull}, {"jpegcb22_257x129", 0xbcd2623f6453e805ull},
        {"grey_257x129", 0xdcbb03a3e0b8af06ull},
    };
    // Rows that share a checksum, such as jpeg420_17x13 and scans_17x13, are required to decode to
    // the same bytes.
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        Result r = Decode(ImageFixture::Read(std::string(f.name) + ".jpg"));
        ASSERT_TRUE(r.ok) << r.message;
        // Makes sure the hash covers exactly width x height RGBA pixels.
        ASSERT_EQ(r.picture.pixels.size(), size_t(r.picture.width) * r.picture.height * 4);
        EXPECT_EQ(Fnv1a(r.picture.pixels), f.checksum) << std::hex << "0x" << Fnv1a(r.picture.pixels);
    }
}

TEST(JpegReader, GreyPictureHasEqualChannelsAndOpaqueAlpha)
{
    Result r = Decode(ImageFixture::Read("grey_17x13.jpg"));
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.picture.pixels.size(), 17u * 13u * 4u);
    // Set once any pixel differs from the first, so a picture of one flat grey cannot pass the
    // equal-channel checks by itself.
    bool varied = false;
    for (size_t i = 0; i < r.picture.pixels.size(); i += 4) {
        const uint8_t* p = &r.picture.pixels[i];
        ASSERT_EQ(p[0], p[1]);
        ASSERT_EQ(p[0], p[2]);
        ASSERT_EQ(p[3], 255);
        varied |= p[0] != r.picture.pixels[0];
    }
    EXPECT_TRUE(varied);
}

TEST(JpegIdct, MatchesTheDirectFormulaAndThePlainPath)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coefficient(-300, 300);
    for (int trial = 0; trial < 200; ++trial) {
        double coefficients[64];
        float block[64];
        for (int p = 0; p < 64; ++p) {
            // Mostly small high frequencies, as in real blocks.
            coefficients[p] = (p < 10 || trial % 4 == 0) ? coefficient(random) : coefficient(random) / 20;
            // The transform takes each coefficient already multiplied by a scale for its row (p >>
            // 3, frequency v) and one for its column (p & 7, frequency u); coefficients keeps the
            // unscaled value for the direct formula. Every fourth trial uses -300..300 everywhere,
            // otherwise positions from 10 up are divided by 20 in integers, giving -15..15.
            block[p] = float(coefficients[p]) * JpegIdctScale(p >> 3) * JpegIdctScale(p & 7);
        }
        uint8_t fast[64], plain[64];
        JpegIdct(block, fast, 8);
        JpegIdctPlain(block, plain, 8);
        ASSERT_EQ(0, std::memcmp(fast, plain, 64)) << "trial " << trial;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Textbook 2-D inverse DCT: each term is weighted by 1/sqrt(2) for a zero
                // frequency, and the sum over all 64 coefficients is divided by 4 and shifted by
                // 128.
                double sum = 0;
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u)
                        sum += (u ? 1 : M_SQRT1_2) * (v ? 1 : M_SQRT1_2) * coefficients[v * 8 + u] *
                               std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
                // Clamped to 0..255 like the decoder's output; the tolerance of 1.0 allows for the
                // decoder truncating where this value is exact.
                const double sample = std::min(255.0, std::max(0.0, sum / 4 + 128));
                ASSERT_NEAR(fast[y * 8 + x], sample, 1.0) << "trial " << trial << " at " << x << "," << y;
            }
        }
    }
}

TEST(JpegIdct, VectorPathRoundsExactlyAsThePlainPath)
{
    // A path that rounds differently (a fused multiply-add, a reordered sum)
    // changes a sample only where a result lies close to a multiple of 8, so
    // this takes many blocks.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coefficient(-1024, 1023);
    std::uniform_int_distribution<int> quantiser(1, 40);
    for (int trial = 0; trial < 100000; ++trial) {
        float block[64];
        // Coefficients from position 6 on are divided by 16 in integers, then multiplied by a
        // quantiser of 1..40, so most blocks have large low and small high frequencies.
        for (int p = 0; p < 64; ++p)
            block[p] = float(coefficient(random) / (p < 6 ? 1 : 16) * quantiser(random)) * JpegIdctScale(p >> 3) *
                       JpegIdctScale(p & 7);
        uint8_t plain[64], fast[64];
        JpegIdctPlain(block, plain, 8);
        JpegIdct(block, fast, 8);
        ASSERT_EQ(0, std::memcmp(fast, plain, 64)) << "trial " << trial;
    }
}

TEST(JpegIdct, ValuesBeyondTheIntegerRangeClampLikeAnyOther)
{
    // A lying file can make transform results of 1e10 and more (16-bit
    // quantisers, large DC sums): they are still 255, or 0 when negative.
    struct Case {
        float dc, ac;
        uint8_t flat; // expected everywhere when ac is 0
    } cases[] = {{1e10f, 0, 255}, {-1e10f, 0, 0}, {3e9f, 0, 255}, {1e10f, -3e10f, 0}, {-2e9f, 5e9f, 0}};
    for (const Case& c : cases) {
        float block[64] = {};
        block[0] = c.dc;
        block[9] = c.ac;
        uint8_t plain[64], fast[64];
        JpegIdctPlain(block, plain, 8);
        JpegIdct(block, fast, 8);
        EXPECT_EQ(0, std::memcmp(fast, plain, 64)) << c.dc << " " << c.ac;
        // With a nonzero ac the output varies across the block, so only the agreement of the two
        // paths is checked and flat goes unused.
        if (c.ac == 0) {
            for (uint8_t sample : fast)
                ASSERT_EQ(sample, c.flat) << c.dc;
        }
    }
}

TEST(JpegPixels, ColourConversionPathsAgreeAndFollowTheFormula)
{
    // Y in steps of 5, Cb in steps of 3, Cr in steps of 7: 52 x 86 x 37 = 165464 pixels.
    std::vector<uint8_t> y, cb, cr;
    for (int a = 0; a < 256; a += 5)
        for (int b = 0; b < 256; b += 3)
            for (int c = 0; c < 256; c += 7) {
                y.push_back(uint8_t(a));
                cb.push_back(uint8_t(b));
                cr.push_back(uint8_t(c));
            }
    const int count = int(y.size());
    std::vector<uint8_t> fast(count * 4), plain(count * 4);
    JpegYCbCrToRgba(y.data(), cb.data(), cr.data(), count, fast.data());
    JpegYCbCrToRgbaPlain(y.data(), cb.data(), cr.data(), count, plain.data());
    ASSERT_EQ(fast, plain);
    // Every (Cb, Cr) pair with every Y: a path that rounds differently (a
    // fused multiply-add) may differ in only a few of them.
    std::vector<uint8_t> allY(256), sameCb(256), sameCr(256), fastRow(256 * 4), plainRow(256 * 4);
    for (int i = 0; i < 256; ++i)
        allY[i] = uint8_t(i);
    // One call of 256 pixels for each of the 65536 (Cb, Cr) pairs; the grid above only samples
    // them.
    for (int b = 0; b < 256; ++b) {
        for (int c = 0; c < 256; ++c) {
            std::fill(sameCb.begin(), sameCb.end(), uint8_t(b));
            std::fill(sameCr.begin(), sameCr.end(), uint8_t(c));
            JpegYCbCrToRgba(allY.data(), sameCb.data(), sameCr.data(), 256, fastRow.data());
            JpegYCbCrToRgbaPlain(allY.data(), sameCb.data(), sameCr.data(), 256, plainRow.data());
            ASSERT_EQ(fastRow, plainRow) << "Cb " << b << ", Cr " << c;
        }
    }
    // Each vector path on its own; what it leaves undone stays zero.
    auto compare = [&](int (*path)(const uint8_t*, const uint8_t*, const uint8_t*, int, uint8_t*), const char* name) {
        std::vector<uint8_t> out(count * 4, 0);
        const int done = path(y.data(), cb.data(), cr.data(), count, out.data());
        // A vector path returns how many pixels it did; it must do all but fewer than 32, and only
        // that part is compared with the plain result.
        EXPECT_GT(done, count - 32) << name;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 4 * done, plain.begin())) << name;
    };
#if defined(__SSE2__)
    compare(JpegYCbCrToRgbaSse2, "SSE2");
#endif
#if defined(MORVA_JPEG_AVX2)
    // Compiled in under MORVA_JPEG_AVX2, but run only when JpegHasAvx2 reports support on the
    // machine running the test.
    if (JpegHasAvx2())
        compare(JpegYCbCrToRgbaAvx2, "AVX2");
#endif
    // Spot check one pixel by hand: Y 100, Cb 200, Cr 50.
    uint8_t one[4];
    // Cb and Cr are centred on 128, so 200 and 50 enter the formulas as 72 and -78; R's -9.4 is
    // clamped to 0, and G and B are truncated, not rounded.
    const uint8_t y1 = 100, cb1 = 200, cr1 = 50;
    JpegYCbCrToRgba(&y1, &cb1, &cr1, 1, one);
    EXPECT_EQ(one[0], 0);   // 100 + 1.402 * -78 = -9.4
    EXPECT_EQ(one[1], 130); // 100 - 0.34414 * 72 + 0.71414 * 78 = 130.9
    EXPECT_EQ(one[2], 227); // 100 + 1.772 * 72 = 227.6
    EXPECT_EQ(one[3], 255);
}

// A hand-made 8 x 8 grey baseline file: all quantisation entries 1, a DC
// table whose only code "0" means difference 0, and an AC table with
// "0" = end of block and "10" = 15 zeros then a 1-bit value.
std::vector<uint8_t> TinyGreyJpeg(const std::vector<uint8_t>& scanData)
{
    // SOI, then a DQT segment of length 0x43 for table 0 with 8-bit entries, followed by its 64
    // entries of 1.
    std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    out.insert(out.end(), 64, 1);
    const std::vector<uint8_t> tail = {
        0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, // frame
        0xFF, 0xC4, 0x00, 0x14, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, // DC 0
        0xFF, 0xC4, 0x00, 0x15, 0x10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF1, // AC 0
        0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00}; // scan
    out.insert(out.end(), tail.begin(), tail.end());
    out.insert(out.end(), scanData.begin(), scanData.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

TEST(JpegReader, HandMadeFileDecodes)
{
    // DC "0", end of block "0", then 1-bits to the byte's end: flat grey 128.
    Result r = Decode(TinyGreyJpeg({0x3F}));
    // With every coefficient 0 the transform gives 0, and the level shift of 128 makes each R, G
    // and B 128; alpha is 255.
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.picture.pixels.size(), 8u * 8u * 4u);
    for (size_t i = 0; i < r.picture.pixels.size(); ++i)
        ASSERT_EQ(r.picture.pixels[i], (i % 4 == 3) ? 255 : 128) << i;
}

// Copies replace over the first occurrence of find, starting offset bytes into it; when find is
// absent the bytes come back unchanged.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, const std::vector<uint8_t>& find,
                             const std::vector<uint8_t>& replace, size_t offset = 0)
{
    auto at = std::search(bytes.begin(), bytes.end(), find.begin(), find.end());
    if (at != bytes.end())
        std::copy(replace.begin(), replace.end(), at + offset);
    return bytes;
}

TEST(JpegReader, RefusesWhatItCannotDecode)
{
    const std::vector<uint8_t> good = ImageFixture::Read("jpeg444_17x13.jpg");
    ASSERT_FALSE(good.empty());
    const std::vector<uint8_t> sof = {0xFF, 0xC0};
    std::vector<uint8_t> halfData(good.begin(), good.begin() + good.size() * 3 / 4);
    // Only the first 100 bytes, so a header segment's declared length runs past the end.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 100);
    // Offsets past the FF C0 marker follow the frame header: 2 the length, 4 the sample precision,
    // 5 the height, 7 the width, 9 the component count, 12 the first component's quantisation
    // table.
    std::vector<uint8_t> huge = Patched(good, sof, {0x3F, 0xFF, 0x3F, 0xFF}, 5); // 16383 x 16383
    // The file has 838 bytes, room for at most 3352 blocks of two bits each:
    // 320 x 320 needs 3 x 40 x 40 = 4800, 256 x 256 needs 3072 and is read
    // until its data runs out.
    ASSERT_EQ(good.size(), 838u);
    // 0x0140 and 0x0100 are 320 and 256 on each side: the first is refused before decoding, the
    // second passes that check and fails as truncated data.
    std::vector<uint8_t> overLimit = Patched(good, sof, {0x01, 0x40, 0x01, 0x40}, 5);
    std::vector<uint8_t> underLimit = Patched(good, sof, {0x01, 0x00, 0x01, 0x00}, 5);
    // Everything from the frame header on is dropped and EOI appended, so the file ends without
    // declaring a frame.
    std::vector<uint8_t> noScan = good;
    noScan.resize(std::search(good.begin(), good.end(), sof.begin(), sof.end()) - good.begin());
    noScan.push_back(0xFF);
    noScan.push_back(0xD9);
    // The lossless case swaps the marker itself for FF C3; offset 4 from FF C4 00 or FF DB 00 is
    // the byte holding the table number. In 5B 6F, each "10" code with its value bit moves 16
    // positions, reaching 16, 32, 48 and then 64, past the last coefficient 63; FF 00 is a stuffed
    // FF whose leading 1 bits start no DC code.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"empty", {}, "the data ends before the picture"},
        {"not a marker", {0x12, 0x34}, "a marker was expected"},
        {"progressive", ImageFixture::Read("progressive_17x13.jpg"), "only baseline Huffman-coded frames are supported"},
        {"arithmetic", ImageFixture::Read("arithmetic_17x13.jpg"), "only baseline Huffman-coded frames are supported"},
        {"lossless", Patched(good, sof, {0xFF, 0xC3}), "only baseline Huffman-coded frames are supported"},
        {"12-bit", Patched(good, sof, {12}, 4), "only 8-bit samples are supported"},
        {"4 components", Patched(good, sof, {4}, 9), "only 1 or 3 components are supported"},
        {"frame length", Patched(good, sof, {0x00, 0x12}, 2), "the frame header has the wrong length"},
        {"zero height", Patched(good, sof, {0, 0}, 5), "the picture size is not supported"},
        {"larger than the data", huge, "the picture is larger than the data could hold"},
        {"more blocks than the data could hold", overLimit, "the picture is larger than the data could hold"},
        {"fewer blocks than the data could hold", underLimit, "the data ends before the picture"},
        {"DHT table 4", Patched(good, {0xFF, 0xC4, 0x00}, {0x04}, 4), "a Huffman table number is above 3"},
        {"DQT table 5", Patched(good, {0xFF, 0xDB, 0x00}, {0x05}, 4), "a quantisation table number is above 3"},
        {"quantisation number 4 in the frame", Patched(good, sof, {4}, 12), "a quantisation table number is above 3"},
        {"header cut", headerOnly, "a segment runs past the end of the data"},
        {"scan data cut", halfData, "the data ends before the picture"},
        {"end before a scan", noScan, "the picture ends before its frame"},
        {"AC run past 63", TinyGreyJpeg({0x5B, 0x6F}), "the entropy-coded data is corrupt"},
        {"no such code", TinyGreyJpeg({0xFF, 0x00, 0xFF, 0x00}), "the entropy-coded data is corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Decode(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, Refused(c.reason));
        EXPECT_TRUE(r.picture.pixels.empty());
    }
}

} // namespace
