#include "util/FileBytes.h"

bool ReadStream(std::FILE* file, std::vector<uint8_t>& bytes)
{
    constexpr size_t chunk = 1 << 16;
    size_t used = bytes.size();
    for (;;) {
        bytes.resize(used + chunk);
        size_t got = std::fread(bytes.data() + used, 1, chunk, file);
        used += got;
        if (got < chunk)
            break;
    }
    bytes.resize(used);
    return !std::ferror(file);
}
