// Feeds arbitrary bytes to the JPEG decoder: it must refuse or decode them
// without reading or writing out of bounds, and say why when it refuses.
#include "render/image/JpegReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Picture picture;
    std::string message;
    const bool ok = DecodeJpeg(data, size, "fuzz", picture, message);
    const size_t expected = static_cast<size_t>(picture.width) * picture.height * picture.components;
    if (ok ? picture.pixels.size() != expected : message.empty())
        std::abort();
    return 0;
}
