/*
 * Draws text from a 16 by 16 grid of glyphs in a TGA picture, one display list per glyph. Build
 * compiles the lists once. Each Print form formats into the shared text buffer, then Draw saves
 * the GL state, sets a pixel-space orthographic projection, and runs Pass once, or twice for the
 * bold sets, before restoring the state. Pass picks the glyph set by shifting the list base and
 * colours the glyphs through the simple-texture shader when there is one, else through glColor.
 */
#include "render/Font.h"

#include "core/Managers.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"
#include "render/TgaLoader.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Font::~Font()
{
    // Lists are deleted only while a video surface exists, because there is no GL context to
    // delete them from otherwise.
    if (listBase != 0 && SDL_GetVideoSurface())
        glDeleteLists(listBase, 256);
}

int Font::Build(const char* fileName)
{
    // A font that fails to load ends the whole program here, with exit status 0.
    if (!LoadTGA(fileName, image, textureName)) {
        SDL_Quit();
        std::exit(0);
    }
    listBase = glGenLists(256);
    glBindTexture(GL_TEXTURE_2D, textureName);
    // Each cell is one sixteenth of the texture in each direction.
    const float step = 0.0625f;
    for (int glyph = 0; glyph < 256; ++glyph) {
        int column = glyph % 16;
        int row = glyph / 16;
        float u0 = column * step;
        float u1 = u0 + step;
        // Row 0 of the grid is the top of the picture; the top edge of each
        // cell is inset a little so the cell above does not bleed in.
        float vTop = 1.0f - row * step - 0.001f;
        // Example: glyph 17 is column 1, row 1, so u runs from 0.0625 to 0.125 and v from 0.875 up
        // to 0.9365.
        float vBottom = 1.0f - row * step - step;
        glNewList(listBase + glyph, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(u0, vBottom);
        // The quad spans 16 by 16 units with y pointing down, matching the flipped orthographic
        // projection set in Draw.
        glVertex2i(0, 16);
        glTexCoord2f(u1, vBottom);
        glVertex2i(16, 16);
        glTexCoord2f(u1, vTop);
        glVertex2i(16, 0);
        glTexCoord2f(u0, vTop);
        glVertex2i(0, 0);
        glEnd();
        // Each list ends by moving 12 units right, so a run of lists advances the pen and
        // neighbouring 16-unit cells overlap by 4.
        glTranslated(12, 0, 0);
        glEndList();
    }
    shader = Managers::shaderManager ? Managers::shaderManager->GetShader(SHADER_SIMPLE_TEXTURE) : nullptr;
    // This form always returns 1; a load failure exits instead.
    return 1;
}

void Font::SetColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

int Font::SetScale(float x, float y)
{
    scaleX = x;
    scaleY = y;
    return 1;
}

int Font::Print(int x, int y, unsigned char set, const char* format, ...)
{
    // A null format draws nothing and still returns 1.
    if (!format)
        return 1;
    va_list arguments;
    va_start(arguments, format);
    FormatText(format, arguments);
    va_end(arguments);
    Draw(static_cast<float>(x), static_cast<float>(y), set, color, scaleX, scaleY, false);
    return 1;
}

int Font::PrintAt(float x, float y, unsigned char set, const char* format, ...)
{
    if (!format)
        return 1;
    va_list arguments;
    va_start(arguments, format);
    FormatText(format, arguments);
    va_end(arguments);
    Draw(x, y, set, color, scaleX, scaleY, true);
    return 1;
}

int Font::PrintColored(int x, int y, unsigned char set, float r, float g, float b, const char* format, ...)
{
    if (!format)
        return 1;
    va_list arguments;
    va_start(arguments, format);
    FormatText(format, arguments);
    va_end(arguments);
    // This form always draws at full alpha.
    const float given[4] = {r, g, b, 1.0f};
    Draw(static_cast<float>(x), static_cast<float>(y), set, given, scaleX, scaleY, false);
    return 1;
}

int Font::PrintEx(int x, int y, unsigned char set, float r, float g, float b, float a, float scaleX, float scaleY,
                  const char* format, ...)
{
    if (!format)
        return 1;
    va_list arguments;
    va_start(arguments, format);
    FormatText(format, arguments);
    va_end(arguments);
    const float given[4] = {r, g, b, a};
    Draw(static_cast<float>(x), static_cast<float>(y), set, given, scaleX, scaleY, false);
    return 1;
}

void Font::FormatText(const char* format, va_list arguments)
{
    // A text longer than the buffer is cut.
    std::vsnprintf(text, sizeof text, format, arguments);
}

void Font::Draw(float x, float y, unsigned char set, const float* drawColor, float drawScaleX, float drawScaleY,
                bool setPosition)
{
    int length = static_cast<int>(std::strlen(text));
    // Set 2 draws set 0 twice and set 3 draws set 1 twice, the second pass one pixel to the right,
    // which thickens the strokes.
    bool bold = set > 1;
    int firstSet = bold ? set - 2 : set;

    SaveAndSetState();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // SaveAndSetState must run first, because this projection uses the viewport width and height
    // it has just read. The origin is at the top left and units are pixels.
    glOrtho(0, saved.viewport[2], saved.viewport[3], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, textureName);
    glLoadIdentity();

    // The first pass never sets the tpos uniform, so only the bold second pass passes PrintAt's
    // position to the shader.
    Pass(x, y, firstSet, drawColor, drawScaleX, drawScaleY, false, length);
    if (bold) {
        glLoadIdentity();
        Pass(x + 1.0f, y, std::min<int>(set, 3) - 2, drawColor, drawScaleX, drawScaleY, setPosition, length);
    }

    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    RestoreState();
}

void Font::Pass(float x, float y, int set, const float* drawColor, float drawScaleX, float drawScaleY,
                bool setPosition, int length)
{
    glTranslatef(x, y, 0.0f);
    // A character byte c then calls list c - 32 + 128 × set; for example, set 1 maps 'A' (65) to
    // glyph 161.
    glListBase(listBase - 32 + 128 * set);
    // The scale comes after the translate, so x and y stay in unscaled pixels while the glyph size
    // and its 12-unit advance are scaled.
    glScalef(drawScaleX, drawScaleY, 1.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    if (shader) {
        shader->Bind();
        GLhandleARB program = shader->GetProgram();
        if (setPosition)
            glUniform3fARB(glGetUniformLocationARB(program, "tpos"), x, y, 0.0f);
        glUniform4fARB(glGetUniformLocationARB(program, "colors"), drawColor[0], drawColor[1], drawColor[2],
                       drawColor[3]);
    } else {
        glColor4f(drawColor[0], drawColor[1], drawColor[2], drawColor[3]);
    }
    // The buffer is read as unsigned bytes, one list per byte, with the count from strlen.
    glCallLists(length, GL_UNSIGNED_BYTE, text);
    // Unbound after each pass so the shader does not stay active for whatever GL draws next.
    Shader::Unbind();
}

void Font::SaveAndSetState()
{
    // Each enable is recorded so that RestoreState undoes only what SaveAndSetState changed.
    saved.texture2D = glIsEnabled(GL_TEXTURE_2D);
    saved.depthTest = glIsEnabled(GL_DEPTH_TEST);
    saved.lighting = glIsEnabled(GL_LIGHTING);
    saved.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_MATRIX_MODE, &saved.matrixMode);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    saved.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &saved.blendSource);
    glGetIntegerv(GL_BLEND_DST, &saved.blendDestination);

    if (saved.depthTest)
        glDisable(GL_DEPTH_TEST);
    if (!saved.texture2D)
        glEnable(GL_TEXTURE_2D);
    if (!saved.blend)
        glEnable(GL_BLEND);
    if (!saved.scissorTest)
        glEnable(GL_SCISSOR_TEST);
    if (saved.lighting)
        glDisable(GL_LIGHTING);
    // The blend function is replaced unconditionally, so RestoreState resets it from the values
    // saved above.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Font::RestoreState()
{
    if (saved.depthTest)
        glEnable(GL_DEPTH_TEST);
    if (!saved.texture2D)
        glDisable(GL_TEXTURE_2D);
    if (!saved.blend)
        glDisable(GL_BLEND);
    if (!saved.scissorTest)
        glDisable(GL_SCISSOR_TEST);
    if (saved.lighting)
        glEnable(GL_LIGHTING);
    glBlendFunc(static_cast<GLenum>(saved.blendSource), static_cast<GLenum>(saved.blendDestination));
    // Matrix mode is restored last, because Draw ends with the modelview stack selected.
    glMatrixMode(static_cast<GLenum>(saved.matrixMode));
}
