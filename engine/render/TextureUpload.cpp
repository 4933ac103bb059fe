#include "render/TextureUpload.h"

#include "render/image/DdsReader.h"
#include "render/image/HalvedPicture.h"

#include <GL/glu.h>
#include <algorithm>
#include <cstddef>

GLenum PictureGlFormat(PictureFormat format)
{
    switch (format) {
    case PICTURE_RGB:
        return GL_RGB;
    case PICTURE_RGBA:
        return GL_RGBA;
    case PICTURE_DXT1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case PICTURE_DXT3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case PICTURE_DXT5:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
    return GL_RGB;
}

namespace {

void UploadCompressedLevels(const Picture& picture)
{
    // A file with fewer levels than the full chain would otherwise leave the
    // texture incomplete (it samples as black with mipmap filtering).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, picture.levelCount - 1);
    const GLenum format = PictureGlFormat(picture.format);
    int32_t w = picture.width, h = picture.height;
    size_t offset = 0;
    for (int32_t level = 0; level < picture.levelCount; ++level) {
        const size_t size = DdsLevelSize(picture.format, w, h);
        glCompressedTexImage2D(GL_TEXTURE_2D, level, format, w, h, 0, static_cast<GLsizei>(size),
                               picture.pixels.data() + offset);
        offset += size;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

// Whether the pixels hold the whole picture its size claims, with as many
// bytes per pixel as GL reads for its format.
bool HoldsWholePicture(const Picture& picture)
{
    const int32_t bytesPerPixel = picture.format == PICTURE_RGBA ? 4 : 3;
    return picture.width > 0 && picture.height > 0 && picture.components == bytesPerPixel &&
           picture.pixels.size() >= static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) *
                                        static_cast<size_t>(picture.components);
}

// Level 0 at the picture's own size and, with mipmaps, each halving of it
// down to 1 x 1. Rows are read packed without gaps, whatever unpack state the
// caller left; the row length and skips are put back afterwards.
void UploadPlainLevels(const Picture& picture, const TextureUpload& options)
{
    if (!HoldsWholePicture(picture))
        return;
    GLint rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

    const GLenum format = PictureGlFormat(picture.format);
    const GLint internalFormat = options.formatAsInternalFormat ? static_cast<GLint>(format) : picture.components;
    auto powerOfTwo = [](int side) { return (side & (side - 1)) == 0; };
    if (!GLEW_VERSION_2_0 && !GLEW_ARB_texture_non_power_of_two &&
        !(powerOfTwo(picture.width) && powerOfTwo(picture.height))) {
        // A driver that takes only sides of powers of two: GLU stretches the
        // picture to them and makes the levels.
        gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, picture.width, picture.height, format, GL_UNSIGNED_BYTE,
                          picture.pixels.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, picture.width, picture.height, 0, format, GL_UNSIGNED_BYTE,
                     picture.pixels.data());
    }
    if (options.mipMaps == MIPMAPS_ALL && (picture.width > 1 || picture.height > 1) &&
        (GLEW_VERSION_2_0 || GLEW_ARB_texture_non_power_of_two ||
         (powerOfTwo(picture.width) && powerOfTwo(picture.height)))) {
        Picture level = HalvedPicture(picture);
        for (GLint number = 1; !level.pixels.empty(); ++number) {
            glTexImage2D(GL_TEXTURE_2D, number, internalFormat, level.width, level.height, 0, format,
                         GL_UNSIGNED_BYTE, level.pixels.data());
            if (level.width == 1 && level.height == 1)
                break;
            level = HalvedPicture(level);
        }
    }

    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
}

} // namespace

GLuint UploadTexture(const Picture& picture, const TextureUpload& options)
{
    GLint foundAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &foundAlignment);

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

    if (picture.IsCompressed())
        UploadCompressedLevels(picture);
    else
        UploadPlainLevels(picture, options);

    glPixelStorei(GL_UNPACK_ALIGNMENT, options.unpackAlignment != 0 ? options.unpackAlignment : foundAlignment);
    if (options.restoreAlignment)
        glPixelStorei(GL_UNPACK_ALIGNMENT, foundAlignment);
    return name;
}
