#pragma once

#include "ImageReaderChoice.h"

#include <GL/glew.h>

// Loads a picture file into a new mipmapped texture, left bound, and returns
// its name; 0 when the file cannot be read or decoded, after one line on
// stderr. The reader is chosen by the file name (ChooseImageReader). With
// `anisotropy` the texture filters with the largest anisotropy the driver
// offers, except DDS pictures, which never do. Whatever the format, the
// texture's row 0 (t = 0) is the picture's top row. Needs a current GL
// context.
GLuint LoadTextureFile(const char* fileName, bool anisotropy);

// The same with the reader given instead of chosen by the name.
GLuint LoadTextureWith(ImageReader reader, const char* fileName, bool anisotropy);
