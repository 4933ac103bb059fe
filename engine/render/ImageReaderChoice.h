#pragma once

#include <string>

enum ImageReader { READER_BMP, READER_PCX, READER_DDS, READER_JPEG, READER_SDL_IMAGE };

// The reader LoadTexture uses for a file: the first of "bmp", "pcx", "dds",
// "jpg"/"jpeg" found anywhere in the whole name (folders included), compared
// case-sensitively; SDL_image for everything else.
ImageReader ChooseImageReader(const std::string& fileName);
