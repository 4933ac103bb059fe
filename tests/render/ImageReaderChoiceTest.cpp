/*
 * Checks which reader ChooseImageReader picks for a file name. The match is a case-sensitive
 * substring search over the whole path, tried in a fixed order, so a folder's name can decide, and
 * upper-case extensions and names with no match fall to READER_SDL_IMAGE.
 */
#include "render/ImageReaderChoice.h"

#include <gtest/gtest.h>

TEST(ImageReaderChoice, FirstSubstringOfTheWholeNameDecidesCaseSensitively)
{
    struct Case {
        const char* name;
        ImageReader reader;
    } cases[] = {
        {"Data/Particle/rain.png", READER_SDL_IMAGE},
        {"Data/bmp/logo.png", READER_BMP}, // the folder's name decides
        {"wall.bmp", READER_BMP},
        {"wall.pcx", READER_PCX},
        {"wall.dds", READER_DDS},
        {"wall.jpg", READER_JPEG},
        {"wall.jpeg", READER_JPEG},
        {"PHOTO.JPG", READER_SDL_IMAGE},
        {"wall.BMP", READER_SDL_IMAGE},
        {"Data/Font/font.tga", READER_SDL_IMAGE},
        {"dds/wall.bmp", READER_BMP},     // "bmp" is tried before "dds"
        {"jpg/wall.pcx", READER_PCX},     // "pcx" before "jpg"
        {"pcx/wall.dds", READER_PCX},
        {"", READER_SDL_IMAGE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseImageReader(c.name), c.reader) << c.name;
}
