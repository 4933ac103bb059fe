#include "../ComputedFixtures.h"
#include "CaptureOutput.h"
#include "HeapWatchRecord.h"
#include "EffectWindowTest.h"
#include "PictureCompare.h"

#include <string>

namespace {

class EffectComputedDrawTest : public EffectWindowTest {};

// A fountain of sparks in front of the camera: constant life, a ring that
// fills (rate x life above the capacity), a burst each loop, size and colour
// curves, gravity, wind and drag, additive point sprites.
LayerSettings Fountain(bool computed)
{
    LayerSettings layer;
    layer.computed = computed;
    layer.capacity = 180;
    layer.rate = 220.0f;
    layer.bursts.push_back(EffectBurst{0.1f, 30, 1, 0.0f});
    layer.duration = 1.0f;
    layer.shape.kind = SHAPE_DISC;
    layer.shape.radius = 0.3f;
    layer.shape.center = Vector3(0.0f, -2.5f, -10.0f);
    layer.shape.direction = DIRECTION_CONE;
    layer.shape.spreadAngle = 35.0f;
    layer.life = 0.8f;
    layer.speed = ValueRange(5.0f, 8.0f);
    layer.size = ValueRange(0.15f, 0.3f);
    layer.color = ColorRange(EffectColor{1, 0.6f, 0.2f, 1}, EffectColor{0.3f, 0.5f, 1, 0.7f});
    layer.sizeOverLife = Curve({{0, 0.4f}, {0.2f, 1}, {1, 0.6f}});
    layer.colorOverLife.AddColorKey(0.0f, 1, 1, 1);
    layer.colorOverLife.AddColorKey(0.6f, 1, 0.4f, 0.2f);
    layer.colorOverLife.AddAlphaKey(0.5f, 1);
    layer.colorOverLife.AddAlphaKey(1.0f, 0.6f);
    layer.forces = {EffectForce::Gravity(Vector3(0, -9.8f, 0)), EffectForce::Constant(Vector3(1.5f, 0, 0)),
                    EffectForce::Drag(0.6f)};
    layer.drawMode = DRAW_POINT_SPRITES;
    layer.blend = BLEND_ADDITIVE;
    return layer;
}

std::vector<GlWindow::Rgba> Draw(EffectRenderer& renderer)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.Draw();
    return GlWindow::ReadPixels(0, 0, SIZE, SIZE);
}

// Pixels whose red, green or blue differ by more than `channel`, and the
// pixels lit (away from the background) in `a`.
struct Difference {
    int differing = 0;
    int lit = 0;
};

Difference Compare(const std::vector<GlWindow::Rgba>& a, const std::vector<GlWindow::Rgba>& b, int channel)
{
    Difference d;
    const int background = static_cast<int>(BACKGROUND[0] * 255.0f + 0.5f);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int dr = std::abs(a[i].r - b[i].r), dg = std::abs(a[i].g - b[i].g), db = std::abs(a[i].b - b[i].b);
        d.differing += std::max(dr, std::max(dg, db)) > channel;
        d.lit += std::abs(a[i].r - background) + std::abs(a[i].g - background) + std::abs(a[i].b - background) > 6;
    }
    return d;
}

// The vertex program against the CPU's closed form, and both against the
// stepped CPU path, by pixels at several times: within the first loop, just
// before and just after the loop's wrap (with the ring full), between two
// steps, and late.
TEST_F(EffectComputedDrawTest, TheVertexProgramDrawsTheClosedFormsPicture)
{
    Effect computed = MakeEffect(Fountain(true), 11), stepped = MakeEffect(Fountain(false), 11);
    EffectRenderer gpu(computed), cpu(computed, EffectSpriteProgram::SOURCE, EffectSoftProgram::SOURCE, nullptr), path(stepped);
    ASSERT_TRUE(gpu.ComputedOnGpu());
    ASSERT_FALSE(cpu.ComputedOnGpu());
    float done = 0.0f;
    for (float time : {0.3f, 0.9752f, 1.0083f, 1.4f, 2.6171f}) {
        SCOPED_TRACE(::testing::Message() << "time " << time);
        computed.Update(time - done);
        stepped.Update(time - done);
        done = time;
        ASSERT_EQ(computed.ParticleCount(), stepped.ParticleCount());
        std::vector<GlWindow::Rgba> byGpu = Draw(gpu), byCpu = Draw(cpu), byPath = Draw(path);
        // Colours within one step of 8 bits; a sprite whose centre sits
        // within rounding of a pixel's edge may cover a pixel more or less.
        Difference closed = Compare(byGpu, byCpu, 1), paths = Compare(byGpu, byPath, 1);
        EXPECT_GT(closed.lit, 300);
        EXPECT_LE(closed.differing, 8) << "of " << closed.lit << " lit";
        EXPECT_LE(paths.differing, 8) << "of " << paths.lit << " lit";
    }
    EXPECT_GT(computed.ParticleCount(), 100);
}

// The fountain a second and a half in, against its stored picture: the
// vertex program's and the stepped CPU path's pictures both match it, so the
// two paths cannot drift apart together.
TEST_F(EffectComputedDrawTest, BothPathsMatchTheReferencePicture)
{
    Effect computed = MakeEffect(Fountain(true), 11), stepped = MakeEffect(Fountain(false), 11);
    EffectRenderer gpu(computed), path(stepped);
    computed.Update(1.5f);
    stepped.Update(1.5f);
    const PictureTolerance tolerance{1, 0.001};
    EXPECT_TRUE(MatchesReferencePicture("effects_computed", SIZE, SIZE, Draw(gpu), tolerance));
    EXPECT_TRUE(MatchesReferencePicture("effects_computed", SIZE, SIZE, Draw(path), tolerance));
}

