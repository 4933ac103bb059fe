#pragma once

#include "TextureUpload.h"
#include "image/Picture.h"

#include <SDL/SDL.h>

// Turns an SDL surface into a picture of tightly packed 8-bit R, G, B
// (PICTURE_RGB, 3 components), or R, G, B, A (PICTURE_RGBA, 4 components) when the
// surface has an alpha channel; top row first, whatever layout, palette, depth
// or row padding the surface had. False (and an empty picture) when SDL cannot
// convert it.
bool ReadSurfacePicture(SDL_Surface* surface, Picture& out);

// Reads a picture file through SDL_image, top row first as ReadSurfacePicture
// gives it (a TGA file that stores its bottom row first is turned over, since
// SDL_image keeps the file's row order); false when SDL_image cannot read it
// (SDL_GetError says why).
bool LoadSurfacePicture(const char* fileName, Picture& out);

// How pictures read this way reach a texture: every mip level, linear
// filters, repeat, the unpack alignment left at 1, the pixel format as
// internal format.
TextureUpload SurfaceUpload(bool anisotropy);
