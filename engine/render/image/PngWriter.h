#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels as an 8-bit PNG file: `components` bytes per
// pixel (3 for RGB, 4 for RGBA), rows packed without gaps, the top row first.
// On failure returns false, leaves no partly written file behind and puts in
// `message` the file name and the reason, without a newline.
bool WritePng(const std::string& fileName, int width, int height, int components, const uint8_t* pixels,
              std::string& message);
