/*
 * Turns picture files into GL textures in three steps: read the whole file, decode the bytes into
 * a picture record, and upload the record into a new texture. LoadBMP, LoadPCX and LoadJPEG share
 * these steps through LoadWith, choosing the decoder and the upload; LoadDDS has its own record
 * and upload. Any failure prints once and gives texture name 0. Each upload leaves its new texture
 * bound to GL_TEXTURE_2D and frees the record's bytes afterwards.
 */
#include "render/ImageLoaders.h"

#include "render/BmpReader.h"
#include "render/JpegReader.h"
#include "render/PcxReader.h"
#include "render/TextureFiltering.h"
#include "util/FileBytes.h"

#include <GL/glu.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads a whole file in "rb" mode; on failure prints the readers' shared
// "couldn't open" line.
bool ReadWholeFile(const char* fileName, std::vector<uint8_t>& bytes)
{
    // The file is closed whenever it was opened; a failed open and a failed read print the same
    // line.
    std::FILE* file = std::fopen(fileName, "rb");
    bool ok = file != nullptr;
    if (ok) {
        ok = ReadStream(file, bytes);
        std::fclose(file);
    }
    if (!ok)
        std::fprintf(stderr, "error: couldn't open \"%s\"!\n", fileName);
    return ok;
}

GLuint Fail(const std::string& message)
{
    // The message is printed as the decoder wrote it, with no newline added; returning 0 lets
    // callers pass the result straight on.
    std::fputs(message.c_str(), stderr);
    return 0;
}

GLuint NewTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    // Left bound, so the glTexParameteri calls that follow apply to this texture.
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

// Bytes, byte count, file name for messages, the picture to fill, and the failure message.
typedef bool (*Decoder)(const uint8_t*, size_t, const std::string&, Picture&, std::string&);

GLuint LoadWith(Decoder decode, const char* fileName, bool anisotropy, bool jpeg)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return 0;
    Picture picture;
    std::string message;
    if (!decode(bytes.data(), bytes.size(), fileName, picture, message))
        return Fail(message);
    return jpeg ? UploadJpegPicture(picture, anisotropy) : UploadPicture(picture, anisotropy);
}

} // namespace

GLuint UploadPicture(Picture& picture, bool anisotropy)
{
    picture.textureName = NewTexture();
    // With anisotropy: repeat wrapping and a plain linear minification filter, then the maximum
    // anisotropy. Without it: trilinear mipmap filtering and the default wrapping.
    if (anisotropy) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        SetMaximumAnisotropy();
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    // RGB rows are packed without gaps: a row of 3 x width bytes is not a
    // multiple of 4, so GL must not expect the default 4-byte row alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, picture.components, picture.width, picture.height, 0, picture.format,
                 GL_UNSIGNED_BYTE, picture.pixels.data());
    // Builds the whole mipmap chain from the same pixels, level 0 included.
    gluBuild2DMipmaps(GL_TEXTURE_2D, picture.components, picture.width, picture.height, picture.format,
                      GL_UNSIGNED_BYTE, picture.pixels.data());
    // Assigning an empty vector frees the pixel memory, which clear() would keep.
    picture.pixels = std::vector<uint8_t>();
    return picture.textureName;
}

GLuint UploadJpegPicture(Picture& picture, bool anisotropy)
{
    picture.textureName = NewTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (anisotropy)
        SetMaximumAnisotropy();
    // RGBA rows are 4 x width bytes, always a multiple of 4, so the default alignment fits.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Always uploaded as four components, whatever the record's component count.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      picture.pixels.data());
    picture.pixels = std::vector<uint8_t>();
    return picture.textureName;
}

GLuint UploadDdsPicture(DdsPicture& picture)
{
    picture.textureName = NewTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A file with fewer levels than the full chain would otherwise leave the
    // texture incomplete (it samples as black with mipmap filtering).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, picture.mipMapCount - 1);
    int32_t w = picture.width, h = picture.height;
    size_t offset = 0;
    for (int32_t level = 0; level < picture.mipMapCount; ++level) {
        // Levels lie back to back in the data, so each level's size moves the offset to the next
        // one.
        const size_t size = DdsLevelSize(picture.format, w, h);
        glCompressedTexImage2D(GL_TEXTURE_2D, level, picture.format, w, h, 0, static_cast<GLsizei>(size),
                               picture.data.data() + offset);
        offset += size;
        // Each side halves but stops at 1: a 4 x 1 level is followed by 2 x 1, then 1 x 1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    picture.data = std::vector<uint8_t>();
    return picture.textureName;
}

GLuint LoadBMP(const char* fileName, bool anisotropy) { return LoadWith(DecodeBmp, fileName, anisotropy, false); }

GLuint LoadPCX(const char* fileName, bool anisotropy) { return LoadWith(DecodePcx, fileName, anisotropy, false); }

GLuint LoadJPEG(const char* fileName, bool anisotropy) { return LoadWith(DecodeJpeg, fileName, anisotropy, true); }

// Kept apart from LoadWith because the DDS record and its upload differ and take no anisotropy
// flag.
GLuint LoadDDS(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return 0;
    DdsPicture picture;
    std::string message;
    if (!DecodeDds(bytes.data(), bytes.size(), fileName, picture, message))
        return Fail(message);
    return UploadDdsPicture(picture);
}
