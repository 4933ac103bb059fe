// Feeds arbitrary bytes to the TGA decoder: it must fail or succeed cleanly,
// and a success must hold exactly width x height pixels of the stated depth.
#include "render/TgaReader.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        std::cout.setstate(std::ios::failbit);   // the decoder's messages are noise here
        return true;
    }();
    (void)quiet;
    TgaImage image;
    if (DecodeTGA(data, size, "fuzz.tga", image)) {
        size_t expected = size_t(image.width) * image.height * (image.bitsPerPixel / 8);
        if (image.pixels.size() != expected || image.width == 0 || image.height == 0)
            std::abort();
    }
    return 0;
}
