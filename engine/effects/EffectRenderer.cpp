/*
 * Draws one effect's layers with the fixed GL pipeline plus optional programs. The constructor
 * builds each layer's vertex fill and texture, and the sprite, soft and computed programs only
 * where some layer needs them; a program that fails is dropped with one printed line. Draw skips
 * groups with no particles, saves GL state, sets one baseline, and hands each layer of the group
 * to DrawLayer, which picks the vertices (records on the GPU, the CPU's closed form, or the pool's
 * fill plus trail heads). DrawVertices then issues the call. Draw sets frameDepth and
 * frameProjection for DrawVertices, so DrawVertices runs only inside Draw.
 */
#include "effects/EffectRenderer.h"

#include "render/TextureFile.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// The texture of `fileName` for layer `index`: 0 for no name, or, after one
// line, for a file that cannot be opened or read.
GLuint LayerTexture(const std::string& fileName, int index)
{
    // An empty name is no texture and prints nothing.
    if (fileName.empty())
        return 0;
    // Only a file that opens reaches the loader; a missing file and a picture the loader refuses
    // both end at the line below.
    if (std::FILE* file = std::fopen(fileName.c_str(), "rb")) {
        std::fclose(file);
        // The loader names the reason when the picture cannot be read.
        if (GLuint texture = LoadTextureFile(fileName.c_str(), false))
            return texture;
    }
    std::cerr << "Effect layer " << index << ": cannot load the texture \"" << fileName
              << "\"; drawing it untextured" << std::endl;
    return 0;
}

