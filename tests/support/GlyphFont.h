#pragma once

#include <string>

// A font picture whose glyph cells can be told apart when read back from the
// window, so that a test sees which glyph was drawn and which way round.
// Cell g (column g mod 16, row g div 16 from the top of the picture as seen)
// is flat in four quadrants: red is g everywhere; green is 255 in the top
// half and 0 in the bottom half; blue is 255 in the left half and 0 in the
// right half.
namespace GlyphFont {

// Writes the picture as a 256 x 256 uncompressed 24-bit TGA file (rows stored
// bottom first, as TGA files are) and returns false when it cannot.
bool Write(const std::string& path);

// Reads the 16 x 16 cell drawn with its top-left corner at window pixel (x, y)
// (from the top) at one point inside each quadrant and says what it shows:
// "glyph 33" for glyph 33 drawn upright, "glyph 33 upside down",
// "glyph 33 mirrored", "nothing" for a black cell, otherwise the four read
// colours.
std::string ReadCell(int x, int y);

} // namespace GlyphFont
