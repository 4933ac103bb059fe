#pragma once

#include "GlWindow.h"

#include <algorithm>
#include <string>
#include <vector>

// A picture file read back through SDL_image, independently of the engine's
// own writers: RGBA pixels in rows from the top.
struct PictureFile {
    int width = 0;
    int height = 0;
    std::vector<GlWindow::Rgba> pixels;

    const GlWindow::Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // How many pixels with x0 <= x < x1 and y0 <= y < y1 (within the picture)
    // pass test(r, g, b).
    template <typename Test>
    int CountIn(int x0, int y0, int x1, int y1, Test test) const
    {
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const GlWindow::Rgba& p = At(x, y);
                count += test(p.r, p.g, p.b) ? 1 : 0;
            }
        return count;
    }
};

// False (and an empty picture) when the file cannot be read.
bool ReadPictureFile(const std::string& path, PictureFile& picture);