// Blended by alpha and premultiplied alpha: the vertex program and the
// CPU's closed form draw the same (both in birth order, unsorted).
TEST_F(EffectComputedDrawTest, AlphaAndPremultipliedLayersDrawAlike)
{
    for (EffectBlend blend : {BLEND_ALPHA, BLEND_PREMULTIPLIED}) {
        SCOPED_TRACE(::testing::Message() << "blend " << blend);
        LayerSettings layer = Fountain(true);
        layer.blend = blend;
        layer.color = ColorRange(EffectColor{1, 0.6f, 0.2f, 0.8f}, EffectColor{0.3f, 0.5f, 1, 0.3f});
        Effect effect = MakeEffect(layer, 4);
        EffectRenderer gpu(effect), cpu(effect, EffectSpriteProgram::SOURCE, EffectSoftProgram::SOURCE, nullptr);
        effect.Update(1.23f);
        Difference d = Compare(Draw(gpu), Draw(cpu), 1);
        EXPECT_GT(d.lit, 300);
        EXPECT_LE(d.differing, 8);
    }
}

// Updating and drawing computed layers, by the program and by the CPU's
// closed form, allocate nothing once the GL driver has built its code.
TEST_F(EffectComputedDrawTest, UpdatingAndDrawingAllocateNothing)
{
    Effect effect = MakeEffect(Fountain(true), 9);
    EffectRenderer gpu(effect), cpu(effect, EffectSpriteProgram::SOURCE, EffectSoftProgram::SOURCE, nullptr);
    for (int frame = 0; frame < 60; ++frame) {
        effect.Update(1.0f / 60.0f);
        gpu.Draw();
        cpu.Draw();
    }
    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    for (int frame = 0; frame < 60; ++frame) {
        effect.Update(1.0f / 60.0f);
        gpu.Draw();
        cpu.Draw();
    }
    HeapWatch::counting = false;
    EXPECT_EQ(HeapWatch::allocations, 0);
    EXPECT_EQ(gpu.DrawCallCount(), 120);
}

// One draw call per computed layer, nothing drawn once all have died, and
// every GL state the computed draw changes is as it was.
TEST_F(EffectComputedDrawTest, OneDrawCallAndTheGlStateKept)
{
    LayerSettings layer = Fountain(true);
    layer.looping = false;
    Effect effect = MakeEffect(layer, 2);
    EffectRenderer renderer(effect);
    effect.Update(0.5f);

    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, 64, nullptr, GL_STATIC_DRAW_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableVertexAttribArrayARB(3);
    glVertexAttribPointerARB(3, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDisable(GL_BLEND);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    auto enabled = [](GLuint attribute) {
        GLint on = 0;
        glGetVertexAttribivARB(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
        return on;
    };
    renderer.Draw();
    EXPECT_EQ(renderer.DrawCallCount(), 1);
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE_ARB));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB));
    for (GLuint a = 0; a < 5; ++a)
        EXPECT_EQ(enabled(a), a == 3 ? 1 : 0) << "attribute " << a;
    glDisableVertexAttribArrayARB(3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDeleteBuffersARB(1, &buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    effect.Update(2.0f);
    ASSERT_TRUE(effect.IsFinished());
    renderer.Draw();
    EXPECT_EQ(renderer.DrawCallCount(), 1);
}

// Without the vertex program (no shaders, or one that does not build) the
// renderer says so once and draws the CPU's closed form; without any
// shader at all the sprites take their mean size. A refused layer says why.
TEST_F(EffectComputedDrawTest, WithoutShadersTheCpuClosedFormDrawsAfterOneLine)
{
    Effect effect = MakeEffect(Fountain(true), 3);
    effect.Update(0.6f);
    CaptureOutput capture;
    EffectRenderer broken(effect, EffectSpriteProgram::SOURCE, EffectSoftProgram::SOURCE, "#version 110\nvoid main() { nonsense; }\n");
    EffectRenderer bare(effect, nullptr, nullptr, nullptr);
    std::string said = capture.Finish();
    EXPECT_FALSE(broken.ComputedOnGpu());
    EXPECT_NE(said.find("Effect computed layers: no vertex program for them; computing their particles on the CPU"),
              std::string::npos)
        << said;
    EffectRenderer gpu(effect);
    std::vector<GlWindow::Rgba> byGpu = Draw(gpu), byCpu = Draw(broken), byBare = Draw(bare);
    Difference d = Compare(byGpu, byCpu, 1);
    EXPECT_GT(d.lit, 300);
    EXPECT_LE(d.differing, 8);
    // All at one size: not the same picture, but the same sparks.
    Difference bareLit = Compare(byBare, byGpu, 2);
    EXPECT_GT(bareLit.lit, 150);
    EXPECT_EQ(bare.DrawCallCount(), 1);

    LayerSettings refused = Fountain(true);
    refused.forces.push_back(EffectForce::Turbulence(2, 1));
    Effect cpuOnly = MakeEffect(refused);
    CaptureOutput again;
    EffectRenderer renderer(cpuOnly);
    said = again.Finish();
    EXPECT_NE(said.find("Effect layer 0: no computed mode: the turbulence force has no closed form in time; the layer "
                        "runs on the CPU"),
              std::string::npos)
        << said;
    EXPECT_FALSE(renderer.ComputedOnGpu());
}

}
