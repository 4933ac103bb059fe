#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Appends everything left in the stream to `bytes`; false when a read error
// ended it early (what was read before stays).
bool ReadStream(std::FILE* file, std::vector<uint8_t>& bytes);
