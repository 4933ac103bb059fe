#pragma once

#include <string>

// A line of text in a window, drawn with font 1 at its position relative to
// the window. The text is printed as it is, never read as a format.
class StaticText {
public:
    StaticText() = default;
    explicit StaticText(const std::string& text);
    StaticText(float x, float y);
    StaticText(const std::string& text, float x, float y);
    StaticText(const std::string& text, float x, float y, float r, float g, float b, float a);

    const std::string& GetText() const { return text; }
    void SetText(const std::string& value) { text = value; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    void SetColor(float r, float g, float b, float a);
    void SetGlyphSet(unsigned char set) { glyphSet = set; }
    void SetScale(float x, float y);

    // Prints at (offsetX + x, offsetY + y), each cut to a whole pixel, in its
    // colour, glyph set and scale; nothing while font 1 does not exist.
    void Draw(float offsetX, float offsetY) const;

private:
    float x = 0.0f;
    float y = 0.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string text = "Static Text";
    unsigned char glyphSet = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};
