#include "util/Utils.h"

#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "render/ImageLoaders.h"
#include "render/ImageReaderChoice.h"
#include "render/SurfacePixels.h"

#include <GL/glu.h>
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <cstdio>
#include <iostream>

namespace {
// Shared by every Utils of the process, in seconds since SDL started.
float lastTime = 0.0f;
float framesCounted = 0.0f;
float lastRateTime = 0.0f;
} // namespace

void Utils::UpdateFps()
{
    double now = SDL_GetTicks() * 0.001;
    frameTime = now - lastTime;
    lastTime = static_cast<float>(now);
    framesCounted += 1.0f;

    if (now - lastRateTime > 1.0) {
        lastRateTime = static_cast<float>(now);
        fps = static_cast<int>(framesCounted);
        std::snprintf(fpsText, sizeof fpsText, " Current FPS: %d", fps);
        // Set directly so the graphics core's stored caption keeps no suffix.
        std::string caption = Managers::graphicsCore ? Managers::graphicsCore->GetCaption() : std::string();
        caption += fpsText;
        SDL_WM_SetCaption(caption.c_str(), nullptr);
        framesCounted = 0.0f;
    }
}

// Pictures without a reader of the engine's own go through SDL_image.
static GLuint LoadWithSdlImage(const char* fileName, bool anisotropy)
{
    SDL_Surface* surface = IMG_Load(fileName);
    if (!surface) {
        std::cerr << "\nFailed to load the image: " << fileName << std::endl;
        return 0;
    }
    SurfacePixels picture;
    bool converted = ReadSurfacePixels(surface, picture);
    SDL_FreeSurface(surface);
    if (!converted) {
        std::cerr << "\nFailed to load the image: " << fileName << std::endl;
        return 0;
    }

    GLfloat maxAnisotropy = 1.0f;
    if (anisotropy)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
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
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    GLenum format = picture.hasAlpha ? GL_RGBA : GL_RGB;
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), picture.width, picture.height, format,
                      GL_UNSIGNED_BYTE, picture.pixels.data());
    return name;
}

GLuint Utils::LoadTexture(const char* fileName)
{
    if (!fileName) {
        std::cerr << "\nFailed to load the image: (no file name)" << std::endl;
        return 0;
    }
    bool anisotropy = Managers::graphicsCore && Managers::graphicsCore->IsAnisotropyEnabled();
    switch (ChooseImageReader(fileName)) {
    case READER_BMP:
        return LoadBMP(fileName, anisotropy);
    case READER_PCX:
        return LoadPCX(fileName, anisotropy);
    case READER_DDS:
        return LoadDDS(fileName);
    case READER_JPEG:
        return LoadJPEG(fileName, anisotropy);
    case READER_SDL_IMAGE:
        break;
    }
    return LoadWithSdlImage(fileName, anisotropy);
}
