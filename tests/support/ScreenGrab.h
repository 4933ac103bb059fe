#pragma once

#include <cstdint>
#include <vector>

// What the X display in DISPLAY shows, as a screenshot takes it: the pixels
// of the root window in a rectangle, after every swap has reached the screen.
namespace ScreenGrab {

struct Rgb {
    uint8_t r, g, b;
};

// Width x height pixels from (x, y) counted from the top-left corner of the
// screen, in rows from the top; empty when the display cannot be read.
std::vector<Rgb> Grab(int x, int y, int width, int height);

} // namespace ScreenGrab
