// Feeds arbitrary bytes to the DDS reader: it must refuse or accept them
// without reading out of bounds, and every level it keeps must lie inside the
// data it hands to the upload.
#include "render/image/DdsReader.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Picture picture;
    std::string message;
    if (!DecodeDds(data, size, "fuzz", picture, message)) {
        if (message.empty())
            std::abort();
        return 0;
    }
    size_t used = 0;
    int32_t w = picture.width, h = picture.height;
    for (int32_t level = 0; level < picture.levelCount; ++level) {
        used += DdsLevelSize(picture.format, w, h);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    if (picture.levelCount < 1 || used > picture.pixels.size())
        std::abort();
    return 0;
}
