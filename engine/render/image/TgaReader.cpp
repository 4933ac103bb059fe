#include "render/image/TgaReader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kHeaderSize = 18;

// Bytes 1 to 11 of the header: colour-map type, image type, the five bytes
// that describe a colour map, and the origin. Only these two exact sequences
// are read.
constexpr uint8_t kUncompressedHeader[11] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kCompressedHeader[11] = {0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The reader's messages are the text, the file name where it is named, and
// the end of line.
bool Fail(Picture& picture, std::string& message, const char* text, const std::string& fileName = std::string())
{
    message = text + fileName + "\n";
    picture = Picture();
    return false;
}

// Stores one pixel given in file order (B, G, R (, A)) as R, G, B (, A).
template <int BYTES>
inline void StorePixel(uint8_t* out, const uint8_t* in)
{
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    if (BYTES == 4)
        out[3] = in[3];
}

template <int BYTES>
void ConvertPixels(uint8_t* __restrict out, const uint8_t* __restrict in, size_t count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (BYTES == 4) {
        // Whole words: B, G, R, A in memory is 0xAARRGGBB; swap the low and
        // third bytes. Blocks of four words let the compiler use vector
        // registers.
        auto swap = [](uint32_t word) {
            return (word & 0xff00ff00u) | ((word >> 16) & 0xffu) | ((word & 0xffu) << 16);
        };
        size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            uint32_t block[4];
            std::memcpy(block, in + i * 4, 16);
            for (uint32_t& word : block)
                word = swap(word);
            std::memcpy(out + i * 4, block, 16);
        }
        for (; i < count; ++i) {
            uint32_t word;
            std::memcpy(&word, in + i * 4, 4);
            word = swap(word);
            std::memcpy(out + i * 4, &word, 4);
        }
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i, out += BYTES, in += BYTES)
        StorePixel<BYTES>(out, in);
}

template <int BYTES>
void FillPixels(uint8_t* out, const uint8_t* in, size_t count)
{
    uint8_t pixel[BYTES];
    StorePixel<BYTES>(pixel, in);
    if (BYTES == 4) {
        // Four pixels per store where the run allows.
        uint8_t block[16];
        for (int i = 0; i < 16; i += 4)
            std::memcpy(block + i, pixel, 4);
        size_t i = 0;
        for (; i + 4 <= count; i += 4, out += 16)
            std::memcpy(out, block, 16);
        for (; i < count; ++i, out += 4)
            std::memcpy(out, pixel, 4);
    } else {
        for (size_t i = 0; i < count; ++i, out += BYTES)
            std::memcpy(out, pixel, BYTES);
    }
}

enum RleResult { RLE_OK, RLE_NO_HEADER, RLE_NO_RUN_PIXEL, RLE_NO_RAW_PIXEL, RLE_TOO_MANY };

// Decodes packets from [in, end) until `total` pixels are stored in `out`,
// which holds `capacity` pixels. A packet that reaches past `total` stores what
// fits and stops; `capacity` may be smaller than `total` only when the input is
// too short to reach it, so the input runs out before the buffer does.
template <int BYTES>
RleResult DecodeRle(const uint8_t* in, const uint8_t* end, uint8_t* out, size_t total, size_t capacity)
{
    size_t stored = 0;
    while (stored < total) {
        if (in == end)
            return RLE_NO_HEADER;
        unsigned packet = *in++;
        size_t count = (packet & 0x7f) + 1;
        size_t room = total - stored;
        if (packet >= 128) {
            if (size_t(end - in) < BYTES)
                return RLE_NO_RUN_PIXEL;
            size_t copies = std::min(count, room);
            if (stored + copies > capacity)
                return RLE_NO_HEADER;   // unreachable by the capacity contract; kept as a guard
            FillPixels<BYTES>(out + stored * BYTES, in, copies);
            in += BYTES;
            stored += copies;
            if (copies < count)
                return RLE_TOO_MANY;
        } else {
            // Raw pixels are read one by one: the first pixel that is missing
            // or has no room ends the packet, whichever comes first.
            size_t available = size_t(end - in) / BYTES;
            size_t done = std::min({count, available, room});
            if (stored + done > capacity)
                return RLE_NO_HEADER;   // unreachable by the capacity contract; kept as a guard
            ConvertPixels<BYTES>(out + stored * BYTES, in, done);
            in += done * BYTES;
            stored += done;
            if (done < count)
                return done == available ? RLE_NO_RAW_PIXEL : RLE_TOO_MANY;
        }
    }
    return RLE_OK;
}

} // namespace

