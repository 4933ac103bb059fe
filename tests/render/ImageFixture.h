#pragma once

// Fixtures of the picture reader tests (tests/data/images, made by
// make_fixtures.sh) and the reference pictures beside them.

#include "render/image/Picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ImageFixture {

// What a decoder made of some bytes: success, the picture, the message.
struct DecodeResult {
    bool ok = false;
    Picture picture;
    std::string message;
};

// Runs a decoder of the form Decode(data, size, fileName, picture, message).
template <class Decoder>
DecodeResult DecodeWith(Decoder decode, const std::vector<uint8_t>& bytes, const char* fileName)
{
    DecodeResult r;
    r.ok = decode(bytes.data(), bytes.size(), fileName, r.picture, r.message);
    return r;
}

inline std::string Path(const std::string& name) { return std::string(MORVA_TEST_DATA) + "/images/" + name; }

inline std::vector<uint8_t> Read(const std::string& name)
{
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A binary PPM (P6) or PGM (P5) with maximum 255, widened to `channels`
// (3 or 4) bytes per pixel (grey copied to R, G, B; alpha 255), top row first.
struct Reference {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

inline Reference ReadPnm(const std::string& name, int channels)
{
    std::vector<uint8_t> bytes = Read(name);
    Reference ref;
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string magic;
    int maximum = 0;
    in >> magic >> ref.width >> ref.height >> maximum;
    in.get();
    const size_t start = static_cast<size_t>(in.tellg());
    const int source = magic == "P5" ? 1 : 3;
    if ((magic != "P5" && magic != "P6") || maximum != 255 ||
        bytes.size() < start + static_cast<size_t>(ref.width) * ref.height * source)
        return Reference();
    for (size_t i = 0; i < static_cast<size_t>(ref.width) * ref.height; ++i) {
        const uint8_t* p = bytes.data() + start + i * source;
        ref.pixels.push_back(p[0]);
        ref.pixels.push_back(p[source == 3 ? 1 : 0]);
        ref.pixels.push_back(p[source == 3 ? 2 : 0]);
        if (channels == 4)
            ref.pixels.push_back(255);
    }
    return ref;
}

// Largest difference of any byte; -1 when the sizes differ.
inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// A DXT3 file made from an opaque DXT5 file (no writer at hand makes DXT3):
// the colour half of every 16-byte block is kept and the alpha half becomes
// explicit alpha 15 for all 16 pixels, so both files show the same picture.
inline std::vector<uint8_t> Dxt3FromOpaqueDxt5(std::vector<uint8_t> dds)
{
    if (dds.size() < 128)
        return dds;
    std::copy_n("DXT3", 4, dds.begin() + 84);
    for (size_t block = 128; block + 16 <= dds.size(); block += 16)
        std::fill(dds.begin() + block, dds.begin() + block + 8, 0xFF);
    return dds;
}

} // namespace ImageFixture
