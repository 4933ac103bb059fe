#pragma once

#include <GL/glew.h>

// The vertex program that draws point sprites each at its own size: it sets
// gl_PointSize from a per-vertex size attribute (world units), shrunk with
// the depth along the view as a camera-facing quad of that size shrinks, and
// clamped to the driver's largest point size. Colour, texture coordinates,
// fog and clipping pass on as the fixed-function pipeline's; the fragments
// are left to the fixed-function pipeline (point-sprite coordinates,
// texturing, blending). Owns its GL program; needs a current GL context.
class EffectSpriteProgram {
public:
    // GLSL 1.10 source of the built-in program.
    static const char* const SOURCE;

    // Compiles and links `source` (null: no program); Ready tells whether
    // that worked. Prints nothing.
    explicit EffectSpriteProgram(const char* source = SOURCE);
    ~EffectSpriteProgram();
    EffectSpriteProgram(const EffectSpriteProgram&) = delete;
    EffectSpriteProgram& operator=(const EffectSpriteProgram&) = delete;

    bool Ready() const { return program != 0; }

    // Makes the program current with `pixelsPerUnit` (pixels a world unit
    // covers at a depth of one unit along the view) and enables the size
    // array read from `sizes` (one float a vertex). The caller keeps the
    // program, the size array and GL_VERTEX_PROGRAM_POINT_SIZE to restore.
    void Begin(float pixelsPerUnit, const float* sizes) const;
    // Disables the size array and goes back to the fixed-function pipeline.
    void End() const;

private:
    GLhandleARB program = 0;
    GLint sizeAttribute = -1;
    GLint pixelsPerUnitUniform = -1;
    GLint largestSizeUniform = -1;
    float largestSize = 1.0f;
};
