/*
 * Decodes a PCX file held in memory into RGB pixels. DecodePcx checks the 128-byte header and
 * takes its colours from the 256-entry trailer for 8-bit single-plane files, else from the 16
 * header colours. It then bounds the claimed size against the data before allocating. RunDecoder
 * expands each line's run-length bytes into one buffer and carries an unfinished run into the next
 * line. Each line holds its planes one after another, bytesPerLine bytes apiece, and becomes the
 * picture row mirrored from the bottom.
 */
#include "render/image/PcxReader.h"

#include <algorithm>

namespace {

// Header fields are little-endian: bytes 0x40 0x01 give 320.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteTrailer = 769; // the 12 byte and 256 R, G, B entries
constexpr uint8_t kPaletteMarker = 12;

// Run-length decoding that carries a run over from one line to the next.
struct RunDecoder {
    // Next unread byte; it only advances, across every call.
    const uint8_t* data;
    const uint8_t* end;
    // Copies of runValue still owed from a run that the previous call did not finish.
    unsigned runLeft = 0;
    uint8_t runValue = 0;

    // Fills `out` with `count` decoded bytes; false when the data ends first.
    bool Read(uint8_t* out, size_t count)
    {
        size_t filled = 0;
        while (filled < count) {
            if (runLeft > 0) {
                size_t n = std::min<size_t>(runLeft, count - filled);
                std::fill(out + filled, out + filled + n, runValue);
                filled += n;
                runLeft -= static_cast<unsigned>(n);
                continue;
            }
            // Checked only when no run is pending, so a run that ends exactly at the data's end
            // still completes.
            if (data == end)
                return false;
            uint8_t c = *data++;
            // A byte above 191 is a count in its low six bits, 0 to 63, applied to the next byte:
            // 0xC5 then 7 gives five 7s. A count of zero yields nothing. Smaller bytes stand for
            // themselves.
            if (c > 191) {
                if (data == end)
                    return false;
                runLeft = c - 192u;
                runValue = *data++;
            } else {
                out[filled++] = c;
            }
        }
        return true;
    }
};

} // namespace

bool DecodePcx(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
               std::string& message)
{
    picture = Picture();
    const char* name = fileName.c_str();
    if (size < kHeaderSize) {
        message = FormatPictureMessage("error: pcx file \"%s\" is truncated!\n", name);
        return false;
    }
    if (data[0] != 10) {
        message = FormatPictureMessage("error: bad version number! (%i)\n", data[0]);
        return false;
    }
    const unsigned bitsPerPixel = data[3];
    // The window's corners are inclusive: xmin 0 and xmax 319 give 320. A reversed window comes
    // out below 1 and is refused below.
    const int32_t width = static_cast<int32_t>(Le16(data + 8)) - Le16(data + 4) + 1;
    const int32_t height = static_cast<int32_t>(Le16(data + 10)) - Le16(data + 6) + 1;
    const uint8_t* headerPalette = data + 16;
    const unsigned planes = data[65];
    // Bytes per line of one plane; a line holds `planes` of them.
    const size_t bytesPerLine = Le16(data + 66);

    // Only the plane layouts named here are decoded; a product of 4 from
    // 4 bits x 1 plane or 2 x 2 would be mistaken for 1 x 4 and is refused.
    const unsigned depth = bitsPerPixel * planes;
    const bool known = (bitsPerPixel == 1 && (planes == 1 || planes == 4)) ||
                       (bitsPerPixel == 8 && (planes == 1 || planes == 3));
    if (!known) {
        message = FormatPictureMessage("error: unknown %i bitcount pcx files\n", static_cast<int>(depth));
        return false;
    }

    const uint8_t* runData = data + kHeaderSize;
    const uint8_t* runEnd = data + size;
    uint8_t palette[256 * 3] = {};
    // Only the 8-bit single-plane layout gives depth 8.
    if (depth == 8) {
        if (size < kHeaderSize + kPaletteTrailer) {
            message = FormatPictureMessage("error: pcx file \"%s\" is truncated!\n", name);
            return false;
        }
        // The palette fills the file's last 769 bytes, so the run data stops before it.
        const uint8_t* trailer = data + size - kPaletteTrailer;
        if (trailer[0] != kPaletteMarker) {
            message = FormatPictureMessage("error: colormap's first byte must be 0x0c! (%#x)\n", trailer[0]);
            return false;
        }
        std::copy(trailer + 1, trailer + kPaletteTrailer, palette);
        runEnd = trailer;
    } else {
        // Sixteen colours of three bytes; the 1-bit layout uses only the first two. The 24-bit
        // layout uses no palette.
        std::copy(headerPalette, headerPalette + 48, palette);
    }

    // Checked before allocating: a line must hold the width, and one run byte
    // pair gives at most 63 decoded bytes.
    const size_t lineBytes = bytesPerLine * planes;
    // For example, 40 bytes per line give 320 pixels at 1 bit and 40 at 8 bits.
    const uint64_t pixelsPerLine = static_cast<uint64_t>(bytesPerLine) * 8 / bitsPerPixel;
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide ||
        static_cast<uint64_t>(width) > pixelsPerLine) {
        message = FormatPictureMessage("error: pcx file \"%s\" has a bad size (%i x %i, %u bytes per line)!\n",
                                       name, width, height, static_cast<unsigned>(bytesPerLine));
        return false;
    }
    // For example, 1000 bytes of run data can yield at most 63000 decoded bytes.
    if (static_cast<uint64_t>(lineBytes) * static_cast<uint64_t>(height) >
        static_cast<uint64_t>(runEnd - runData) * 63) {
        message = FormatPictureMessage("error: pcx file \"%s\" is truncated!\n", name);
        return false;
    }

    picture.width = width;
    picture.height = height;
    picture.format = PICTURE_RGB;
    picture.components = 3;
    picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    std::vector<uint8_t> line(lineBytes);
    RunDecoder runs{runData, runEnd};
    for (int32_t fileLine = 0; fileLine < height; ++fileLine) {
        // The partial picture is dropped so the caller gets none on failure.
        if (!runs.Read(line.data(), lineBytes)) {
            picture = Picture();
            message = FormatPictureMessage("error: pcx file \"%s\" is truncated!\n", name);
            return false;
        }
        uint8_t* out = &picture.pixels[static_cast<size_t>(height - 1 - fileLine) * width * 3];
        for (int32_t x = 0; x < width; ++x, out += 3) {
            // Most significant bit first: x = 10 gives byte 1, bit 5.
            const size_t byte = static_cast<size_t>(x) >> 3;
            const unsigned bit = 7 - (x & 7);
            switch (depth) {
            case 1: {
                const uint8_t* c = palette + ((line[byte] >> bit) & 1) * 3;
                std::copy(c, c + 3, out);
                break;
            }
            case 4: {
                unsigned index = 0;
                for (unsigned p = 0; p < 4; ++p)
                    index |= ((line[p * bytesPerLine + byte] >> bit) & 1u) << p;
                const uint8_t* c = palette + index * 3;
                std::copy(c, c + 3, out);
                break;
            }
            case 8: {
                const uint8_t* c = palette + line[x] * 3;
                std::copy(c, c + 3, out);
                break;
            }
            // The red, green and blue planes follow each other within the line.
            case 24:
                out[0] = line[x];
                out[1] = line[bytesPerLine + x];
                out[2] = line[2 * bytesPerLine + x];
                break;
            }
        }
    }
    return true;
}
