#pragma once

#include "GlWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>

// A colour the GL tests expect to read back, in 0-255 per channel.
struct Colour {
    int r, g, b;
};

// Whether the window's pixel at (x, y), counted from the top-left corner, is
// this colour within 2 per channel; a failure names both colours.
inline ::testing::AssertionResult PixelIs(int x, int y, Colour expected)
{
    GlWindow::Rgba p = GlWindow::ReadPixel(x, y);
    if (std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 && std::abs(p.b - expected.b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p.r) << " " << int(p.g)
                                         << " " << int(p.b) << ", expected " << expected.r << " " << expected.g
                                         << " " << expected.b;
}
