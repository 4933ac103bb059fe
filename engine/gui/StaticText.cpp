/*
 * Stores a text line's string, position, colour, glyph set and scale, and prints them with the
 * default font when drawn. The constructors differ only in which defaults they replace.
 */
#include "gui/StaticText.h"

#include "render/Font.h"
#include "render/FontManager.h"

StaticText::StaticText(const std::string& text)
    : text(text)
{
}

StaticText::StaticText(float x, float y)
    : x(x)
    , y(y)
{
}

StaticText::StaticText(const std::string& text, float x, float y)
    : x(x)
    , y(y)
    , text(text)
{
}

StaticText::StaticText(const std::string& text, float x, float y, float r, float g, float b, float a)
    : x(x)
    , y(y)
    , color{r, g, b, a}
    , text(text)
{
}

void StaticText::SetColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void StaticText::SetScale(float sx, float sy)
{
    scaleX = sx;
    scaleY = sy;
}

void StaticText::Draw(float offsetX, float offsetY) const
{
    Font* font = DefaultFont();
    if (!font)
        return;
    // The casts truncate toward zero, so 10.7 prints at 10 and -0.5 at 0. Passing the text through
    // "%s" lets a percent sign print as itself.
    font->PrintEx(static_cast<int>(offsetX + x), static_cast<int>(offsetY + y), glyphSet, color[0], color[1], color[2],
                  color[3], scaleX, scaleY, "%s", text.c_str());
}
