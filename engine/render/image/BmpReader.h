#pragma once

#include "Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes a whole BMP file held in memory: Windows (40-byte and longer) and
// OS/2 (12-byte) headers; 1, 4, 8, 24 and 32 bits uncompressed; RLE8 and RLE4.
// The picture comes out as PICTURE_RGB rows in bottom-up order (row 0 is the
// bottom row of the picture), also for top-down files (negative height).
// On failure returns false and puts the stderr line (with its newline) in
// `message`; `fileName` is only used in that message.
bool DecodeBmp(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
               std::string& message);
