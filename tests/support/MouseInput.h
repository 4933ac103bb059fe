#pragma once

#include <SDL/SDL.h>

// Mouse input for GUI tests on the engine's window: the pointer is warped on
// the X display (SDL reads it back from the server) and left-button events
// are pushed into SDL's queue for the next poll.
namespace MouseInput {

// Empties SDL's event queue.
void DrainEvents();

// Warps the pointer and waits until SDL has read the motion back from the X
// server; the queue is emptied so that the next poll takes what a test pushes.
void MoveMouse(int x, int y);

// Pushes a left-button event (SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP) at the
// pointer's position.
void PushLeftButton(Uint8 type);

} // namespace MouseInput
