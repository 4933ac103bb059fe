#pragma once

#include <GL/glew.h>

// The vertex program that draws point sprites each at its own size: it sets
// gl_PointSize from a per-vertex size attribute (world units), shrunk with
// the depth along the view as a camera-facing quad of that size shrinks, and
// clamped to the driver's largest point size. Colour, texture coordinates,
// fog and clipping pass on as the fixed-function pipeline's. For lit layers
// it lights the colour as the fixed pipeline would (GL_LIGHT0, ambient plus
// diffuse, the colour as the material's) with the sprite's normal. The
// fragments are left to the fixed-function pipeline (point-sprite
// coordinates, texturing, blending), or to a fragment program given with
// it (soft particles). Owns its GL program; needs a current GL context.
class EffectSpriteProgram {
public:
    // GLSL 1.10 source of the built-in program.
    static const char* const SOURCE;

    // Compiles and links `source` (null: no program), with the fragment
    // program `fragmentSource` when one is given; Ready tells whether that
    // worked. Prints nothing.
    explicit EffectSpriteProgram(const char* source = SOURCE, const char* fragmentSource = nullptr);
    ~EffectSpriteProgram();
    EffectSpriteProgram(const EffectSpriteProgram&) = delete;
    EffectSpriteProgram& operator=(const EffectSpriteProgram&) = delete;

    bool Ready() const { return program != 0; }
    GLhandleARB Handle() const { return program; }

    // Makes the program current with `pixelsPerUnit` (pixels a world unit
    // covers at a depth of one unit along the view) and enables the size
    // array read from `sizes` (one float a vertex); `lit` lights the colours
    // (by the normal array). The caller keeps the program, the size array
    // and GL_VERTEX_PROGRAM_POINT_SIZE to restore.
    void Begin(float pixelsPerUnit, const float* sizes, bool lit = false) const;
    // Disables the size array and goes back to the fixed-function pipeline.
    void End() const;

private:
    GLhandleARB program = 0;
    GLint sizeAttribute = -1;
    GLint pixelsPerUnitUniform = -1;
    GLint largestSizeUniform = -1;
    GLint litUniform = -1;
    float largestSize = 1.0f;
};
