#pragma once

#include "ComputedLayer.h"

#include <GL/glew.h>
#include <cstdint>

// The birth records of one computed layer in a GL buffer, and which of
// them it holds: each draw uploads only the slots written since the last
// one (a looping layer: the births of the frame), all of them after a
// Reset. Owns its buffer; needs a current GL context.
class ComputedRecordBuffer {
public:
    explicit ComputedRecordBuffer(int capacity);
    ~ComputedRecordBuffer();
    ComputedRecordBuffer(const ComputedRecordBuffer&) = delete;
    ComputedRecordBuffer& operator=(const ComputedRecordBuffer&) = delete;

    // Binds the buffer to GL_ARRAY_BUFFER and brings it up to date with
    // `layer` (the caller keeps the binding to restore). Returns the number
    // of records uploaded.
    int Update(const ComputedLayer& layer);

private:
    GLuint buffer = 0;
    int capacity = 0;
    std::uint64_t uploadedWritten = 0;
    std::uint64_t uploadedResets = ~std::uint64_t(0);
};

// The vertex program that computes the particles of a computed layer from
// their birth records and the time: position through the layer's discrete
// motion (see ComputedMotion), size and colour through the layer's curves
// (uniform arrays of at most COMPUTED_MAX_KEYS keys), drawn as point sprites
// sized as EffectSpriteProgram sizes them. Particles not alive at the time,
// or of no size, are moved out of the view. GLSL 1.10; owns its GL program;
// needs a current GL context.
class EffectComputedProgram {
public:
    static const char* const SOURCE;

    // Compiles and links `source` (null: no program); Ready tells whether
    // that worked (it needs shader objects, vertex programs, point sprites
    // and buffer objects). Prints nothing.
    explicit EffectComputedProgram(const char* source = SOURCE);
    ~EffectComputedProgram();
    EffectComputedProgram(const EffectComputedProgram&) = delete;
    EffectComputedProgram& operator=(const EffectComputedProgram&) = delete;

    bool Ready() const { return program != 0; }

    // Draws the live particles of `layer` after its last step and
    // `blendFactor` of the next, in one draw call, from `records` (updated
    // here). The caller has set blending, texture and point-sprite state and
    // keeps the program, the array buffer binding, the vertex attribute
    // arrays and GL_VERTEX_PROGRAM_POINT_SIZE to restore; the conventional
    // arrays are disabled here.
    void Draw(const ComputedLayer& layer, const LayerSettings& settings, ComputedRecordBuffer& records,
              float blendFactor, float pixelsPerUnit) const;

private:
    enum Uniform {
        U_STEPS_DONE,
        U_BLEND,
        U_STEP_SECONDS,
        U_LOG_KEEP,
        U_PUSH,
        U_PIXELS_PER_UNIT,
        U_LARGEST_SIZE,
        U_PREMULTIPLY,
        U_SIZE_KEY_COUNT,
        U_SIZE_KEYS,
        U_COLOR_KEY_COUNT,
        U_COLOR_KEYS,
        U_COLOR_SLOPES,
        U_ALPHA_KEY_COUNT,
        U_ALPHA_KEYS,
        U_COUNT
    };

    GLhandleARB program = 0;
    GLint uniforms[U_COUNT] = {};
    float largestSize = 1.0f;
};
