#pragma once

#include <string>

// Drives another program's window on the X display in DISPLAY, the way a user
// or a window manager would.
namespace XWindow {

// Waits up to `seconds` for a top-level window whose name contains `name`;
// returns its id, or 0.
unsigned long WaitForWindow(const std::string& name, double seconds);

// Asks the window to close, as a window manager's close button does
// (a WM_DELETE_WINDOW client message).
bool RequestClose(unsigned long window);

// Presses and releases a key (an X keysym name such as "Escape") as real input
// to the focused window.
bool PressKey(const std::string& keysymName);

// Moves the pointer to (x, y) on the screen, as real input.
bool MovePointer(int x, int y);

// Keeps a connection to the display open until the program ends, so that an X
// server started without -noreset does not reset (and refuse connections for a
// moment) when a test closes its last window. True when connected.
bool StayConnected();

} // namespace XWindow
