/*
 * Holds a hint's text, colour and screen position; Draw prints the text at that position with the
 * default font while show is set.
 */
#include "gui/Tooltip.h"

#include "render/Font.h"
#include "render/FontManager.h"

void Tooltip::Set(const std::string& newText, float r, float g, float b, float a, float atX, float atY)
{
    text = newText;
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
    x = atX;
    y = atY;
}

void Tooltip::Draw() const
{
    if (!show)
        return;
    if (Font* font = DefaultFont())
        font->PrintAt(x, y, 0, "%s", text.c_str());
}
