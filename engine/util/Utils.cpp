/*
 * Times frames from SDL's millisecond clock, counts them into a rate shown in the window caption,
 * and hands texture loading to LoadTextureFile with the graphics core's anisotropy setting.
 */
#include "util/Utils.h"

#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "render/TextureFile.h"

#include <SDL/SDL.h>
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
    UpdateFps(SDL_GetTicks());
}

void Utils::UpdateFps(unsigned nowMilliseconds)
{
    // Example: 1500 ms becomes 1.5 s; with the previous call at 1.48 s the frame time is 0.02 s.
    double now = nowMilliseconds * 0.001;
    frameTime = now - lastTime;
    lastTime = static_cast<float>(now);
    framesCounted += 1.0f;

    // The rate is the number of frames counted since the last update, shown only after more than a
    // second has passed.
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

GLuint Utils::LoadTexture(const char* fileName)
{
    if (!fileName) {
        std::cerr << "\nFailed to load the image: (no file name)" << std::endl;
        return 0;
    }
    // Without a graphics core, textures load without anisotropy.
    bool anisotropy = Managers::graphicsCore && Managers::graphicsCore->IsAnisotropyEnabled();
    return LoadTextureFile(fileName, anisotropy);
}
