#pragma once

#include <cstdint>
#include <vector>

// Opens the engine's window (through a GraphicsCore created into the manager
// registry) for GL tests under Xvfb, and reads pixels back. The window stays
// open for the following tests of the program.
namespace GlWindow {

struct Rgba {
    uint8_t r, g, b, a;
};

// Creates the graphics core and event manager when missing (published in the
// registry by a TestManagers of its own) and opens a windowed (not
// full-screen) 3D window of this size unless one is open. A window of another
// size is closed first, and the GL objects with it.
void Open(int width = 256, int height = 256);
// Deletes the graphics core and event manager it made and closes the
// window. A test that starts a whole engine (which fills the registry itself)
// calls it first, so the managers another test's window made are not simply
// overwritten and lost. Never while an engine owns the registry's managers.
void Close();

// Pixels of the back buffer from (x, y) counted from the TOP-left corner of
// the window, width x height, in rows from the top.
std::vector<Rgba> ReadPixels(int x, int y, int width, int height);
Rgba ReadPixel(int x, int y);

} // namespace GlWindow
