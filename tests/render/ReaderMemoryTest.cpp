// The readers check a claimed size against the data before they allocate:
// a few bytes that claim 4096 x 4096 run-length coded pixels are refused
// without a picture-sized buffer ever being asked for. The refusal message
// alone cannot show this, since the decoding would fail on the missing data
// afterwards with the same message.
#include "ImageFixture.h"
#include "render/image/BmpReader.h"
#include "render/image/PcxReader.h"
#include "render/image/TgaReader.h"

// Counts the allocations of this test program; included in this file only.
#include "HeapWatch.h"

#include <gtest/gtest.h>

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, unsigned value)
{
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

// RLE8, one palette entry, then only an end-of-line code.
std::vector<uint8_t> LyingBmp(unsigned side)
{
    std::vector<uint8_t> out(58, 0);
    out[0] = 'B';
    out[1] = 'M';
    out[10] = 58; // pixel data offset
    out[14] = 40; // header size
    Put16(out, 18, side);
    Put16(out, 22, side);
    out[26] = 1;  // planes
    out[28] = 8;  // bits
    out[30] = 1;  // RLE8
    out[46] = 1;  // colours used
    out.insert(out.end(), {0, 0});
    return out;
}

// 8 bits in one plane, one run of 63 bytes, then the palette.
std::vector<uint8_t> LyingPcx(unsigned side)
{
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    Put16(out, 8, side - 1);
    Put16(out, 10, side - 1);
    out[65] = 1;
    Put16(out, 66, side);
    out.insert(out.end(), {255, 7});
    out.push_back(12);
    out.resize(out.size() + 768, 0);
    return out;
}

// RLE, 32 bits, one run packet of 128 pixels.
std::vector<uint8_t> LyingTga(unsigned side)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 10;
    Put16(out, 12, side);
    Put16(out, 14, side);
    out[16] = 32;
    out.insert(out.end(), {255, 1, 2, 3, 4});
    return out;
}

bool DecodeTgaFile(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
                   std::string& message)
{
    return DecodeTga(data, size, fileName, picture, message);
}

} // namespace

TEST(PictureReaders, ALyingSizeIsRefusedBeforeAnythingOfItsSizeIsAllocated)
{
    typedef bool (*Decoder)(const uint8_t*, size_t, const std::string&, Picture&, std::string&);
    struct Case {
        const char* what;
        Decoder decode;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"BMP", DecodeBmp, LyingBmp(4096)},
        {"PCX", DecodePcx, LyingPcx(4096)},
        {"TGA", DecodeTgaFile, LyingTga(4096)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeapWatch::largest = 0;
        HeapWatch::counting = true;
        ImageFixture::DecodeResult r = ImageFixture::DecodeWith(c.decode, c.bytes, "pic");
        HeapWatch::counting = false;
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.picture.pixels.empty());
        EXPECT_LT(HeapWatch::largest.load(), 64u * 1024u) << r.message;
    }
}
