/*
 * Loads an image file with SDL_image and converts each pixel, whatever the surface's format, to
 * RGBA in rows from the top; the picture is reset first, so a failed load leaves it empty.
 */
#include "PictureFile.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <cstring>

bool ReadPictureFile(const std::string& path, PictureFile& picture)
{
    picture = PictureFile();
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface)
        return false;
    SDL_LockSurface(surface);
    picture.width = surface->w;
    picture.height = surface->h;
    picture.pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
            Uint32 value = 0;
            // Only BytesPerPixel bytes are copied into the zeroed word, which SDL_GetRGBA then
            // decodes with the surface's format.
            std::memcpy(&value, p, bytes);
            GlWindow::Rgba rgba{0, 0, 0, 255};
            SDL_GetRGBA(value, surface->format, &rgba.r, &rgba.g, &rgba.b, &rgba.a);
            picture.pixels.push_back(rgba);
        }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}
