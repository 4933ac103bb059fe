#pragma once

#include "Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes of one compressed level of this size: 8 per 4 x 4 block for DXT1, 16
// for DXT3 and DXT5.
size_t DdsLevelSize(PictureFormat format, int32_t width, int32_t height);

// Decodes the header of a whole DDS file held in memory and keeps the data
// after it. Files whose mip-map count is 0 give one level; levels beyond the
// full chain down to 1 x 1 or beyond the end of the data are dropped. On
// failure returns false and puts the stderr line (with its newline) in
// `message`.
bool DecodeDds(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
               std::string& message);
