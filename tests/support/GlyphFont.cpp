/*
 * Writes a font picture whose cells carry their glyph number in red and their quadrant in green
 * and blue, and reads a drawn cell back through GlWindow. ReadCell samples one pixel per quadrant
 * and matches the channels against upright, upside down and mirrored.
 */
#include "GlyphFont.h"

#include "GlWindow.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace GlyphFont {

namespace {

const int CELL = 16;
const int SIDE = 16 * CELL;

bool Near(int value, int expected)
{
    return std::abs(value - expected) <= 2;
}

} // namespace

bool Write(const std::string& path)
{
    unsigned char header[18] = {};
    // TGA header: image type 2 is uncompressed true colour, bytes 12 to 15 hold width and height
    // low byte first (256 gives 0 then 1), and byte 16 is bits per pixel.
    header[2] = 2;
    header[12] = SIDE & 0xff;
    header[13] = SIDE >> 8;
    header[14] = SIDE & 0xff;
    header[15] = SIDE >> 8;
    header[16] = 24;
    std::vector<unsigned char> pixels;
    pixels.reserve(SIDE * SIDE * 3);
    // Bottom row of the picture as seen first; blue, green, red.
    for (int seenRow = SIDE - 1; seenRow >= 0; --seenRow)
        for (int column = 0; column < SIDE; ++column) {
            // Cells are 16 pixels square, 16 to a row: seenRow 20 and column 35 give glyph 1 * 16
            // + 2 = 18.
            int glyph = (seenRow / CELL) * 16 + column / CELL;
            bool top = seenRow % CELL < CELL / 2;
            bool left = column % CELL < CELL / 2;
            pixels.push_back(left ? 255 : 0);
            pixels.push_back(top ? 255 : 0);
            pixels.push_back(static_cast<unsigned char>(glyph));
        }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                   std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && written;
}

std::string ReadCell(int x, int y)
{
    // Four pixels from the cell's edges: clear of the neighbouring quadrant
    // under linear filtering, and of a bold pass one pixel to the right.
    const int offsets[2] = {4, 11};
    GlWindow::Rgba p[2][2]; // [row][column]
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            p[row][column] = GlWindow::ReadPixel(x + offsets[column], y + offsets[row]);

    // The top-left sample gives the glyph number; the other three must agree within 2 for the cell
    // to be named.
    int glyph = p[0][0].r;
    bool sameRed = true, black = true;
    for (const auto& row : p)
        for (const auto& q : row) {
            sameRed = sameRed && Near(q.r, glyph);
            black = black && q.r <= 2 && q.g <= 2 && q.b <= 2;
        }
    if (black)
        return "nothing";
    auto pattern = [&](bool topGreen, bool leftBlue) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                // Upright has green in the top row and blue in the left column; upside down flips
                // the green rows, mirrored the blue columns.
                bool green = (row == 0) == topGreen;
                bool blue = (column == 0) == leftBlue;
                if (!Near(p[row][column].g, green ? 255 : 0) || !Near(p[row][column].b, blue ? 255 : 0))
                    return false;
            }
        return true;
    };
    if (sameRed) {
        std::string name = "glyph " + std::to_string(glyph);
        if (pattern(true, true))
            return name;
        if (pattern(false, true))
            return name + " upside down";
        if (pattern(true, false))
            return name + " mirrored";
    }
    // A cell both flipped and mirrored, or with red that varies, falls through to the raw colours.
    std::string colours;
    for (const auto& row : p)
        for (const auto& q : row)
            colours += " (" + std::to_string(q.r) + " " + std::to_string(q.g) + " " + std::to_string(q.b) + ")";
    return "colours" + colours;
}

} // namespace GlyphFont
