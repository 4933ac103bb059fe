#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The layout of a picture's pixels. The readers know nothing of GL; the one
// upload (TextureUpload) maps these to GL's formats.
enum PictureFormat {
    PICTURE_RGB,   // 8-bit R, G, B
    PICTURE_RGBA,  // 8-bit R, G, B, A
    PICTURE_DXT1,  // S3TC blocks of 8 bytes, with one-bit alpha
    PICTURE_DXT3,  // S3TC blocks of 16 bytes, explicit alpha
    PICTURE_DXT5   // S3TC blocks of 16 bytes, interpolated alpha
};

// A decoded picture, whatever file it came from.
//
// Plain pictures (levelCount 0) hold rows packed without gaps, `components`
// bytes per pixel in `format` order: BMP, PCX and 24-bit TGA give PICTURE_RGB
// with 3 components, JPEG and 32-bit TGA PICTURE_RGBA with 4.
//
// Compressed pictures (levelCount 1 or more, DDS) hold in `pixels` the blocks
// of every mip level one after the other, top level first; `format` is one of
// the DXT formats and `components` 3 for DXT1, 4 for DXT3 and DXT5.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    PictureFormat format = PICTURE_RGB;
    int32_t components = 3;
    int32_t levelCount = 0;
    std::vector<uint8_t> pixels;

    bool IsCompressed() const { return levelCount > 0; }
};

// printf into a std::string; the readers build their messages with it so
// that a decoder hands its message back instead of printing it.
std::string FormatPictureMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Largest width or height any reader accepts; bigger claims are taken as lies.
constexpr int32_t kMaxPictureSide = 16384;
