/*
 * Builds the next smaller level of an uncompressed picture by box-averaging, halving each side
 * with a floor of 1. An empty Picture comes back for compressed or inconsistent input, and callers
 * can test for it by its empty pixels.
 */
#include "render/image/HalvedPicture.h"

#include <algorithm>
#include <cstddef>

namespace {

// The source pixels [first, last] that pixel i of a side of `length` covers,
// `halved` being the halved side (a side of 1 keeps its one pixel).
void Span(int32_t i, int32_t length, int32_t halved, int32_t& first, int32_t& last)
{
    first = 2 * i;
    // On an odd side the last output pixel takes three source pixels: length 5 gives [0,1] and
    // [2,4].
    last = i == halved - 1 ? length - 1 : 2 * i + 1;
}

} // namespace

Picture HalvedPicture(const Picture& picture)
{
    Picture out;
    const int32_t w = picture.width, h = picture.height, n = picture.components;
    if (picture.IsCompressed() || w <= 0 || h <= 0 || n <= 0 || n > 4 ||
        picture.pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(n))
        return out;

    out.width = std::max(w / 2, 1);
    out.height = std::max(h / 2, 1);
    out.format = picture.format;
    out.components = n;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * static_cast<size_t>(n));
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(n);
    uint8_t* target = out.pixels.data();
    for (int32_t y = 0; y < out.height; ++y) {
        int32_t top = 0, bottom = 0;
        Span(y, h, out.height, top, bottom);
        for (int32_t x = 0; x < out.width; ++x) {
            int32_t left = 0, right = 0;
            Span(x, w, out.width, left, right);
            // count is 1 to 9 source pixels, so sum fits easily in 32 bits.
            const uint32_t count = static_cast<uint32_t>((bottom - top + 1) * (right - left + 1));
            for (int32_t c = 0; c < n; ++c) {
                uint32_t sum = 0;
                for (int32_t sy = top; sy <= bottom; ++sy) {
                    const uint8_t* row = picture.pixels.data() + static_cast<size_t>(sy) * rowBytes;
                    for (int32_t sx = left; sx <= right; ++sx)
                        sum += row[static_cast<size_t>(sx) * static_cast<size_t>(n) + static_cast<size_t>(c)];
                }
                *target++ = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}
