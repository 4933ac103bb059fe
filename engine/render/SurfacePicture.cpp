#include "render/SurfacePicture.h"

#include <SDL/SDL_image.h>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceFreer>;

// Whether SDL_image reads `fileName` as a TGA picture that stores its bottom
// row first. SDL_image takes a file for TGA by its ending alone (the format
// has no signature) and hands the rows over in the order the file stores
// them, whichever corner the header names as the origin; bit 5 of the
// header's descriptor byte (offset 17) set means the top row comes first.
bool IsBottomUpTga(const char* fileName)
{
    const char* dot = std::strrchr(fileName, '.');
    if (!dot || std::strlen(dot) != 4)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(dot[1 + i])) != "tga"[i])
            return false;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return false;
    unsigned char header[18];
    const bool whole = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return whole && (header[17] & 0x20) == 0;
}

void TurnRowsOver(Picture& picture)
{
    const size_t rowBytes = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.components);
    for (int32_t top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                         picture.pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                         picture.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
}

} // namespace

bool ReadSurfacePicture(SDL_Surface* surface, Picture& out)
{
    out = Picture();
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return false;
    bool hasAlpha = surface->format->Amask != 0;
    int bytesPerPixel = hasAlpha ? 4 : 3;

    // A surface format whose bytes in memory are R, G, B (, A).
    SDL_PixelFormat format = {};
    format.BitsPerPixel = static_cast<Uint8>(bytesPerPixel * 8);
    format.BytesPerPixel = static_cast<Uint8>(bytesPerPixel);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    format.Rmask = 0x000000ff;
    format.Gmask = 0x0000ff00;
    format.Bmask = 0x00ff0000;
    format.Amask = hasAlpha ? 0xff000000 : 0;
    format.Rshift = 0;
    format.Gshift = 8;
    format.Bshift = 16;
    format.Ashift = 24;
#else
    format.Rmask = hasAlpha ? 0xff000000 : 0x00ff0000;
    format.Gmask = hasAlpha ? 0x00ff0000 : 0x0000ff00;
    format.Bmask = hasAlpha ? 0x0000ff00 : 0x000000ff;
    format.Amask = hasAlpha ? 0x000000ff : 0;
    format.Rshift = hasAlpha ? 24 : 16;
    format.Gshift = hasAlpha ? 16 : 8;
    format.Bshift = hasAlpha ? 8 : 0;
    format.Ashift = 0;
#endif
    format.alpha = 255;

    // SDL_ConvertSurface copies the source alpha rather than blending it.
    SurfaceHandle converted(SDL_ConvertSurface(surface, &format, SDL_SWSURFACE));
    if (!converted)
        return false;

    out.width = converted->w;
    out.height = converted->h;
    out.format = hasAlpha ? PICTURE_RGBA : PICTURE_RGB;
    out.components = bytesPerPixel;
    size_t rowBytes = static_cast<size_t>(converted->w) * bytesPerPixel;
    out.pixels.resize(rowBytes * converted->h);
    SDL_LockSurface(converted.get());
    const uint8_t* source = static_cast<const uint8_t*>(converted->pixels);
    for (int row = 0; row < converted->h; ++row)
        std::memcpy(&out.pixels[row * rowBytes], source + static_cast<size_t>(row) * converted->pitch, rowBytes);
    SDL_UnlockSurface(converted.get());
    return true;
}

bool LoadSurfacePicture(const char* fileName, Picture& out)
{
    out = Picture();
    SurfaceHandle surface(fileName ? IMG_Load(fileName) : nullptr);
    if (!surface || !ReadSurfacePicture(surface.get(), out))
        return false;
    if (IsBottomUpTga(fileName))
        TurnRowsOver(out);
    return true;
}

TextureUpload SurfaceUpload(bool anisotropy)
{
    TextureUpload options;
    options.mipMaps = MIPMAPS_ALL;
    options.repeat = true;
    options.anisotropy = anisotropy;
    options.unpackAlignment = 1;
    options.formatAsInternalFormat = true;
    return options;
}
