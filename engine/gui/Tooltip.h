#pragma once

#include <string>

// The hint a button prints at a fixed screen position while the mouse is over
// it. Printed with font 1 in the font's colour; the colour given here is kept
// but not used for printing. The text is never read as a format.
struct Tooltip {
    std::string text;
    bool show = false;
    float x = 0.0f;
    float y = 0.0f;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    void Set(const std::string& newText, float r, float g, float b, float a, float atX, float atY);
    // Prints the text when `show` is set and font 1 exists.
    void Draw() const;
};