bool DecodeTga(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture, std::string& message,
               size_t maxPixelBytes)
{
    picture = Picture();
    if (size < 1)
        return Fail(picture, message, "Failed to read TGAcomment!");
    size_t idLength = data[0];
    if (size < 12)
        return Fail(picture, message, "Could not read file header: ", fileName);
    bool compressed = std::memcmp(data + 1, kCompressedHeader, 11) == 0;
    if (!compressed && std::memcmp(data + 1, kUncompressedHeader, 11) != 0)
        return Fail(picture, message, "TGA file be type 2 or type 10, Invalid Image: ", fileName);
    if (size < kHeaderSize)
        return Fail(picture, message, "Could not read info header: ", fileName);
    unsigned width = data[12] | (data[13] << 8);
    unsigned height = data[14] | (data[15] << 8);
    unsigned bitsPerPixel = data[16];
    if (width == 0 || height == 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return Fail(picture, message, "Invalid texture information: ", fileName);

    const size_t bytesPerPixel = bitsPerPixel / 8;
    const size_t pixelCount = size_t(width) * height;
    const size_t pixelBytes = pixelCount * bytesPerPixel;
    if (pixelBytes > maxPixelBytes)
        return Fail(picture, message, "Could not allocate memory for image: ");

    // The identification field follows the header; a file too short to hold it
    // simply has no pixel data left.
    const uint8_t* in = data + std::min(size, kHeaderSize + idLength);
    const uint8_t* end = data + size;
    size_t available = size_t(end - in);

    Picture result;
    result.width = static_cast<int32_t>(width);
    result.height = static_cast<int32_t>(height);
    result.format = bitsPerPixel == 24 ? PICTURE_RGB : PICTURE_RGBA;
    result.components = static_cast<int32_t>(bytesPerPixel);

    if (!compressed) {
        // Checked before allocating, so a lying size costs no memory.
        if (available < pixelBytes)
            return Fail(picture, message, "Could not read image data: ");
        try {
            result.pixels.resize(pixelBytes);
        } catch (const std::bad_alloc&) {
            return Fail(picture, message, "Could not allocate memory for image: ");
        }
        if (bytesPerPixel == 3)
            ConvertPixels<3>(result.pixels.data(), in, pixelCount);
        else
            ConvertPixels<4>(result.pixels.data(), in, pixelCount);
    } else {
        // Each packet of 1 + bytesPerPixel input bytes yields at most 128
        // pixels, so a short file cannot fill more than this; a header that
        // claims more fails on missing data before the buffer would be full.
        size_t reachable = available / (1 + bytesPerPixel) * 128;
        size_t capacity = std::min(pixelCount, reachable);
        try {
            result.pixels.resize(capacity * bytesPerPixel);
        } catch (const std::bad_alloc&) {
            return Fail(picture, message, "Could not allocate memory for image: ");
        }
        RleResult status = bytesPerPixel == 3
            ? DecodeRle<3>(in, end, result.pixels.data(), pixelCount, capacity)
            : DecodeRle<4>(in, end, result.pixels.data(), pixelCount, capacity);
        switch (status) {
        case RLE_OK:
            break;
        case RLE_NO_HEADER:
            return Fail(picture, message, "Could not read RLE header: ");
        case RLE_NO_RUN_PIXEL:
            return Fail(picture, message, "Could not read from file: ");
        case RLE_NO_RAW_PIXEL:
            return Fail(picture, message, "Could not read image data: ");
        case RLE_TOO_MANY:
            return Fail(picture, message, "Too many pixels read: ", fileName);
        }
    }
    picture = std::move(result);
    return true;
}
