/*
 * Picks a reader by substring anywhere in the name, case-sensitive and in this order, so "bmp"
 * wins and "X.BMP" goes to SDL_image.
 */
#include "render/ImageReaderChoice.h"

ImageReader ChooseImageReader(const std::string& fileName)
{
    auto has = [&fileName](const char* part) { return fileName.find(part) != std::string::npos; };
    if (has("bmp"))
        return READER_BMP;
    if (has("pcx"))
        return READER_PCX;
    if (has("dds"))
        return READER_DDS;
    if (has("jpg") || has("jpeg"))
        return READER_JPEG;
    return READER_SDL_IMAGE;
}
