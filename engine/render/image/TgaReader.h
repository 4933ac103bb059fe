#pragma once

#include "Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Largest pixel buffer the reader will allocate (a 8192 x 8192 32-bit picture).
constexpr size_t kTgaMaxPixelBytes = size_t(256) * 1024 * 1024;

// Decodes a whole TGA file held in memory: image type 2 (uncompressed) or 10
// (run-length encoded), 24 or 32 bits, colour-map fields and origin all zero.
// The identification field is skipped. Rows come in file order: the first
// stored row (the bottom row of an ordinary TGA) is row 0; nothing is flipped.
// On success fills `picture` (PICTURE_RGB with 3 components for 24 bits, PICTURE_RGBA
// with 4 for 32 bits) and returns true. On failure returns false, leaves
// `picture` empty and puts the line naming the fault (with `fileName` where the
// message carries it, and its newline) in `message`. Never reads outside
// [data, data + size).
bool DecodeTga(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
               std::string& message, size_t maxPixelBytes = kTgaMaxPixelBytes);
