#pragma once

#include "image/Picture.h"

#include <GL/glew.h>

// Which levels of a plain picture reach the texture. Level 0 is the picture
// at its own size, whatever the size: no side is stretched to a power of two.
enum TextureMipMaps {
    MIPMAPS_NONE,  // level 0 only
    MIPMAPS_ALL    // level 0, then each HalvedPicture of the one before down to 1 x 1
};

// The texture state an upload sets. Each loading path has its own mix of
// these. The two filters are always set; wrap, anisotropy and the unpack
// alignment only when asked for.
struct TextureUpload {
    TextureMipMaps mipMaps = MIPMAPS_ALL;
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    // Wrap S and T set to GL_REPEAT; otherwise left as a new texture has them.
    bool repeat = false;
    // The largest anisotropy the driver offers.
    bool anisotropy = false;
    // GL_UNPACK_ALIGNMENT left after the upload; 0 leaves it as it was found.
    // The picture itself is always read with an alignment of 1 (its rows are
    // packed without gaps) and no row length or skips.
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
// `options` and uploads the picture. A plain picture whose pixels are fewer
// than its size claims, or of no size, leaves the texture without an image. A
// compressed picture uploads each of its
// levels with glCompressedTexImage2D and sets GL_TEXTURE_MAX_LEVEL to its last
// level, whatever `options.mipMaps` says. Returns the texture name. Needs a
// current GL context.
GLuint UploadTexture(const Picture& picture, const TextureUpload& options);
