#pragma once

#include "Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes a whole baseline JPEG file held in memory: Huffman-coded, 8-bit
// samples, 1 (grey) or 3 (YCbCr) components with any sampling factors,
// restart markers at any interval, components in one scan or in separate
// scans. Progressive, arithmetic-coded, 12-bit and lossless files are refused.
// The picture comes out as PICTURE_RGBA rows, top row first, alpha 255; a grey
// picture has R = G = B. On failure returns false and puts the stderr line
// (with its newline) in `message`.
bool DecodeJpeg(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
                std::string& message);
