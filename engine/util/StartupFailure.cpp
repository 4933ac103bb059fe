/*
 * Keeps the process-wide quit flag in a file-local bool, set before SDL_Quit runs.
 */
#include "util/StartupFailure.h"

#include <SDL/SDL.h>

namespace {
bool sdlQuitCalled = false;
}

void StartupFailure::QuitSdl()
{
    sdlQuitCalled = true;
    SDL_Quit();
}

bool StartupFailure::SdlWasQuit()
{
    return sdlQuitCalled;
}

void StartupFailure::ClearSdlQuit()
{
    sdlQuitCalled = false;
}
