// The manager and the renderer's frame: culling by the camera's frustum,
// the order of effects, one draw call per layer, the GL state left as found
// and no allocation while updating and drawing.
//
// The heap watch replaces operator new for this whole test program.
#include "HeapWatch.h"

#include "EffectWindowTest.h"
#include "effects/EffectManager.h"
#include "scene/Frustum.h"

namespace {

using EffectManagerTest = EffectWindowTest;

Frustum CurrentFrustum()
{
    Frustum frustum;
    frustum.Extract();
    return frustum;
}

TEST_F(EffectManagerTest, AnEffectOutOfViewDrawsNothingAndIsUpdatedAsHidden)
{
    // Pausing while hidden: a hidden effect's clock stands still.
    EffectSettings settings;
    settings.culling = CULLING_PAUSE_WHEN_HIDDEN;
    settings.layers.push_back(StillParticle(Vector3(0, 0, -10), 2.0f, EffectColor{1, 0, 0, 1}));
    Effect inView(settings);
    settings.layers[0].shape.center = Vector3(0, 0, 10); // behind the camera
    Effect behind(settings);
    EffectManager manager;
    manager.Add(inView);
    manager.Add(behind);
    manager.Add(inView); // once only
    ASSERT_EQ(manager.Count(), 2);

    Frustum frustum = CurrentFrustum();
    // The first update sees both (their boxes are empty) and spawns.
    manager.Update(inView.StepSeconds(), frustum);
    ASSERT_EQ(behind.ParticleCount(), 1);
    std::int64_t behindSteps = behind.StepCount(), inViewSteps = inView.StepCount();
    manager.Update(0.5f, frustum);
    EXPECT_EQ(behind.StepCount(), behindSteps);
    EXPECT_EQ(inView.StepCount(), inViewSteps + 30);

    manager.Draw(frustum, Vector3());
    EXPECT_EQ(manager.DrawCallCount(), 1);
    ExpectPixel(CENTRE, CENTRE, 255, 0, 0);

    // With the one in view taken out, nothing is drawn at all.
    manager.Remove(inView);
    ASSERT_EQ(manager.Count(), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager.Draw(frustum, Vector3());
    EXPECT_EQ(manager.DrawCallCount(), 0);
    EXPECT_EQ(DrawnExtent().count, 0);
}

TEST_F(EffectManagerTest, BlendedLayersDrawFarthestEffectFirstAfterTheAdditiveOnes)
{
    // Added near first: the far green one must be drawn before the near red
    // one, and the near effect's additive blue layer before either alpha
    // layer, so the near red covers everything at the centre.
    EffectSettings nearSettings;
    nearSettings.layers.push_back(StillParticle(Vector3(0, 0, -8), 2.0f, EffectColor{1, 0, 0, 1}));
    nearSettings.layers.push_back(
        StillParticle(Vector3(0, 0, -6), 2.0f, EffectColor{0, 0, 1, 1}, DRAW_BILLBOARDS, BLEND_ADDITIVE));
    Effect nearEffect(nearSettings);
    Effect farEffect = MakeEffect(StillParticle(Vector3(0, 0, -12), 2.0f, EffectColor{0, 1, 0, 1}));
    EffectManager manager;
    manager.Add(nearEffect);
    manager.Add(farEffect);
    Frustum frustum = CurrentFrustum();
    manager.Update(nearEffect.StepSeconds(), frustum);
    manager.Draw(frustum, Vector3());
    ExpectPixel(CENTRE, CENTRE, 255, 0, 0);
}

TEST_F(EffectManagerTest, EachLayerIsOneDrawCall)
{
    EffectSettings settings;
    for (EffectDrawMode mode : {DRAW_POINT_SPRITES, DRAW_BILLBOARDS, DRAW_STRETCHED}) {
        LayerSettings layer;
        layer.capacity = 200;
        layer.rate = 0.0f;
        layer.bursts.push_back(EffectBurst{0.0f, 200, 1, 0.0f});
        layer.shape.center = Vector3(0, 0, -20);
        layer.life = 10.0f;
        layer.drawMode = mode;
        settings.layers.push_back(layer);
    }
    Effect effect(settings);
    effect.Update(0.1f);
    ASSERT_EQ(effect.ParticleCount(), 600);
    EffectRenderer renderer(effect);
    renderer.Draw();
    EXPECT_EQ(renderer.DrawCallCount(), 3);
    renderer.Draw(LAYERS_ADDITIVE);
    EXPECT_EQ(renderer.DrawCallCount(), 3) << "no additive layers";
    renderer.Draw(LAYERS_BLENDED);
    EXPECT_EQ(renderer.DrawCallCount(), 6);
    EXPECT_GT(DrawnExtent().count, 0);
}

// The GL state a draw may change, read back.
struct GlState {
    GLboolean blend, depthMask, texture2d, pointSprite, coordReplace, lighting, cullFace;
    GLint blendSource, blendDestination, textureBinding, arrayBuffer, activeTexture, clientActiveTexture;
    GLint envMode;
    GLboolean vertexArray, colorArray, texCoordArray, normalArray;
    GLfloat pointSize, pointSizeMin, pointSizeMax, attenuation[3];
    GLfloat modelview[16], projection[16];
    GLhandleARB program;

    static GlState Read()
    {
        GlState s;
        s.blend = glIsEnabled(GL_BLEND);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        s.texture2d = glIsEnabled(GL_TEXTURE_2D);
        s.pointSprite = glIsEnabled(GL_POINT_SPRITE_ARB);
        GLint replace = 0;
        glGetTexEnviv(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, &replace);
        s.coordReplace = static_cast<GLboolean>(replace);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.cullFace = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
        glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.textureBinding);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &s.arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &s.activeTexture);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &s.clientActiveTexture);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
        s.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        s.colorArray = glIsEnabled(GL_COLOR_ARRAY);
        s.texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        s.normalArray = glIsEnabled(GL_NORMAL_ARRAY);
        glGetFloatv(GL_POINT_SIZE, &s.pointSize);
        glGetFloatv(GL_POINT_SIZE_MIN_ARB, &s.pointSizeMin);
        glGetFloatv(GL_POINT_SIZE_MAX_ARB, &s.pointSizeMax);
        glGetFloatv(GL_POINT_DISTANCE_ATTENUATION_ARB, s.attenuation);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        s.program = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
        return s;
    }
};

