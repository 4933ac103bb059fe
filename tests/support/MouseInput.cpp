/*
 * Feeds pointer moves and left-button events to SDL for GUI tests; MoveMouse waits for the warp to
 * reach SDL, then empties the queue so the next poll sees only what a test pushes.
 */
#include "MouseInput.h"

namespace MouseInput {

void DrainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

void MoveMouse(int x, int y)
{
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    // At most 400 polls 5 ms apart, about two seconds; running out of tries carries on without
    // failing.
    for (int i = 0; i < 400; ++i) {
        SDL_PumpEvents();
        int mx = -1, my = -1;
        SDL_GetMouseState(&mx, &my);
        if (mx == x && my == y)
            break;
        SDL_Delay(5);
    }
    DrainEvents();
}

void PushLeftButton(Uint8 type)
{
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    SDL_Event event = {};
    event.button.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&event);
}

} // namespace MouseInput
