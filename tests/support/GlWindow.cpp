#include "GlWindow.h"

#include "TestManagers.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace GlWindow {

namespace {
// The window's graphics core and event manager, kept for the following tests
// of the program until Close (and never freed at exit, where SDL is gone
// before static objects are destroyed).
TestManagers* windowManagers = nullptr;
} // namespace

void Open(int width, int height)
{
    static bool sdlStarted = false;
    if (!sdlStarted) {
        sdlStarted = true;
        SDL_Init(0);
        std::atexit(SDL_Quit);
    }
    // Another test may have closed the window or emptied the registry.
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (Managers::graphicsCore && Managers::eventManager && screen && screen->w == width && screen->h == height)
        return;
    // A GL window resized in place keeps a drawable of its first size here:
    // another size gets a new window and context.
    if (screen)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Managers someone else took out of the registry (an engine started
    // without Close first) are replaced; their TestManagers says so.
    if (windowManagers && (!Managers::graphicsCore || !Managers::eventManager)) {
        delete windowManagers;
        windowManagers = nullptr;
    }
    if (!windowManagers)
        windowManagers = new TestManagers{MANAGER_GRAPHICS_CORE, MANAGER_EVENT_MANAGER};
    Managers::graphicsCore->InitGraphics(width, height, 24, false, false);
}

void Close()
{
    delete windowManagers;
    windowManagers = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<Rgba> ReadPixels(int x, int y, int width, int height)
{
    int windowHeight = Managers::graphicsCore->GetHeight();
    std::vector<Rgba> bottomUp(static_cast<size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, windowHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<Rgba> topDown(bottomUp.size());
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            topDown[static_cast<size_t>(row) * width + col] = bottomUp[static_cast<size_t>(height - 1 - row) * width + col];
    return topDown;
}

Rgba ReadPixel(int x, int y)
{
    return ReadPixels(x, y, 1, 1)[0];
}

} // namespace GlWindow
