#pragma once

#include "image/Picture.h"

#include <GL/glew.h>

// How the levels of a plain picture reach the texture.
enum TextureMipMaps {
    MIPMAPS_NONE,              // glTexImage2D of level 0 only
    MIPMAPS_LEVEL0_AND_BUILD,  // glTexImage2D of level 0, then gluBuild2DMipmaps
    MIPMAPS_BUILD_ONLY         // gluBuild2DMipmaps alone
};

// The texture state an upload sets. Each loading path has its own mix of
// these. The two filters are always set; wrap, anisotropy and the unpack
// alignment only when asked for.
struct TextureUpload {
    TextureMipMaps mipMaps = MIPMAPS_BUILD_ONLY;
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    // Wrap S and T set to GL_REPEAT; otherwise left as a new texture has them.
    bool repeat = false;
    // The largest anisotropy the driver offers.
    bool anisotropy = false;
    // GL_UNPACK_ALIGNMENT for the upload; 0 leaves it as it is.
    GLint unpackAlignment = 0;
    // Put the unpack alignment back as it was found after the upload.
    bool restoreAlignment = false;
    // The internal format given to GL is the picture's pixel format (GL_RGB,
    // GL_RGBA) instead of its number of components.
    bool formatAsInternalFormat = false;
};

// GL's pixel format for a picture's: GL_RGB, GL_RGBA, or the compressed
// GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, _DXT3_EXT and _DXT5_EXT.
GLenum PictureGlFormat(PictureFormat format);

// Creates a new texture, binds it (it stays bound), sets the state of
// `options` and uploads the picture. A compressed picture uploads each of its
// levels with glCompressedTexImage2D and sets GL_TEXTURE_MAX_LEVEL to its last
// level, whatever `options.mipMaps` says. Returns the texture name. Needs a
// current GL context.
GLuint UploadTexture(const Picture& picture, const TextureUpload& options);
