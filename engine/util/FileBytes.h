#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file in binary mode into `bytes` (replacing what they held).
// On failure returns false and puts one line without an end of line saying why
// in `message`: the file cannot be opened, is a directory, or a read error
// stopped the reading. After a read error `bytes` keep what was read before
// it; otherwise they are empty on failure.
bool ReadFileBytes(const char* fileName, std::vector<uint8_t>& bytes, std::string& message);
