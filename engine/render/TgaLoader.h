#pragma once

#include "render/TgaReader.h"

// Reads the TGA file, decodes it into `record` and uploads it as a new 2D
// texture (GL_LINEAR both ways, no mip-maps), left bound. Returns 1 with the
// texture name and the pixels kept in the record; on failure writes the
// reader's one-line message to stdout, leaves the record empty and returns 0.
// Needs a current OpenGL context.
int LoadTGA(TgaImage& record, const char* fileName);

// Uploads an already decoded picture as LoadTGA does and stores the new
// texture name in the record.
void UploadTGA(TgaImage& record);
