#pragma once

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdint>
#include <vector>

// A picture from an SDL surface as tightly packed 8-bit R, G, B (and A when
// the surface has an alpha channel), top row first, whatever layout, palette,
// depth or row padding the surface had.
struct SurfacePixels {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> pixels;
};

// Converts the surface; false (and an empty record) when SDL cannot convert it.
bool ReadSurfacePixels(SDL_Surface* surface, SurfacePixels& out);

// Reads a picture file through SDL_image; false when SDL_image cannot read it
// (SDL_GetError says why).
bool LoadSurfacePixels(const char* fileName, SurfacePixels& out);

// Uploads the picture into a new bound texture with mipmaps, repeating,
// linear filters and, with `anisotropy`, the largest anisotropy the driver
// offers. Returns the texture name.
GLuint UploadSurfacePixels(const SurfacePixels& picture, bool anisotropy);
