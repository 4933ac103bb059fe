#pragma once

#include "LayerSettings.h"

#include <GL/glew.h>

class EffectSceneDepth;

// The fragment program of soft particles: the fixed pipeline's texture
// times colour (texture unit 0, when the layer is textured), with the
// alpha (and, for additive and premultiplied blending, the colour)
// multiplied by clamp((scene distance - fragment distance) / fade distance,
// 0, 1) (the colour too for premultiplied blending; additive blending
// scales the colour by the alpha itself, so a fade there stays linear), both distances along the view, the scene's read from the depth
// texture on texture unit 1 at the fragment's window position.
//
// Quads are drawn with the fixed pipeline's vertex part (lighting
// included) and this fragment part; point sprites with the sprite vertex
// program and this fragment part (EffectSpriteProgram takes it). Owns its
// GL program; needs a current GL context.
class EffectSoftProgram {
public:
    // GLSL 1.10 source of the built-in fragment program.
    static const char* const SOURCE;
    // The texture unit the scene's depth is read from.
    static constexpr int DEPTH_UNIT = 1;

    // Compiles and links `source` alone (null: no program); Ready tells
    // whether that worked. Prints nothing.
    explicit EffectSoftProgram(const char* source = SOURCE);
    ~EffectSoftProgram();
    EffectSoftProgram(const EffectSoftProgram&) = delete;
    EffectSoftProgram& operator=(const EffectSoftProgram&) = delete;

    bool Ready() const { return program != 0; }
    GLhandleARB Handle() const { return program; }

    // Where a program linked with this fragment part keeps its uniforms.
    struct Uniforms {
        GLint picture, sceneDepth, textured, fadeColour, fadeDistance, depthOrigin, depthScale, depthRange,
            distanceTerms;
    };
    static Uniforms Find(GLhandleARB program);
    const Uniforms& Locations() const { return uniforms; }

    // Sets the soft uniforms of the current program, kept at `at`: the
    // depth texture of `depth`, the projection (column major) and depth
    // range now in effect, the fade distance, whether the colour fades with
    // the alpha (premultiplied `blend`) and whether unit 0 textures.
    static void SetUniforms(const Uniforms& at, const EffectSceneDepth& depth, const float projection[16],
                            float fadeDistance, EffectBlend blend, bool textured);

private:
    GLhandleARB program = 0;
    Uniforms uniforms{};
};
