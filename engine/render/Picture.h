#pragma once

#include <GL/glew.h>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture ready for glTexImage2D / gluBuild2DMipmaps: rows packed
// without gaps, `components` bytes per pixel in `format` order. BMP and PCX
// give GL_RGB with 3 components, JPEG GL_RGBA with 4.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t format = GL_RGB;
    int32_t components = 3;
    uint32_t textureName = 0;
    std::vector<uint8_t> pixels;
};

// printf into a std::string; the readers build their stderr messages with it
// so that a decoder can hand its message back instead of printing it.
std::string FormatPictureMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Largest width or height any reader accepts; bigger claims are taken as lies.
constexpr int32_t kMaxPictureSide = 16384;
