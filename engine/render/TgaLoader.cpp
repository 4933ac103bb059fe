#include "render/TgaLoader.h"

#include "util/FileBytes.h"

#include <GL/glew.h>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

void UploadTGA(TgaImage& record)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    record.textureName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are tightly packed; a 24-bit row need not be a multiple of 4 bytes.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, record.format, record.width, record.height, 0, record.format,
                 GL_UNSIGNED_BYTE, record.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

int LoadTGA(TgaImage& record, const char* fileName)
{
    record = TgaImage();
    std::unique_ptr<std::FILE, FileCloser> file(fileName ? std::fopen(fileName, "rb") : nullptr);
    if (!file) {
        std::cout << "Could not open texture file: " << (fileName ? fileName : "") << std::endl;
        return 0;
    }
    // A read error ends the data early; the decoder then fails on the
    // missing part with the matching message.
    std::vector<uint8_t> bytes;
    ReadStream(file.get(), bytes);
    if (!DecodeTGA(bytes.data(), bytes.size(), fileName, record))
        return 0;
    UploadTGA(record);
    return 1;
}
