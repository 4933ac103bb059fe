#include "render/TextureUpload.h"

#include "render/image/DdsReader.h"

#include <GL/glu.h>
#include <algorithm>

namespace {

void UploadCompressedLevels(const Picture& picture)
{
    // A file with fewer levels than the full chain would otherwise leave the
    // texture incomplete (it samples as black with mipmap filtering).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, picture.levelCount - 1);
    int32_t w = picture.width, h = picture.height;
    size_t offset = 0;
    for (int32_t level = 0; level < picture.levelCount; ++level) {
        const size_t size = DdsLevelSize(picture.format, w, h);
        glCompressedTexImage2D(GL_TEXTURE_2D, level, picture.format, w, h, 0, static_cast<GLsizei>(size),
                               picture.pixels.data() + offset);
        offset += size;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

} // namespace

GLuint UploadTexture(const Picture& picture, const TextureUpload& options)
{
    GLint foundAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &foundAlignment);
    if (options.unpackAlignment != 0)
        glPixelStorei(GL_UNPACK_ALIGNMENT, options.unpackAlignment);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (options.repeat) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, options.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, options.magFilter);
    if (options.anisotropy) {
        GLfloat maximum = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maximum);
    }

    if (picture.IsCompressed()) {
        UploadCompressedLevels(picture);
    } else {
        const GLint internalFormat =
            options.formatAsInternalFormat ? static_cast<GLint>(picture.format) : picture.components;
        const void* pixels = picture.pixels.data();
        if (options.mipMaps != MIPMAPS_BUILD_ONLY)
            glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, picture.width, picture.height, 0, picture.format,
                         GL_UNSIGNED_BYTE, pixels);
        if (options.mipMaps != MIPMAPS_NONE)
            gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, picture.width, picture.height, picture.format,
                              GL_UNSIGNED_BYTE, pixels);
    }

    if (options.restoreAlignment)
        glPixelStorei(GL_UNPACK_ALIGNMENT, foundAlignment);
    return name;
}
