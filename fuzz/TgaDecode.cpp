// Feeds arbitrary bytes to the TGA decoder: it must fail or succeed cleanly,
// and a success must hold exactly width x height pixels of the stated depth.
#include "render/image/TgaReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Picture image;
    std::string message;
    if (DecodeTga(data, size, "fuzz.tga", image, message)) {
        size_t expected = size_t(image.width) * image.height * image.components;
        if (image.pixels.size() != expected || image.width <= 0 || image.height <= 0)
            std::abort();
    } else if (message.empty()) {
        std::abort();
    }
    return 0;
}
