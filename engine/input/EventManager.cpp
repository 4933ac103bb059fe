/*
 * Poll samples the pointer, takes at most one SDL event and hands the stored event to HandleEvent,
 * which folds it into the key table, the two button flags and lastInput. Callers read that state
 * through the getters between polls, so Poll is called once per frame before anything reads input.
 */
#include "input/EventManager.h"

#include <cstring>

EventManager::EventManager()
{
    std::memset(&event, 0, sizeof event);
    // Zeroing gives HandleEvent a defined event before the queue has delivered any.
    std::memset(keys, 0, sizeof keys);
}

void EventManager::Poll()
{
    previousMouseX = mouseX;
    previousMouseY = mouseY;
    SDL_GetMouseState(&mouseX, &mouseY);
    widgetMark = -1;
    hasEvent = SDL_PollEvent(&event) == 1;
    // Reset before handling, so key-up and unhandled events leave INPUT_NONE.
    lastInput = INPUT_NONE;
    HandleEvent();
}

void EventManager::HandleEvent()
{
    switch (event.type) {
    case SDL_KEYDOWN:
        lastInput = INPUT_KEY_DOWN;
        // Key codes outside 0..KEY_COUNT-1 (for example 500) are dropped rather than written past
        // the table.
        if (event.key.keysym.sym >= 0 && event.key.keysym.sym < KEY_COUNT)
            keys[event.key.keysym.sym] = true;
        break;
    case SDL_KEYUP:
        if (event.key.keysym.sym >= 0 && event.key.keysym.sym < KEY_COUNT)
            keys[event.key.keysym.sym] = false;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            leftButton = true;
            lastInput = INPUT_LEFT_DOWN;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            rightButton = true;
            lastInput = INPUT_RIGHT_DOWN;
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            leftButton = false;
            lastInput = INPUT_LEFT_UP;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            rightButton = false;
            lastInput = INPUT_RIGHT_UP;
        }
        break;
    case SDL_QUIT:
        lastInput = INPUT_QUIT;
        break;
    default:
        // Motion is read in Poll; the middle button, focus and resize events
        // change nothing.
        break;
    }
}

bool EventManager::IsKeyDown(int code) const
{
    return code >= 0 && code < KEY_COUNT && keys[code];
}

void EventManager::WarpMouse(Uint16 x, Uint16 y)
{
    SDL_WarpMouse(x, y);
}