// A linked program that paints everything black.
GLhandleARB BlackProgram()
{
    const char* source = "void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0); }";
    GLhandleARB shader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    glShaderSourceARB(shader, 1, &source, nullptr);
    glCompileShaderARB(shader);
    GLhandleARB program = glCreateProgramObjectARB();
    glAttachObjectARB(program, shader);
    glLinkProgramARB(program);
    glDeleteObjectARB(shader);
    return program;
}

TEST_F(EffectManagerTest, DrawingLeavesTheGlStateAsItFoundIt)
{
    // A textured point-sprite layer and a textured quad layer, drawn into a
    // state unlike the one they set: a buffer bound to GL_ARRAY_BUFFER
    // (client arrays read through it would draw nothing) and a program that
    // paints black.
    LayerSettings sprites = StillParticle(Vector3(-2, 0, -10), 2.0f, EffectColor{1, 0, 0, 1}, DRAW_POINT_SPRITES,
                                          BLEND_ADDITIVE);
    sprites.texture = WriteCells("white", 1, 1, 2, {{255, 255, 255, 255}});
    LayerSettings quads = StillParticle(Vector3(2, 0, -10), 2.0f, EffectColor{0, 1, 0, 1});
    quads.texture = sprites.texture;
    // And a trail with its head, and a ribbon, rising above them.
    LayerSettings trail = OneParticle(Vector3(0, 2, -10), Vector3(0, 3, 0));
    trail.drawMode = DRAW_TRAILS;
    trail.trailHeads = true;
    trail.texture = sprites.texture;
    LayerSettings ribbon = trail;
    ribbon.drawMode = DRAW_RIBBON;
    ribbon.capacity = 5;
    ribbon.bursts[0].count = 5;
    ribbon.shape.kind = SHAPE_LINE;
    EffectSettings settings;
    settings.layers = {sprites, quads, trail, ribbon};
    Effect effect(settings);
    effect.Update(6 * effect.StepSeconds());
    EffectRenderer renderer(effect);

    GLuint buffer = 0, texture = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, 64, nullptr, GL_STATIC_DRAW_ARB);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glPointSize(3.0f);
    glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, 12.0f);
    const GLfloat attenuation[3] = {0.01f, 0.002f, 0.01f};
    glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    GLhandleARB program = BlackProgram();
    glUseProgramObjectARB(program);
    GlState before = GlState::Read();
    ASSERT_NE(before.program, 0u);

    renderer.Draw();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GlState after = GlState::Read();
    glUseProgramObjectARB(0);
    glDeleteObjectARB(program);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDeleteBuffersARB(1, &buffer);
    glDeleteTextures(1, &texture);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    EXPECT_EQ(renderer.DrawCallCount(), 5);
    ExpectPixel(CENTRE - static_cast<int>(2 * PixelsPerUnit(10)), CENTRE, 255 + 0, 51, 51);
    ExpectPixel(CENTRE + static_cast<int>(2 * PixelsPerUnit(10)), CENTRE, 0, 255, 0);
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.depthMask, before.depthMask);
    EXPECT_EQ(after.texture2d, before.texture2d);
    EXPECT_EQ(after.pointSprite, before.pointSprite);
    EXPECT_EQ(after.coordReplace, before.coordReplace);
    EXPECT_EQ(after.lighting, before.lighting);
    EXPECT_EQ(after.cullFace, before.cullFace);
    EXPECT_EQ(after.blendSource, before.blendSource);
    EXPECT_EQ(after.blendDestination, before.blendDestination);
    EXPECT_EQ(after.textureBinding, before.textureBinding);
    EXPECT_EQ(after.arrayBuffer, before.arrayBuffer);
    EXPECT_EQ(after.activeTexture, before.activeTexture);
    EXPECT_EQ(after.clientActiveTexture, before.clientActiveTexture);
    EXPECT_EQ(after.envMode, before.envMode);
    EXPECT_EQ(after.vertexArray, before.vertexArray);
    EXPECT_EQ(after.colorArray, before.colorArray);
    EXPECT_EQ(after.texCoordArray, before.texCoordArray);
    EXPECT_EQ(after.normalArray, before.normalArray);
    EXPECT_EQ(after.pointSize, before.pointSize);
    EXPECT_EQ(after.pointSizeMin, before.pointSizeMin);
    EXPECT_EQ(after.pointSizeMax, before.pointSizeMax);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after.attenuation[i], before.attenuation[i]);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(after.modelview[i], before.modelview[i]);
        EXPECT_EQ(after.projection[i], before.projection[i]);
    }
    EXPECT_EQ(after.program, before.program);
}

