#pragma once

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
