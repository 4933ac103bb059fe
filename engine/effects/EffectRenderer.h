#pragma once

#include "Effect.h"
#include "EffectComputedProgram.h"
#include "EffectSceneDepth.h"
#include "EffectSoftProgram.h"
#include "EffectSpriteProgram.h"
#include "EffectVertexFill.h"

#include <GL/glew.h>
#include <memory>
#include <vector>

// Which of an effect's layers a Draw call draws.
enum EffectLayerGroup {
    LAYERS_ALL,
    // Additive layers: they look the same drawn in any order.
    LAYERS_ADDITIVE,
    // Layers blended by alpha or premultiplied alpha: drawn after the
    // additive ones, farthest effect first.
    LAYERS_BLENDED,
};

// Draws one effect with one GL draw call per layer per frame (a trail layer
// that asks for its heads too makes two: the trails, then the heads as
// camera-facing quads), from client
// vertex arrays filled by an EffectVertexFill for each layer. Made for one
// effect, which must outlive it at the same address; all its memory and the layers' textures are
// taken when it is made (needs a current GL context). The textures are its
// own and deleted with it.
//
// Draw goes inside the 3D part of the frame, after the camera is applied:
// it reads the modelview matrix (the camera's view) and the projection, and
// leaves every GL state it changes as it found it. Depth testing stays as the
// caller set it; depth writes are off while drawing.
//
// Point sprites are drawn each at its own size by a small vertex program,
// covering the pixels a camera-facing quad of the same size would. Where
// that program cannot be made (no GLSL, or it fails to build) the renderer
// says so once, when it is made, and draws each sprite layer at the mean
// size of its particles.
//
// Soft layers (LayerSettings::soft) are drawn with a fragment program that
// fades them where they near the scene's depth, read from a depth texture
// copied after the scene was drawn: the EffectManager copies one for all its
// effects each frame; a program drawing a renderer itself calls
// CopySceneDepth before Draw. Before any copy, and where depth textures or
// fragment programs are missing or the program fails to build (the renderer
// then says so once, when it is made), soft layers are drawn plainly.
//
// Lit layers (LayerSettings::lit) are lit per vertex by the fixed pipeline
// (GL_LIGHT0, which the light manager loads; ambient plus diffuse, the
// colour as the material's) with the normals of their vertex fill: quads of
// every mode get one normal a corner, so spherical normals shade a big quad
// from its lit side to its dark side; point sprites one a sprite (lit evenly,
// by the sprite vertex program when it draws them).
//
// Layers in computed mode are drawn by an EffectComputedProgram from their
// birth records, in one draw call, with no work per particle on the CPU but
// the upload of the records born since the last frame; they are drawn in
// birth order, not sorted by depth, and neither lit nor soft. Where that
// program cannot be made the renderer says so once and draws them from the
// CPU's closed form. A layer that asked for computed mode and was refused
// prints why, once, when the renderer is made.
class EffectRenderer {
public:
    // A layer whose texture cannot be loaded prints one line and draws its
    // particles untextured, in their colours. `spriteProgramSource` is the
    // vertex program for point-sprite layers; null or a source that does not
    // build takes the mean-size way (tests use it to force that way).
    // `softProgramSource` is the fragment program of soft layers; null or a
    // source that does not build draws them plainly.
    // `computedProgramSource` likewise for computed layers (null takes the
    // CPU's closed form).
    explicit EffectRenderer(const Effect& effect, const char* spriteProgramSource = EffectSpriteProgram::SOURCE,
                            const char* softProgramSource = EffectSoftProgram::SOURCE,
                            const char* computedProgramSource = EffectComputedProgram::SOURCE);
    ~EffectRenderer();
    EffectRenderer(const EffectRenderer&) = delete;
    EffectRenderer& operator=(const EffectRenderer&) = delete;

