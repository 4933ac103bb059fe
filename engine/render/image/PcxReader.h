#pragma once

#include "Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes a whole PCX file held in memory: 1 bit (two header colours),
// 1 bit x 4 planes (16 header colours), 8 bits with the 256-colour palette at
// the end of the file, and 8 bits x 3 planes (red, green, blue). The picture
// comes out as PICTURE_RGB rows flipped: row 0 is the file's last line (the
// picture's bottom row). On failure returns false and puts the stderr line
// (with its newline) in `message`.
bool DecodePcx(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
               std::string& message);
