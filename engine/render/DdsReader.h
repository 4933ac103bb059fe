#pragma once

#include <GL/glew.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A DXT-compressed picture as stored in a DDS file: the top level's size, the
// GL compressed format and the blocks of every mip level one after the other.
struct DdsPicture {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t format = 0;     // GL_COMPRESSED_RGBA_S3TC_DXT1/3/5_EXT
    int32_t components = 0;  // 3 for DXT1, 4 for DXT3 and DXT5
    uint32_t textureName = 0;
    int32_t mipMapCount = 0; // levels wholly present in `data`, at least 1
    std::vector<uint8_t> data;
};

// Bytes of one compressed level of this size: 8 per 4 x 4 block for DXT1, 16
// for DXT3 and DXT5.
size_t DdsLevelSize(uint32_t format, int32_t width, int32_t height);

// Decodes the header of a whole DDS file held in memory and keeps the data
// after it. Files whose mip-map count is 0 give one level; levels beyond the
// full chain down to 1 x 1 or beyond the end of the data are dropped. On
// failure returns false and puts the stderr line (with its newline) in
// `message`.
bool DecodeDds(const uint8_t* data, size_t size, const std::string& fileName, DdsPicture& picture,
               std::string& message);