// Premultiplied blending expects colours already scaled by alpha; FillComputed does that for
// computed layers. An unknown value falls back to plain alpha.
void SetBlend(EffectBlend blend)
{
    switch (blend) {
    case BLEND_ADDITIVE:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case BLEND_PREMULTIPLIED:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_ALPHA:
    default:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

bool InGroup(EffectBlend blend, EffectLayerGroup group)
{
    // LAYERS_BLENDED takes every blend but additive. For example, a premultiplied layer with
    // LAYERS_ADDITIVE compares false with true and is left out.
    return group == LAYERS_ALL || (group == LAYERS_ADDITIVE) == (blend == BLEND_ADDITIVE);
}

bool HasParticles(const EffectLayer& layer)
{
    // A computed layer's fill has no pool capacity, so its liveness comes from the computed state.
    return layer.Computed().Active() ? layer.Computed().AnyAlive() : layer.Pool().Count() > 0;
}

} // namespace

EffectRenderer::EffectRenderer(const Effect& effect, const char* spriteProgramSource,
                               const char* softProgramSource, const char* computedProgramSource)
    : effect(effect)
{
    // Gathered over all layers so each program is built at most once, after the loop.
    bool sprites = false, computed = false;
    layers.reserve(static_cast<size_t>(effect.LayerCount()));
    for (int i = 0; i < effect.LayerCount(); ++i) {
        const EffectLayer& source = effect.Layer(i);
        const LayerSettings& settings = source.Settings();
        if (source.ComputedRefusal() != nullptr)
            std::cout << "Effect layer " << i << ": no computed mode: " << source.ComputedRefusal()
                      << "; the layer runs on the CPU" << std::endl;
        sprites = sprites || settings.drawMode == DRAW_POINT_SPRITES;
        computed = computed || source.Computed().Active();
        // A computed layer has no pool for the fill to read.
        LayerSettings fillSettings = settings;
        if (source.Computed().Active())
            fillSettings.capacity = 0;
        // A fade distance that is not a positive number draws hard edges.
        float softDistance = settings.soft && settings.softDistance > 0.0f && std::isfinite(settings.softDistance)
                                 ? settings.softDistance
                                 : 0.0f;
        // Aggregate order: fill, texture, softDistance, lit, heads, records, then the three CPU
        // arrays, which are sized below only for computed layers.
        layers.push_back(Layer{EffectVertexFill(fillSettings), LayerTexture(settings.texture, i), softDistance,
                               settings.lit, nullptr, nullptr, {}, {}, {}});
        // The heads get a second fill in billboard mode from the same settings, drawn as a second
        // call after the trails.
        if (settings.drawMode == DRAW_TRAILS && settings.trailHeads) {
            LayerSettings heads = settings;
            heads.drawMode = DRAW_BILLBOARDS;
            layers.back().heads = std::make_unique<EffectVertexFill>(heads);
        }
        // Texture 0 means the load failed or no name was given; there is nothing to set.
        if (layers.back().texture != 0) {
            // Mipmaps of a flipbook atlas mix neighbouring frames; particles
            // are seldom small enough on screen to need them.
            glBindTexture(GL_TEXTURE_2D, layers.back().texture);
            // Linear minification without mipmaps; the texture is unbound afterwards so no binding
            // is left behind.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    if (computed) {
        computedProgram = std::make_unique<EffectComputedProgram>(computedProgramSource);
        // Dropping the failed program makes ComputedOnGpu false, so DrawLayer takes the CPU's
        // closed form for every computed layer.
        if (!computedProgram->Ready()) {
            computedProgram.reset();
            std::cout << "Effect computed layers: no vertex program for them; computing their particles on the CPU"
                      << std::endl;
        }
        for (int i = 0; i < effect.LayerCount(); ++i) {
            const ComputedLayer& source = effect.Layer(i).Computed();
            if (!source.Active())
                continue;
            Layer& layer = layers[static_cast<size_t>(i)];
            if (computedProgram) {
                // Either buffer is sized once to the layer's capacity, so drawing a frame does not
                // allocate.
                layer.records = std::make_unique<ComputedRecordBuffer>(source.Capacity());
            } else {
                const size_t capacity = static_cast<size_t>(source.Capacity());
                layer.computedParticles.resize(capacity);
                layer.computedVertices.resize(capacity);
                layer.computedSizes.resize(capacity);
            }
        }
    }
    if (sprites) {
        spriteProgram = std::make_unique<EffectSpriteProgram>(spriteProgramSource);
        if (!spriteProgram->Ready()) {
            spriteProgram.reset();
            std::cout << "Effect point sprites: no vertex program for their sizes; drawing each layer's sprites "
                         "at the mean size of its particles"
                      << std::endl;
        }
    }
    // Runs after the sprite program is built because whether a soft sprite layer can use the
    // combined sprite program depends on it.
    MakeSoftPrograms(softProgramSource, spriteProgramSource);
}

void EffectRenderer::MakeSoftPrograms(const char* softProgramSource, const char* spriteProgramSource)
{
    bool softQuads = false, softSprites = false;
    for (const Layer& layer : layers) {
        if (layer.softDistance > 0.0f) {
            // A sprite layer without the sprite program is drawn at the mean size, so it counts
            // with the quads and needs the fragment-only program.
            bool sprite = layer.fill.Mode() == DRAW_POINT_SPRITES && spriteProgram;
            softSprites = softSprites || sprite;
            softQuads = softQuads || !sprite;
        }
    }
    if (!softQuads && !softSprites)
        return;
    // Each later step runs only while everything before it succeeded.
    bool ready = EffectSceneDepth::Supported() && softProgramSource != nullptr;
    if (ready && softQuads) {
        softProgram = std::make_unique<EffectSoftProgram>(softProgramSource);
        ready = softProgram->Ready();
    }
    if (ready && softSprites) {
        softSpriteProgram = std::make_unique<EffectSpriteProgram>(spriteProgramSource, softProgramSource);
        ready = softSpriteProgram->Ready();
        if (ready)
            softSpriteUniforms = EffectSoftProgram::Find(softSpriteProgram->Handle());
    }
    // All or nothing: any failure drops both programs and zeroes every layer's fade distance, so
    // DrawVertices never draws soft.
    if (!ready) {
        softProgram.reset();
        softSpriteProgram.reset();
        for (Layer& layer : layers)
            layer.softDistance = 0.0f;
        std::cout << "Effect soft particles: no depth texture or fragment program; drawing soft layers plainly"
                  << std::endl;
        return;
    }
    softLayers = true;
}

void EffectRenderer::CopySceneDepth()
{
    // Without soft layers nothing reads the depth, so the full-viewport copy is skipped.
    if (softLayers)
        ownDepth.Copy();
}

EffectRenderer::~EffectRenderer()
{
    // Layers without a texture hold 0 and are skipped.
    for (const Layer& layer : layers)
        if (layer.texture != 0)
            glDeleteTextures(1, &layer.texture);
}

void EffectRenderer::Draw(EffectLayerGroup group)
{
    // Until the first CopySceneDepth makes a texture, ownDepth has none, frameDepth stays null and
    // soft layers draw plainly.
    Draw(group, ownDepth);
}

void EffectRenderer::Draw(EffectLayerGroup group, const EffectSceneDepth& sceneDepth)
{
    // Returns before any GL query or state change when no layer of the group has particles.
    bool any = false;
    for (int i = 0; i < static_cast<int>(layers.size()); ++i)
        any = any || (HasParticles(effect.Layer(i)) && InGroup(layers[i].fill.Blend(), group));
    if (!any)
        return;

    GLfloat modelview[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, frameProjection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Pixels per world unit at one unit in front of the camera.
    float pixelsPerUnit = 0.5f * static_cast<float>(viewport[3]) * frameProjection[5];
    // Soft drawing also needs a copied depth texture for this frame.
    frameDepth = softLayers && sceneDepth.Texture() != 0 ? &sceneDepth : nullptr;

    // The attribute stacks keep everything changed here but the program (the
    // client one keeps the array buffer binding and the sprites' size array;
    // the enable one GL_VERTEX_PROGRAM_POINT_SIZE; the lighting one the
    // colour material and the material).
    GLhandleARB program = GLEW_ARB_shader_objects ? glGetHandleARB(GL_PROGRAM_OBJECT_ARB) : 0;
    // The pushes come before any change below, so the matching pops restore everything but the
    // program.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT | GL_POINT_BIT |
                 GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);

    // Layers start on the fixed pipeline; DrawVertices installs programs per call.
    if (GLEW_ARB_shader_objects)
        glUseProgramObjectARB(0);
    // Client arrays read through a bound buffer would be read as offsets
    // into it.
    if (GLEW_ARB_vertex_buffer_object)
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    // Only unit 0 textures and reads coordinates; arrays of other units
    // left enabled by the caller would be read past their ends.
    GLint units = 1;
    if (GLEW_ARB_multitexture)
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // Walks down to unit 0 so that unit 0 is the active and client-active unit afterwards, where
    // the layers' textures are bound.
    for (int unit = units - 1; unit >= 0; --unit) {
        if (GLEW_ARB_multitexture) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        }
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    // Secondary colour and fog coordinate arrays exist only from GL 1.4 on.
    if (GLEW_VERSION_1_4) {
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
        glDisableClientState(GL_FOG_COORD_ARRAY);
    }
    // The normal array is enabled later, only for lit draws.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisable(GL_LIGHTING);
    // Set once here so that enabling GL_COLOR_MATERIAL in a lit draw takes each vertex's colour as
    // its ambient and diffuse material.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    // Depth writes are off so translucent particles do not hide those drawn after them behind
    // them; depth tests stay as the caller left them.
    glDepthMask(GL_FALSE);
    // Each texel is multiplied by its vertex colour; untextured layers show the colour alone.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // One factor for every layer, so all layers are placed at the same moment between steps.
    float blendFactor = effect.BlendFactor();
    for (int i = 0; i < static_cast<int>(layers.size()); ++i)
        if (InGroup(layers[i].fill.Blend(), group))
            DrawLayer(layers[i], effect.Layer(i), blendFactor, modelview, pixelsPerUnit);

    glPopClientAttrib();
    glPopAttrib();
    // Restored last because the attribute stacks do not hold the program.
    if (GLEW_ARB_shader_objects)
        glUseProgramObjectARB(program);
}

int EffectRenderer::FillComputed(Layer& layer, const EffectLayer& source, float blendFactor, float& meanSize)
{
    const bool premultiply = source.Settings().blend == BLEND_PREMULTIPLIED;
    const int live = source.Computed().EvaluateAll(blendFactor, layer.computedParticles.data());
    int count = 0;
    double sizes = 0.0;
    for (int i = 0; i < live; ++i) {
        const ComputedParticle& p = layer.computedParticles[static_cast<size_t>(i)];
        // Particles with a non-finite position are skipped, so count can be smaller than live and
        // the arrays stay packed from index 0.
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z))
            continue;
        // Premultiplied: r = 1 with alpha 0.5 is stored as r = 0.5, while alpha stays 0.5 for the
        // blend's one-minus-alpha term.
        const float alpha = p.color.a, scale = premultiply ? alpha : 1.0f;
        layer.computedVertices[static_cast<size_t>(count)] =
            EffectVertex{p.position.x, p.position.y, p.position.z, 0.0f, 0.0f,
                         p.color.r * scale, p.color.g * scale, p.color.b * scale, alpha};
        // Negative sizes, and NaN (which fails the comparison), become 0.
        const float size = p.size > 0.0f ? p.size : 0.0f;
        layer.computedSizes[static_cast<size_t>(count)] = size;
        // Summed in double so a large count of small sizes keeps its precision.
        sizes += size;
        ++count;
    }
    // The mean is 0 when nothing was kept; DrawVertices then skips a sprite draw.
    meanSize = count > 0 ? static_cast<float>(sizes / count) : 0.0f;
    return count;
}

