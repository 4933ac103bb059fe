/*
 * Turns SDL surfaces into packed 8-bit RGB or RGBA pixel arrays and uploads them as mipmapped
 * textures. ReadSurfacePixels has SDL convert any surface to a pixel format it builds itself, then
 * copies the rows out. LoadSurfacePixels feeds it a surface from SDL_image and frees that surface
 * afterwards. UploadSurfacePixels turns the result into a new bound texture.
 */
#include "render/SurfacePixels.h"

#include "render/TextureFiltering.h"

#include <GL/glu.h>
#include <SDL/SDL_image.h>
#include <cstring>

bool ReadSurfacePixels(SDL_Surface* surface, SurfacePixels& out)
{
    out = SurfacePixels();
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return false;
    // Any alpha mask in the source selects four bytes per pixel. A palette or colour-key surface
    // without a mask comes out as three.
    bool hasAlpha = surface->format->Amask != 0;
    int bytesPerPixel = hasAlpha ? 4 : 3;

    // A surface format whose bytes in memory are R, G, B (, A).
    SDL_PixelFormat format = {};
    format.BitsPerPixel = static_cast<Uint8>(bytesPerPixel * 8);
    format.BytesPerPixel = static_cast<Uint8>(bytesPerPixel);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    // A little-endian machine stores the 32-bit value 0xAABBGGRR as bytes RR GG BB AA, so these
    // masks put the bytes in R, G, B, A order.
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
    SDL_Surface* converted = SDL_ConvertSurface(surface, &format, SDL_SWSURFACE);
    if (!converted)
        return false;

    out.width = converted->w;
    out.height = converted->h;
    out.hasAlpha = hasAlpha;
    size_t rowBytes = static_cast<size_t>(converted->w) * bytesPerPixel;
    out.pixels.resize(rowBytes * converted->h);
    SDL_LockSurface(converted);
    const uint8_t* source = static_cast<const uint8_t*>(converted->pixels);
    // Copied row by row because the converted surface's pitch can exceed the width times the bytes
    // per pixel: a 5-pixel RGB row is 15 bytes but may sit in a 16-byte pitch.
    for (int row = 0; row < converted->h; ++row)
        std::memcpy(&out.pixels[row * rowBytes], source + static_cast<size_t>(row) * converted->pitch, rowBytes);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool LoadSurfacePixels(const char* fileName, SurfacePixels& out)
{
    out = SurfacePixels();
    SDL_Surface* surface = fileName ? IMG_Load(fileName) : nullptr;
    if (!surface)
        return false;
    bool converted = ReadSurfacePixels(surface, out);
    SDL_FreeSurface(surface);
    return converted;
}

GLuint UploadSurfacePixels(const SurfacePixels& picture, bool anisotropy)
{
    // Rows are packed without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (anisotropy)
        SetMaximumAnisotropy();
    GLenum format = picture.hasAlpha ? GL_RGBA : GL_RGB;
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), picture.width, picture.height, format,
                      GL_UNSIGNED_BYTE, picture.pixels.data());
    return name;
}
