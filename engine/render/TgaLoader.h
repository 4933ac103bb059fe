#pragma once

#include "image/Picture.h"

#include <GL/glew.h>

// Reads the TGA file, decodes it into `picture` and uploads it as a new 2D
// texture (GL_LINEAR both ways, no mip-maps, the unpack alignment left as
// found), left bound. Returns 1 with the texture name in `textureName` and the
// pixels kept in `picture`; on failure writes the reader's one-line message to
// stdout, leaves `picture` empty and `textureName` 0 and returns 0. Needs a
// current OpenGL context.
int LoadTGA(const char* fileName, Picture& picture, GLuint& textureName);

// Uploads an already decoded picture as LoadTGA does; returns the texture name.
GLuint UploadTGA(const Picture& picture);