TEST_F(EffectManagerTest, UpdatingAndDrawingAllocateNothing)
{
    LayerSettings sparks;
    sparks.capacity = 300;
    sparks.rate = 400.0f;
    sparks.shape.center = Vector3(0, 0, -15);
    sparks.shape.direction = DIRECTION_CONE;
    sparks.shape.spreadAngle = 60.0f;
    sparks.speed = ValueRange(1.0f, 3.0f);
    sparks.life = ValueRange(0.2f, 1.0f);
    sparks.blend = BLEND_ADDITIVE;
    sparks.drawMode = DRAW_STRETCHED;
    LayerSettings smoke = sparks;
    smoke.blend = BLEND_ALPHA;
    smoke.drawMode = DRAW_BILLBOARDS;
    smoke.rotationSpeed = ValueRange(-90.0f, 90.0f);
    // Soft and lit: the scene's depth copied each frame, the normals filled.
    smoke.soft = true;
    smoke.lit = true;
    smoke.normals = NORMALS_SPHERICAL;
    LayerSettings dots = sparks;
    dots.drawMode = DRAW_POINT_SPRITES;
    dots.blend = BLEND_PREMULTIPLIED;
    dots.soft = true;
    dots.lit = true;
    LayerSettings streaks = smoke;
    streaks.drawMode = DRAW_TRAILS;
    streaks.trailHeads = true;
    streaks.trailInterval = 0.02f;
    LayerSettings ribbon = sparks;
    ribbon.drawMode = DRAW_RIBBON;
    EffectSettings settings;
    settings.layers = {sparks, smoke, dots, streaks, ribbon};
    Effect first(settings);
    settings.position = Vector3(3, 0, -5);
    Effect second(settings);
    EffectManager manager;
    manager.Add(first);
    manager.Add(second);
    Frustum frustum = CurrentFrustum();

    // The GL driver builds (and allocates for) its code for each new state
    // on first use: a few frames first, with the effects full.
    for (int frame = 0; frame < 60; ++frame) {
        manager.Update(1.0f / 60.0f, frustum);
        manager.Draw(frustum, Vector3());
    }
    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    for (int frame = 0; frame < 60; ++frame) {
        manager.Update(1.0f / 60.0f, frustum);
        manager.Draw(frustum, Vector3());
    }
    HeapWatch::counting = false;
    EXPECT_EQ(HeapWatch::allocations, 0);
    EXPECT_GT(first.ParticleCount(), 100);
    // Every layer of both in every frame, the trails' heads one call more.
    EXPECT_EQ(manager.DrawCallCount(), 12 * 120);
}

} // namespace
