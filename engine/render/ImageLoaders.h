#pragma once

#include "render/DdsReader.h"
#include "render/Picture.h"

#include <GL/glew.h>

// The engine's own picture readers as LoadTexture uses them: read the whole
// file, decode it, upload it into a new texture and return its name. Any
// failure prints its one line to stderr and gives 0. Needs a current GL
// context. With `anisotropy` the texture filters with the largest anisotropy
// the driver offers.
GLuint LoadBMP(const char* fileName, bool anisotropy);
GLuint LoadPCX(const char* fileName, bool anisotropy);
GLuint LoadDDS(const char* fileName);
GLuint LoadJPEG(const char* fileName, bool anisotropy);

// The upload steps on their own. Each creates and binds a texture, uploads
// the record, releases its bytes and returns the texture name (also stored in
// the record).
// BMP and PCX pictures: level 0 with glTexImage2D, then the mipmaps.
GLuint UploadPicture(Picture& picture, bool anisotropy);
// JPEG pictures (RGBA): mipmaps only.
GLuint UploadJpegPicture(Picture& picture, bool anisotropy);
// Every level with glCompressedTexImage2D; no anisotropy.
GLuint UploadDdsPicture(DdsPicture& picture);
