#pragma once

#include "image/Picture.h"

#include <GL/glew.h>
#include <cstdarg>

class Shader;

// A bitmap font: a 16 x 16 grid of glyph cells in one TGA picture, made into
// 256 display lists. Each glyph is drawn 16 x 16 pixels and advances the pen
// 12 pixels. Set 0 holds the characters from the blank on in glyphs 0..127,
// set 1 the same characters in glyphs 128..255; sets 2 and 3 draw sets 0 and
// 1 bold (twice, one pixel apart). Text is formatted like printf, cut to the
// buffer, and drawn in window pixels from the top-left corner.
class Font {
public:
    static constexpr int TEXT_SIZE = 152;

    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads the picture and makes the display lists. A picture that cannot be
    // loaded ends the program (SDL_Quit, exit code 0). Returns 1.
    int Build(const char* fileName);

    void SetColor(float r, float g, float b, float a);
    int SetScale(float x, float y);

    // Each returns 1; a null format draws nothing. Every print leaves the GL
    // state as it found it, except texture 0 bound and no program current.
    int Print(int x, int y, unsigned char set, const char* format, ...) __attribute__((format(printf, 5, 6)));
    int PrintAt(float x, float y, unsigned char set, const char* format, ...) __attribute__((format(printf, 5, 6)));
    int PrintColored(int x, int y, unsigned char set, float r, float g, float b, const char* format, ...)
        __attribute__((format(printf, 8, 9)));
    int PrintEx(int x, int y, unsigned char set, float r, float g, float b, float a, float scaleX, float scaleY,
                const char* format, ...) __attribute__((format(printf, 11, 12)));

    // The last formatted text.
    const char* GetText() const { return text; }
    GLuint GetListBase() const { return listBase; }
    const Picture& GetImage() const { return image; }
    GLuint GetTextureName() const { return textureName; }

private:
    struct SavedState {
        GLboolean blend, scissorTest, texture2D, lighting, depthTest;
        GLint matrixMode;
        GLint viewport[4];
        GLint blendSource, blendDestination;
    };

    void FormatText(const char* format, va_list arguments);
    // Draws the formatted text (already in `text`) at (x, y).
    void Draw(float x, float y, unsigned char set, const float* color, float scaleX, float scaleY, bool setPosition);
    void SaveAndSetState();
    void RestoreState();
    void Pass(float x, float y, int set, const float* color, float scaleX, float scaleY, bool setPosition, int length);

    GLuint listBase = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Shader* shader = nullptr;
    char text[TEXT_SIZE] = {};
    Picture image;       // the font picture, kept for the font's life
    GLuint textureName = 0;
    SavedState saved = {};
};
