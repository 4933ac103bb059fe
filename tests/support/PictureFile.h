#pragma once

#include "GlWindow.h"

#include <string>
#include <vector>

// A picture file read back through SDL_image, independently of the engine's
// own writers: RGBA pixels in rows from the top.
struct PictureFile {
    int width = 0;
    int height = 0;
    std::vector<GlWindow::Rgba> pixels;

    const GlWindow::Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False (and an empty picture) when the file cannot be read.
bool ReadPictureFile(const std::string& path, PictureFile& picture);