void EffectRenderer::DrawLayer(Layer& layer, const EffectLayer& source, float blendFactor,
                               const float modelview[16], float pixelsPerUnit)
{
    EffectVertexFill& fill = layer.fill;
    const bool computed = source.Computed().Active();
    const bool onGpu = computed && computedProgram != nullptr;
    LayerVertices drawn;
    int headCount = 0;
    if (onGpu) {
        // The draw covers every record slot whenever any particle is alive; a meanSize of 1 lets
        // the sprite check in DrawVertices pass.
        drawn.count = source.Computed().AnyAlive() ? source.Computed().Capacity() : 0;
        drawn.meanSize = 1.0f;
    } else if (computed) {
        drawn.count = FillComputed(layer, source, blendFactor, drawn.meanSize);
        drawn.vertices = layer.computedVertices.data();
        drawn.sizes = layer.computedSizes.data();
    } else {
        // Heads come from the same pool and factor but without the trails.
        drawn = Vertices(fill, fill.Fill(source.Pool(), blendFactor, modelview, &source.Trails()));
        headCount = layer.heads ? layer.heads->Fill(source.Pool(), blendFactor, modelview) : 0;
    }
    if (drawn.count == 0 && headCount == 0)
        return;
    // Set once, shared by the trails and their heads.
    SetBlend(fill.Blend());
    if (layer.texture != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, layer.texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (drawn.count > 0)
        DrawVertices(layer, fill, drawn, pixelsPerUnit, onGpu ? &source : nullptr, blendFactor);
    // Heads are billboards, so they take the quad branch of DrawVertices.
    if (headCount > 0)
        DrawVertices(layer, *layer.heads, Vertices(*layer.heads, headCount), pixelsPerUnit, nullptr, blendFactor);
}

EffectRenderer::LayerVertices EffectRenderer::Vertices(const EffectVertexFill& fill, int count)
{
    LayerVertices drawn;
    drawn.count = count;
    // PointSize serves as the mean size when no sprite program gives each sprite its own size.
    drawn.meanSize = fill.PointSize();
    drawn.vertices = fill.Vertices();
    drawn.sizes = fill.Sizes();
    return drawn;
}

// One draw call of `drawn`, made by `fill` (or, with `computed`, of that
// computed layer's records by the computed program), lit and soft as `layer`
// says (trails and ribbons are not lit: their strips have no normals;
// computed layers are neither lit nor soft).
void EffectRenderer::DrawVertices(const Layer& layer, const EffectVertexFill& fill, const LayerVertices& drawn,
                                  float pixelsPerUnit, const EffectLayer* computed, float blendFactor)
{
    bool points = fill.Mode() == DRAW_POINT_SPRITES;
    // Catches a size of zero or NaN: nothing is drawn and the call is not counted.
    if (points && !(drawn.meanSize * pixelsPerUnit > 0.0f))
        return;
    // Null only for a computed layer on the GPU, whose program supplies its own arrays.
    if (drawn.vertices != nullptr) {
        const EffectVertex* v = drawn.vertices;
        glVertexPointer(3, GL_FLOAT, sizeof(EffectVertex), &v->x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(EffectVertex), &v->s);
        glColorPointer(4, GL_FLOAT, sizeof(EffectVertex), &v->r);
    }
    // Each condition drops lighting: a layer not lit, strips, a fill without normals, or a GPU
    // computed draw.
    const bool lit = layer.lit && !fill.Strips() && fill.Normals() != nullptr && !computed;
    if (lit) {
        // Stride 0 reads the normals tightly packed, one per vertex.
        glNormalPointer(GL_FLOAT, 0, fill.Normals());
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_LIGHTING);
    }
    // Soft drawing needs this frame's depth too; without it the layer draws plainly.
    bool soft = layer.softDistance > 0.0f && frameDepth != nullptr && !computed;
    if (soft) {
        // The depth texture sits on its own unit; unit 0 is made active again so the layer's
        // texture stays bound there.
        glActiveTextureARB(GL_TEXTURE0_ARB + EffectSoftProgram::DEPTH_UNIT);
        glBindTexture(GL_TEXTURE_2D, frameDepth->Texture());
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // The soft fragment program for a layer drawn without the sprite
    // vertex program.
    const EffectSoftProgram* fragmentOnly = nullptr;
    // Sprites with the sprite program get the combined soft sprite program below; every other soft
    // draw uses the fragment-only one.
    if (soft && !(points && spriteProgram)) {
        fragmentOnly = softProgram.get();
        glUseProgramObjectARB(fragmentOnly->Handle());
        EffectSoftProgram::SetUniforms(fragmentOnly->Locations(), *frameDepth, frameProjection, layer.softDistance,
                                       fill.Blend(), layer.texture != 0);
    }
    if (points) {
        // One size for the whole draw, in world units: GL divides the size
        // by the distance along the view (sqrt(1 / d^2)).
        const GLfloat attenuation[3] = {0.0f, 0.0f, 1.0f};
        // Keeps {1, 1} if the query leaves it unset.
        GLfloat range[2] = {1.0f, 1.0f};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        // Size over d: a sprite of meanSize 0.5 at 300 pixels per unit and d = 10 covers 0.5 × 300
        // / 10 = 15 pixels.
        glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
        glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, 0.0f);
        // A minimum of 0 lets far sprites shrink below a pixel; the maximum is the hardware's
        // aliased limit.
        glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, range[1]);
        glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.0f);
        glPointSize(drawn.meanSize * pixelsPerUnit);
        glDisable(GL_POINT_SMOOTH);
        // Each sprite gets texture coordinates from 0 to 1 across its square.
        glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
        glEnable(GL_POINT_SPRITE_ARB);
        if (computed) {
            glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
            computedProgram->Draw(computed->Computed(), computed->Settings(), *layer.records, blendFactor,
                                  pixelsPerUnit);
            // Unbinds the buffer the computed program used, so later layers' client arrays are not
            // read as offsets into it.
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        } else if (spriteProgram) {
            // The program's size replaces the one above and its attenuation.
            glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
            const EffectSpriteProgram& program = soft ? *softSpriteProgram : *spriteProgram;
            // The soft uniforms are set after Begin, with the same depth and fade as the
            // fragment-only path.
            program.Begin(pixelsPerUnit, drawn.sizes, lit);
            if (soft)
                EffectSoftProgram::SetUniforms(softSpriteUniforms, *frameDepth, frameProjection, layer.softDistance,
                                               fill.Blend(), layer.texture != 0);
            glDrawArrays(GL_POINTS, 0, drawn.count);
            program.End();
        } else {
            // Every sprite takes the single glPointSize set above, from the mean size.
            glDrawArrays(GL_POINTS, 0, drawn.count);
        }
    } else {
        glDisable(GL_POINT_SPRITE_ARB);
        // Trails and ribbons are strips; every other mode draws four vertices per quad.
        glDrawArrays(fill.Strips() ? GL_TRIANGLE_STRIP : GL_QUADS, 0, drawn.count);
    }
    // Only the fragment-only program is unbound here; the sprite programs are ended by their own
    // End.
    if (fragmentOnly)
        glUseProgramObjectARB(0);
    // Counts every issued call, GPU computed draws included.
    ++drawCalls;
}
