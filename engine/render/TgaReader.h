#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A decoded true-colour TGA picture and, once uploaded, its OpenGL texture.
// Rows come in file order: the first stored row (the bottom row of an ordinary
// TGA) is row 0, so it lands at t = 0 of the texture. Nothing is flipped.
struct TgaImage {
    std::vector<uint8_t> pixels;   // width x height x (bitsPerPixel / 8) bytes, R, G, B (, A)
    unsigned bitsPerPixel = 0;     // 24 or 32
    unsigned width = 0;
    unsigned height = 0;
    unsigned format = 0;           // GL_RGB for 24 bits, GL_RGBA for 32 bits
    unsigned textureName = 0;      // 0 until uploaded
};

// Largest pixel buffer the reader will allocate (a 8192 x 8192 32-bit picture).
constexpr size_t kTgaMaxPixelBytes = size_t(256) * 1024 * 1024;

// Decodes a whole TGA file held in memory: image type 2 (uncompressed) or 10
// (run-length encoded), 24 or 32 bits, colour-map fields and origin all zero.
// The identification field is skipped. On success fills `image` (texture name
// 0) and returns true. On failure writes one line to stdout naming the fault
// (with `fileName` where the message carries it), leaves `image` empty and
// returns false. Never reads outside [data, data + size).
bool DecodeTGA(const uint8_t* data, size_t size, const char* fileName, TgaImage& image,
               size_t maxPixelBytes = kTgaMaxPixelBytes);
