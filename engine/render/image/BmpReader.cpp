/*
 * Decodes an in-memory BMP into a 3-component RGB Picture. DecodeBmp checks the headers, reads the
 * palette and checks that the pixel data is long enough before allocating. It then hands a
 * PixelSink to DecodeUncompressed or DecodeRle, which walk the file rows in order. The sink flips
 * rows to bottom-up order, maps palette indices and drops writes outside the picture. The pixels
 * are zero-filled first, so any pixel the RLE data skips stays black.
 */
#include "render/image/BmpReader.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Little-endian reads; the caller must already have checked that 2 or 4 bytes are there.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Size of the file header; the pixel data offset is read at byte 10 and the info header, which
// starts with its own size, at byte 14.
constexpr size_t kFileHeaderSize = 14;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Writes decoded pixels into the picture, turning the file's row order into
// bottom-up order and dropping anything outside the picture.
struct PixelSink {
    Picture& picture;
    bool topDown;
    const Rgb* palette; // 256 entries, unused ones black

    // A bottom-up 4-row picture puts file row 0 at row 0, while a top-down one puts it at row 3,
    // the top.
    void Put(int32_t x, int32_t fileRow, Rgb c) const
    {
        if (x < 0 || x >= picture.width || fileRow < 0 || fileRow >= picture.height)
            return;
        int32_t row = topDown ? picture.height - 1 - fileRow : fileRow;
        // The bounds check above keeps this index within the width x height x 3 bytes that
        // DecodeBmp allocates.
        uint8_t* p = &picture.pixels[(static_cast<size_t>(row) * picture.width + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    // Masking to 255 keeps any index inside the 256-entry palette.
    void PutIndex(int32_t x, int32_t fileRow, unsigned index) const { Put(x, fileRow, palette[index & 255]); }
};

void DecodeUncompressed(const uint8_t* rows, size_t rowBytes, int bits, const PixelSink& sink)
{
    const int32_t width = sink.picture.width;
    for (int32_t y = 0; y < sink.picture.height; ++y) {
        // rowBytes includes the padding to 4 bytes, so each row starts at a multiple of it.
        const uint8_t* row = rows + rowBytes * static_cast<size_t>(y);
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                // The most significant bit is the leftmost pixel: x = 10 reads byte 1, bit 5.
                sink.PutIndex(x, y, (row[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // The high nibble holds the even pixel and the low nibble the odd one.
                sink.PutIndex(x, y, (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4));
                break;
            case 8:
                sink.PutIndex(x, y, row[x]);
                break;
            case 24: {
                const uint8_t* p = row + static_cast<size_t>(x) * 3;
                // Stored as B, G, R; 32-bit pixels also skip their fourth byte.
                sink.Put(x, y, Rgb{p[2], p[1], p[0]});
                break;
            }
            case 32: {
                const uint8_t* p = row + static_cast<size_t>(x) * 4;
                sink.Put(x, y, Rgb{p[2], p[1], p[0]});
                break;
            }
            }
        }
    }
}

// RLE8 (bits 8) and RLE4 (bits 4). Runs never wrap to the next row: pixels
// past the row's end are dropped. Escape codes after a zero count: 0 end of
// line, 1 end of bitmap, 2 move by (dx, dy), n >= 3 a literal run of n pixels
// padded to a 16-bit boundary. Returns false when the data ends before the
// bitmap does.
bool DecodeRle(const uint8_t* data, size_t size, int bits, const PixelSink& sink)
{
    const int32_t width = sink.picture.width;
    const int32_t height = sink.picture.height;
    size_t pos = 0;
    int32_t x = 0, y = 0;
    while (y < height) {
        if (size - pos < 2)
            return y == height - 1 && x >= width;
        unsigned count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < width; ++i, ++x)
                sink.PutIndex(x, y, bits == 8 ? value : ((i & 1) ? (value & 15) : (value >> 4)));
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            // End of bitmap: rows not yet reached keep the zero fill.
            return true;
        } else if (value == 2) {
            if (size - pos < 2)
                return false;
            // Kept within one row past the picture so the counters cannot overflow.
            x = std::min(x + data[pos], width);
            y = std::min(y + data[pos + 1], height);
            pos += 2;
        } else {
            // RLE4 literals pack two pixels per byte, so 5 pixels take 3 bytes.
            size_t bytes = bits == 8 ? value : (value + 1) / 2;
            if (size - pos < bytes)
                return false;
            for (unsigned i = 0; i < value && x < width; ++i, ++x) {
                unsigned index = bits == 8 ? data[pos + i] : ((i & 1) ? (data[pos + i / 2] & 15) : (data[pos + i / 2] >> 4));
                sink.PutIndex(x, y, index);
            }
            pos += bytes;
            // Pads to an even offset: a literal of 3 RLE8 bytes after a code read at 0 moves pos
            // from 2 to 5, then to 6.
            pos += pos & 1;
            // The pad byte may be missing at the very end of the data; clamping keeps size - pos
            // from wrapping.
            if (pos > size)
                pos = size;
        }
    }
    return true;
}

} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
               std::string& message)
{
    picture = Picture();
    const char* name = fileName.c_str();
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        message = FormatPictureMessage("%s is not a valid BMP file!\n", name);
        return false;
    }
    if (size < kFileHeaderSize + 4) {
        message = FormatPictureMessage("error: \"%s\" ends inside its header!\n", name);
        return false;
    }
    const uint32_t pixelOffset = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    // The header size tells the OS/2 12-byte header (16-bit sizes, 3-byte
    // palette entries) from the Windows ones (40 bytes or more).
    const bool os2 = headerSize == 12;
    // Header sizes 13 to 39 fit neither layout.
    if (!os2 && headerSize < 40) {
        message = FormatPictureMessage("error: \"%s\" has an unknown header size (%u)!\n", name, headerSize);
        return false;
    }
    if (size < kFileHeaderSize + headerSize) {
        message = FormatPictureMessage("error: \"%s\" ends inside its header!\n", name);
        return false;
    }
    const uint8_t* h = data + kFileHeaderSize;
    int64_t width, height;
    unsigned bits;
    uint32_t compression = 0, colorsUsed = 0;
    if (os2) {
        width = Le16(h + 4);
        height = Le16(h + 6);
        bits = Le16(h + 10);
    } else {
        // Windows sizes are signed; a negative height marks a top-down file.
        width = static_cast<int32_t>(Le32(h + 4));
        height = static_cast<int32_t>(Le32(h + 8));
        bits = Le16(h + 14);
        compression = Le32(h + 16);
        colorsUsed = Le32(h + 32);
    }
    // Compression 0 is uncompressed, 1 is RLE8 and 2 is RLE4, each allowed only with its own bit
    // depth. OS/2 headers leave compression at 0.
    const bool supported = (compression == 0 && (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32)) ||
                           (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (!supported) {
        message = FormatPictureMessage("unsupported bitmap type or bad filecompression type (%i)\n",
                                       static_cast<int>(compression));
        return false;
    }
    const bool topDown = height < 0;
    const int64_t rows = std::llabs(height);
    // Width and rows are checked while still 64-bit, before they are narrowed to the int32_t
    // picture sides.
    if (width < 1 || rows < 1 || width > kMaxPictureSide || rows > kMaxPictureSide) {
        message = FormatPictureMessage("error: \"%s\" has a bad size (%lld x %lld)!\n", name,
                                       static_cast<long long>(width), static_cast<long long>(height));
        return false;
    }

    Rgb palette[256];
    if (bits <= 8) {
        // Bit depths 1, 4 and 8 give 2, 16 and 256 entries. A smaller nonzero colorsUsed shortens
        // the table; a larger one is ignored.
        uint32_t entries = 1u << bits;
        if (colorsUsed != 0 && colorsUsed < entries)
            entries = colorsUsed;
        const size_t entrySize = os2 ? 3 : 4;
        const size_t paletteStart = kFileHeaderSize + headerSize;
        // paletteStart cannot exceed size, because the header size check above already needs that
        // many bytes.
        if (size - paletteStart < entries * entrySize) {
            message = FormatPictureMessage("error: \"%s\" ends inside its header!\n", name);
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = data + paletteStart + i * entrySize;
            // Entries are B, G, R, with a fourth byte in Windows files.
            palette[i] = Rgb{e[2], e[1], e[0]};
        }
    }

    if (pixelOffset >= size) {
        message = FormatPictureMessage("error: \"%s\" ends inside its pixel data!\n", name);
        return false;
    }
    const uint8_t* pixelData = data + pixelOffset;
    const size_t pixelBytes = size - pixelOffset;
    const uint64_t pixelCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(rows);
    // Rows are padded to 4 bytes: width 5 at 24 bits is 120 bits, giving (120 + 31) / 32 * 4 = 16
    // bytes.
    const size_t rowBytes = static_cast<size_t>((static_cast<uint64_t>(width) * bits + 31) / 32 * 4);
    // Checked before allocating: uncompressed rows must all be there; a run of
    // RLE data gives at most 255 pixels for 2 bytes, and although end-of-line
    // and move codes can skip further, a file claiming more than 1024 pixels
    // for every byte it holds is taken as lying.
    const bool tooShort = compression == 0 ? pixelBytes / rowBytes < static_cast<uint64_t>(rows)
                                           : pixelCount > (static_cast<uint64_t>(pixelBytes) + 64) * 1024;
    // With 100 bytes of RLE data, up to (100 + 64) * 1024 = 167936 pixels pass.
    if (tooShort) {
        message = FormatPictureMessage("error: \"%s\" ends inside its pixel data!\n", name);
        return false;
    }

    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(rows);
    picture.format = PICTURE_RGB;
    picture.components = 3;
    // Zero fill: pixels that RLE data skips or never reaches come out black.
    picture.pixels.assign(static_cast<size_t>(pixelCount) * 3, 0);
    PixelSink sink{picture, topDown, palette};
    if (compression == 0) {
        DecodeUncompressed(pixelData, rowBytes, static_cast<int>(bits), sink);
    } else if (!DecodeRle(pixelData, pixelBytes, static_cast<int>(bits), sink)) {
        // A partly decoded picture is dropped so that every failure leaves it empty.
        picture = Picture();
        message = FormatPictureMessage("error: \"%s\" ends inside its pixel data!\n", name);
        return false;
    }
    return true;
}
