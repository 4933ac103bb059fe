#include "render/TgaLoader.h"

#include "render/TextureUpload.h"
#include "render/image/TgaReader.h"
#include "util/FileBytes.h"

#include <iostream>
#include <string>
#include <vector>

GLuint UploadTGA(const Picture& picture)
{
    TextureUpload options;
    options.mipMaps = MIPMAPS_NONE;
    // Rows are tightly packed; a 24-bit row need not be a multiple of 4 bytes.
    options.unpackAlignment = 1;
    options.restoreAlignment = true;
    options.formatAsInternalFormat = true;
    return UploadTexture(picture, options);
}

int LoadTGA(const char* fileName, Picture& picture, GLuint& textureName)
{
    picture = Picture();
    textureName = 0;
    const std::string name = fileName ? fileName : "";
    std::vector<uint8_t> bytes;
    std::string message;
    // A read error part-way leaves what came before it; the decoder then
    // fails on the missing part with the matching message.
    if (!ReadFileBytes(fileName, bytes, message) && bytes.empty()) {
        std::cout << "Could not open texture file: " << name << std::endl;
        return 0;
    }
    if (!DecodeTga(bytes.data(), bytes.size(), name, picture, message)) {
        std::cout << message << std::flush;
        return 0;
    }
    textureName = UploadTGA(picture);
    return 1;
}
