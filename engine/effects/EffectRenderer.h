#pragma once

#include "Effect.h"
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
class EffectRenderer {
public:
    // A layer whose texture cannot be loaded prints one line and draws its
    // particles untextured, in their colours. `spriteProgramSource` is the
    // vertex program for point-sprite layers; null or a source that does not
    // build takes the mean-size way (tests use it to force that way).
    explicit EffectRenderer(const Effect& effect, const char* spriteProgramSource = EffectSpriteProgram::SOURCE);
    ~EffectRenderer();
    EffectRenderer(const EffectRenderer&) = delete;
    EffectRenderer& operator=(const EffectRenderer&) = delete;

    // Draws the layers of `group` that have particles, placed between the
    // last two steps by the effect's BlendFactor.
    void Draw(EffectLayerGroup group = LAYERS_ALL);

    const Effect& DrawnEffect() const { return effect; }
    // The texture of layer `index`; 0 when it has none.
    GLuint Texture(int index) const { return layers[index].texture; }
    // True when point sprites are drawn each at its own size.
    bool SpritesSizedEach() const { return spriteProgram != nullptr; }
    // GL draw calls made since the renderer was made.
    int DrawCallCount() const { return drawCalls; }

private:
    struct Layer {
        EffectVertexFill fill;
        GLuint texture;
        // DRAW_TRAILS with trailHeads: the heads' quads.
        std::unique_ptr<EffectVertexFill> heads;
    };

    void DrawLayer(Layer& layer, const EffectLayer& source, float blendFactor, const float modelview[16],
                   float pixelsPerUnit);
    // One draw call of the first `count` vertices of `fill`.
    void DrawFill(const EffectVertexFill& fill, int count, float pixelsPerUnit);

    const Effect& effect;
    std::vector<Layer> layers;
    // Made only for an effect with point-sprite layers; null when it cannot
    // be made.
    std::unique_ptr<EffectSpriteProgram> spriteProgram;
    int drawCalls = 0;
};
