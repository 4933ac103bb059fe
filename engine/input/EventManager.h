#pragma once

#include <SDL/SDL.h>

// The kind of input the last Poll handled.
enum InputKind {
    INPUT_NONE = 0,
    INPUT_KEY_DOWN = 1,
    INPUT_QUIT = 2,
    INPUT_LEFT_UP = 3,
    INPUT_RIGHT_UP = 4,
    INPUT_LEFT_DOWN = 5,
    INPUT_RIGHT_DOWN = 6
};

// The engine's only reader of the SDL event queue. Poll takes at most one event
// per frame and keeps a small input state (keys, mouse, buttons, last input)
// that everybody else reads through the getters.
class EventManager {
public:
    static constexpr int KEY_COUNT = 400;

    EventManager();

    // Reads the pointer position, takes at most one event from the queue and
    // handles the stored event. Without a new event the previous one is handled
    // again, so the last input repeats while HasEvent is false.
    void Poll();

    bool HasEvent() const { return hasEvent; }
    SDL_Event GetEvent() const { return event; }
    // Whether the key with this SDL key code is held; false for codes outside
    // the table.
    bool IsKeyDown(int code) const;
    bool LastInputIs(InputKind kind) const { return lastInput == kind; }
    bool IsLeftButtonDown() const { return leftButton; }
    bool IsRightButtonDown() const { return rightButton; }
    int GetMouseX() const { return mouseX; }
    int GetMouseY() const { return mouseY; }
    int GetMouseDeltaX() const { return mouseX - previousMouseX; }
    int GetMouseDeltaY() const { return mouseY - previousMouseY; }
    bool MouseMoved() const { return mouseX != previousMouseX || mouseY != previousMouseY; }
    // Moves the pointer; the stored positions change only at the next Poll.
    void WarpMouse(Uint16 x, Uint16 y);
    // The GUI widget clicked in this frame, -1 when none; reset by every Poll.
    void SetWidgetMark(int mark) { widgetMark = mark; }
    int GetWidgetMark() const { return widgetMark; }

private:
    void HandleEvent();

    SDL_Event event;
    bool keys[KEY_COUNT];
    InputKind lastInput = INPUT_NONE;
    bool hasEvent = false;
    int mouseX = 0;
    int mouseY = 0;
    int previousMouseX = 0;
    int previousMouseY = 0;
    bool leftButton = false;
    bool rightButton = false;
    int widgetMark = -1;
};
