/*
 * Reads the DDS header and keeps the compressed DXT levels that follow it as they are, for a later
 * glCompressedTexImage2D upload. DecodeDds checks the magic and the 124-byte description and takes
 * the size, level count and four-character code from it. It then walks the levels with
 * DdsLevelSize to count only those wholly present.
 */
#include "render/image/DdsReader.h"

#include "render/image/Picture.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr size_t kMagicSize = 4;
constexpr size_t kDescriptionSize = 124;

// Packs a four-character code the way the file stores it, so it compares directly with the value
// read at offset 80.
uint32_t FourCc(const char* code) { return Le32(reinterpret_cast<const uint8_t*>(code)); }

} // namespace

size_t DdsLevelSize(PictureFormat format, int32_t width, int32_t height)
{
    const size_t blockSize = format == PICTURE_DXT1 ? 8 : 16;
    // Sides round up to whole 4 x 4 blocks: a 5 x 3 DXT5 level is 2 x 1 blocks, 32 bytes, and even
    // 1 x 1 takes one block.
    return static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4) * blockSize;
}

bool DecodeDds(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
               std::string& message)
{
    picture = Picture();
    const char* name = fileName.c_str();
    if (size < kMagicSize || std::memcmp(data, "DDS ", kMagicSize) != 0) {
        message = FormatPictureMessage("the file \"%s\" doesn't appear to bea valid .dds file!\n", name);
        return false;
    }
    if (size < kMagicSize + kDescriptionSize) {
        message = FormatPictureMessage("error: dds file \"%s\" is truncated!\n", name);
        return false;
    }
    const uint8_t* description = data + kMagicSize;
    // Offsets count from the start of the description, after the 4-byte magic; height comes before
    // width.
    const uint32_t height = Le32(description + 8);
    const uint32_t width = Le32(description + 12);
    const uint32_t mipMapCount = Le32(description + 24);
    const uint32_t fourCc = Le32(description + 80);

    if (fourCc == FourCc("DXT1")) {
        picture.format = PICTURE_DXT1;
        picture.components = 3;
    } else if (fourCc == FourCc("DXT3")) {
        picture.format = PICTURE_DXT3;
        picture.components = 4;
    } else if (fourCc == FourCc("DXT5")) {
        picture.format = PICTURE_DXT5;
        picture.components = 4;
    } else {
        message = FormatPictureMessage(
            "the file \"%s\" doesn't appear to becompressed using DXT1, DXT3, or DXT5! [%i]\n", name,
            static_cast<int>(fourCc));
        // The format was already set above, so the picture is reset to leave it empty on failure.
        picture = Picture();
        return false;
    }
    if (width < 1 || height < 1 || width > static_cast<uint32_t>(kMaxPictureSide) ||
        height > static_cast<uint32_t>(kMaxPictureSide)) {
        message = FormatPictureMessage("error: dds file \"%s\" has a bad size (%u x %u)!\n", name, width, height);
        picture = Picture();
        return false;
    }
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);

    // Count the levels that are really there: at most the chain down to 1 x 1,
    // each wholly inside the data.
    const size_t available = size - kMagicSize - kDescriptionSize;
    uint32_t chain = 1;
    // Full chain length: 256 x 64 halves 256 eight times, giving 9 levels.
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++chain;
    // A count of 0 means one level, and any count above the chain is cut to it.
    const uint32_t claimed = std::min(std::max(mipMapCount, 1u), chain);
    int32_t w = picture.width, h = picture.height;
    size_t used = 0;
    int32_t levels = 0;
    for (uint32_t level = 0; level < claimed; ++level) {
        size_t levelSize = DdsLevelSize(picture.format, w, h);
        // used never exceeds available, so this subtraction cannot wrap; the first level that does
        // not fit ends the count.
        if (available - used < levelSize)
            break;
        used += levelSize;
        ++levels;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    if (levels == 0) {
        message = FormatPictureMessage("error: dds file \"%s\" is truncated!\n", name);
        picture = Picture();
        return false;
    }
    picture.levelCount = levels;
    // All bytes after the header are kept, including any past the last counted level;
    // UploadCompressedLevels walks them by offset.
    picture.pixels.assign(data + kMagicSize + kDescriptionSize, data + size);
    return true;
}