    // Draws the layers of `group` that have particles, placed between the
    // last two steps by the effect's BlendFactor; soft layers against the
    // depth of the last CopySceneDepth.
    void Draw(EffectLayerGroup group = LAYERS_ALL);
    // The same with soft layers against `sceneDepth`.
    void Draw(EffectLayerGroup group, const EffectSceneDepth& sceneDepth);
    // Copies the scene's depth (the depth buffer in the current viewport)
    // for soft layers; call it once a frame, after the scene, before Draw.
    // Does nothing for a renderer with no soft layers drawn soft.
    void CopySceneDepth();

    // True when some layer is drawn soft (a soft layer, and the programs
    // built).
    bool DrawsSoft() const { return softLayers; }
    const Effect& DrawnEffect() const { return effect; }
    // The texture of layer `index`; 0 when it has none.
    GLuint Texture(int index) const { return layers[index].texture; }
    // True when point sprites are drawn each at its own size.
    bool SpritesSizedEach() const { return spriteProgram != nullptr; }
    // True when computed layers are drawn by their vertex program.
    bool ComputedOnGpu() const { return computedProgram != nullptr; }
    // GL draw calls made since the renderer was made.
    int DrawCallCount() const { return drawCalls; }

private:
    struct Layer {
        EffectVertexFill fill;
        GLuint texture;
        // The fade distance of a layer drawn soft; 0 for a plain one.
        float softDistance;
        bool lit;
        // DRAW_TRAILS with trailHeads: the heads' quads.
        std::unique_ptr<EffectVertexFill> heads;
        // Computed layers: the records' buffer, or (without the program)
        // room for the particles and vertices of the CPU's closed form.
        std::unique_ptr<ComputedRecordBuffer> records;
        std::vector<ComputedParticle> computedParticles;
        std::vector<EffectVertex> computedVertices;
        std::vector<float> computedSizes;
    };

    void DrawLayer(Layer& layer, const EffectLayer& source, float blendFactor, const float modelview[16],
                   float pixelsPerUnit);
    // Makes the soft programs for the soft layers, or takes them as plain.
    void MakeSoftPrograms(const char* softProgramSource, const char* spriteProgramSource);
    // The vertices of one draw call: their number, the array (null for a
    // computed layer drawn from its records), the sizes of point sprites and
    // their mean.
    struct LayerVertices {
        int count = 0;
        float meanSize = 0.0f;
        const EffectVertex* vertices = nullptr;
        const float* sizes = nullptr;
    };
    static LayerVertices Vertices(const EffectVertexFill& fill, int count);
    void DrawVertices(const Layer& layer, const EffectVertexFill& fill, const LayerVertices& drawn,
                      float pixelsPerUnit, const EffectLayer* computed, float blendFactor);
    // Fills a computed layer's vertices from the CPU's closed form; returns
    // their number and sets the mean size.
    static int FillComputed(Layer& layer, const EffectLayer& source, float blendFactor, float& meanSize);

    const Effect& effect;
    std::vector<Layer> layers;
    // Made only for an effect with point-sprite layers; null when it cannot
    // be made.
    std::unique_ptr<EffectSpriteProgram> spriteProgram;
    // Soft layers: the fragment program (quads, and sprites drawn at the
    // mean size), and the sprite vertex program with it.
    std::unique_ptr<EffectSoftProgram> softProgram;
    std::unique_ptr<EffectSpriteProgram> softSpriteProgram;
    EffectSoftProgram::Uniforms softSpriteUniforms{};
    bool softLayers = false;
    // The depth of CopySceneDepth.
    EffectSceneDepth ownDepth;
    // Draw's: the depth soft layers read (null: none) and the projection.
    const EffectSceneDepth* frameDepth = nullptr;
    GLfloat frameProjection[16] = {};
    // Made only for an effect with computed layers; null when it cannot be.
    std::unique_ptr<EffectComputedProgram> computedProgram;
    int drawCalls = 0;
};
