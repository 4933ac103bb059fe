/*
 * Loads a picture file into a new GL texture, choosing a reader from the file name. A table pairs
 * each built-in reader with its decoder and its upload options. LoadWithReader reads the whole
 * file into memory, decodes it into a Picture and uploads it. Any reader without a row in the
 * table goes through SDL_image instead.
 */
#include "render/TextureFile.h"

#include "render/SurfacePicture.h"
#include "render/TextureUpload.h"
#include "render/image/BmpReader.h"
#include "render/image/DdsReader.h"
#include "render/image/JpegReader.h"
#include "render/image/PcxReader.h"
#include "util/FileBytes.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The arguments are the bytes, their count, the file name, the picture to fill and the message to
// print on failure.
typedef bool (*Decoder)(const uint8_t*, size_t, const std::string&, Picture&, std::string&);

// BMP and PCX: every mip level. The anisotropy flag also switches the
// filters to plain linear and the wrap to repeat; without it the wrap stays as
// GL makes it. The unpack alignment is left at 1.
TextureUpload PlainUpload(bool anisotropy)
{
    TextureUpload options;
    options.mipMaps = MIPMAPS_ALL;
    options.minFilter = anisotropy ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    options.repeat = anisotropy;
    options.anisotropy = anisotropy;
    options.unpackAlignment = 1;
    return options;
}

// DDS: every stored level compressed; never anisotropic.
TextureUpload CompressedUpload(bool)
{
    TextureUpload options;
    options.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    return options;
}

// JPEG: every mip level; the unpack alignment is left at 4.
TextureUpload JpegUpload(bool anisotropy)
{
    TextureUpload options;
    options.mipMaps = MIPMAPS_ALL;
    options.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    options.repeat = true;
    options.anisotropy = anisotropy;
    // JPEG pictures have four components, so every row is a multiple of 4 bytes and alignment 4
    // reads them the same as alignment 1 would.
    options.unpackAlignment = 4;
    return options;
}

struct ReaderPath {
    ImageReader reader;
    Decoder decode;
    TextureUpload (*upload)(bool anisotropy);
};

// READER_SDL_IMAGE has no row here, so LoadTextureWith sends it to LoadWithSdlImage.
const ReaderPath kReaderPaths[] = {
    {READER_BMP, DecodeBmp, PlainUpload},
    {READER_PCX, DecodePcx, PlainUpload},
    {READER_DDS, DecodeDds, CompressedUpload},
    {READER_JPEG, DecodeJpeg, JpegUpload},
};

GLuint LoadWithSdlImage(const char* fileName, bool anisotropy)
{
    Picture picture;
    if (!LoadSurfacePicture(fileName, picture)) {
        std::cerr << "\nFailed to load the image: " << fileName << std::endl;
        return 0;
    }
    return UploadTexture(picture, SurfaceUpload(anisotropy));
}

GLuint LoadWithReader(const ReaderPath& path, const char* fileName, bool anisotropy)
{
    std::vector<uint8_t> bytes;
    std::string message;
    // The message from ReadFileBytes is dropped, and this fixed line is printed instead.
    if (!ReadFileBytes(fileName, bytes, message)) {
        std::fprintf(stderr, "error: couldn't open \"%s\"!\n", fileName);
        return 0;
    }
    Picture picture;
    if (!path.decode(bytes.data(), bytes.size(), fileName, picture, message)) {
        // Printed as it is: fputs adds no newline, so the decoder's message must end its own line.
        std::fputs(message.c_str(), stderr);
        return 0;
    }
    return UploadTexture(picture, path.upload(anisotropy));
}

} // namespace

GLuint LoadTextureWith(ImageReader reader, const char* fileName, bool anisotropy)
{
    for (const ReaderPath& path : kReaderPaths)
        if (path.reader == reader)
            return LoadWithReader(path, fileName, anisotropy);
    return LoadWithSdlImage(fileName, anisotropy);
}

GLuint LoadTextureFile(const char* fileName, bool anisotropy)
{
    return LoadTextureWith(ChooseImageReader(fileName), fileName, anisotropy);
}
