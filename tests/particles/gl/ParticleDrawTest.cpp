// The emitters with a real GL window: the values drawn at Emit and at rebirth,
// integration by the frame time, and the pixels and GL state of each path.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "ParticleWindowTest.h"
#include "core/Managers.h"
#include "particles/ParticleEmitter.h"
#include "particles/RainEmitter.h"
#include "particles/RandomRange.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

// Allocations through new and new[] are counted while HeapWatch::counting
// is set.
#include "HeapWatch.h"

namespace {

// Side in pixels of the square window, also the size LitExtent scans.
const int SIZE = 256;

using ParticleDrawTest = ParticleWindowTest<SIZE>;

// One particle at a fixed place, untextured, opaque.
void ConfigureSingle(ParticleEmitter& emitter, float x, float y, float z)
{
    // Equal bounds draw nothing from rand() and give min, so the particle is born exactly at the
    // emitter's position with no x, z or y velocity; without fading its alpha stays 1.
    emitter.SetPosition(x, y, z);
    emitter.SetSpawnRangeX(0, 0, 1.0f);
    emitter.SetSpawnRangeZ(0, 0, 1.0f);
    emitter.SetVelocityRangeY(0, 0, 1.0f);
    emitter.SetColor(1, 1, 1, 1);
    emitter.SetFade(false);
}

} // namespace

TEST_F(ParticleDrawTest, EmitDrawsOffsetsXZYThenVelocitiesXYZThenLife)
{
    ParticleEmitter fire;
    fire.SetPosition(40, 2, -40);
    fire.SetLifeRange(1, 15);
    fire.SetColor(1.0f, 0.4f, 0.0f, 0.0f);
    fire.SetSpawnRangeX(0, 30, 1.0f);
    fire.SetSpawnRangeZ(1, 10, 1.0f);
    fire.SetVelocityRangeY(50, 180, 10.0f);
    // Seeding 42 before Emit and again before the loop lets the loop replay Emit's draws one for
    // one.
    std::srand(42);
    CaptureOutput quiet(CaptureOutput::STDERR);
    fire.Emit(50, "Data/Particle/particle.png", true, false);
    quiet.Finish();
    ASSERT_EQ(fire.GetParticleCount(), 50);
    EXPECT_NE(fire.GetTexture(), 0u);

    std::srand(42);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        // Each particle takes four draws in this order: x offset, z offset, y velocity, life; x
        // and z velocity draw nothing through the default divisor of 0 with equal bounds.
        float x = 40 + static_cast<float>(0 + 1 + std::rand() % 30) / 1.0f;
        float z = -40 + static_cast<float>(1 + 1 + std::rand() % 9) / 1.0f;
        float y = 2 + 0.0f; // the default y range (0, 0) draws nothing
        // (50 + 1 + r % 130) / 10 gives 5.1 to 18.0.
        float velocityY = (50.0f + 1.0f + static_cast<float>(static_cast<unsigned>(std::rand()) % 130u)) / 10.0f;
        // A life range (1, 15) gives 2 to 15.
        float life = static_cast<float>(1u + 1u + static_cast<unsigned>(std::rand()) % 14u);
        const Particle& p = fire.GetParticle(i);
        EXPECT_EQ(p.GetPosition(), Vector3(x, y, z));
        EXPECT_EQ(p.GetVelocity(), Vector3(0, velocityY, 0));
        EXPECT_EQ(p.GetLife(), life);
        EXPECT_EQ(p.GetColor()[0], 1.0f);
        EXPECT_EQ(p.GetSize(), Vector3(1, 2, 1)) << "sprites keep the default size";
    }

    // A second Emit appends a pool and loads the texture again.
    GLuint first = fire.GetTexture();
    // The count grows from 50 to 60, and the texture is given a new name.
    fire.Emit(10, "Data/Particle/particle.png", false, false);
    EXPECT_EQ(fire.GetParticleCount(), 60);
    EXPECT_NE(fire.GetTexture(), first);
}

TEST_F(ParticleDrawTest, FrameTimeZeroMovesAndRebornsNothing)
{
    ParticleEmitter spray;
    spray.SetLifeRange(1, 2);
    spray.SetGravity(25.5f);
    spray.SetForce(1, 2, 3);
    CaptureOutput quiet(CaptureOutput::STDERR);
    // A missing texture file still gives 20 particles; stderr is captured during Emit.
    spray.Emit(20, "no/such.png", true, false);
    std::vector<Vector3> before;
    for (int i = 0; i < 20; ++i)
        before.push_back(spray.GetParticle(i).GetPosition());
    // Draw without a time takes the frame time from Utils, which no frame has set here, so nothing
    // moves.
    for (int frame = 0; frame < 5; ++frame)
        spray.Draw();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(spray.GetParticle(i).GetPosition(), before[static_cast<size_t>(i)]);
        // A life range (1, 2) always gives 1 + 1 + r % 1 = 2, and no life is used up.
        EXPECT_EQ(spray.GetParticle(i).GetLife(), 2.0f);
    }
}

TEST_F(ParticleDrawTest, DrawWithoutATimeTakesTheFrameTimeOfUtils)
{
    unsigned now = SDL_GetTicks();
    Managers::utils->UpdateFps(now);
    // Two FPS updates 250 ms apart make the frame time 0.25 s.
    Managers::utils->UpdateFps(now + 250);
    float dt = static_cast<float>(Managers::utils->GetFrameTime());
    ASSERT_NEAR(dt, 0.25f, 1e-4f);

    ParticleEmitter emitter;
    ConfigureSingle(emitter, 0, 0, -10);
    emitter.SetVelocityRangeY(4, 4, 1.0f);
    RainEmitter rain;
    rain.SetStartVelocity(0, -8, 0);
    CaptureOutput quiet(CaptureOutput::STDERR);
    emitter.Emit(1, "no/such.png", true, false);
    rain.Emit(1, 10.0f, 0.0f, "no/such.png");
    quiet.Finish();
    float particleY = emitter.GetParticle(0).GetPosition().y;
    float dropY = rain.GetDrop(0).GetPosition().y;

    emitter.Draw();
    rain.Draw();
    EXPECT_FLOAT_EQ(emitter.GetParticle(0).GetPosition().y, particleY + dt * 4.0f);
    // The particle rises by its y velocity of 4 and the drop falls by its start velocity of -8,
    // each times 0.25 s.
    EXPECT_FLOAT_EQ(rain.GetDrop(0).GetPosition().y, dropY - dt * 8.0f);
}

TEST_F(ParticleDrawTest, IntegratesByTheFrameTimeAndRebornsWithFreshValues)
{
    ParticleEmitter spray;
    spray.SetPosition(0, 10, 0);
    spray.SetLifeRange(1, 2); // a life of 2: gone after 0.2 s
    spray.SetGravity(25.5f);
    spray.SetVelocityRangeY(1, 1, 1.0f);
    spray.SetSpawnRangeX(0, 20, 1.0f);
    CaptureOutput quiet(CaptureOutput::STDERR);
    spray.Emit(3, "no/such.png", true, false);
    quiet.Finish();
    Vector3 start = spray.GetParticle(0).GetPosition();

    const float dt = 0.25f;
    spray.Draw(dt);
    const Particle& p = spray.GetParticle(0);
    // 1 + 0.25 * -25.5 = -5.375: a positive gravity pulls down.
    float velocityY = 1.0f + dt * -25.5f;
    EXPECT_FLOAT_EQ(p.GetVelocity().y, velocityY);
    EXPECT_FLOAT_EQ(p.GetPosition().y, start.y + dt * velocityY);
    // The life of 2 loses 10 * 0.25 = 2.5 and ends at -0.5.
    EXPECT_LE(p.GetLife(), 0.0f);

    // The next Draw gives it a new place, velocity and life first.
    std::srand(9);
    float x = SignedRangeValue(0, 20, 1.0f);
    SignedRangeValue(-10, 10, 100.0f); // z, the default range
    // One more rand() value is used between the z offset and the life, so it is drawn and dropped
    // here to keep the replay in step.
    float life = (std::rand(), LifeValue(1, 2));
    std::srand(9);
    spray.Draw(dt);
    EXPECT_FLOAT_EQ(p.GetPosition().x, x);
    // The rebirth sets the velocity back to 1 before the step, so the same -5.375 comes out.
    EXPECT_FLOAT_EQ(p.GetVelocity().y, 1.0f + dt * -25.5f);
    // The new life also loses 2.5 in the same Draw.
    EXPECT_FLOAT_EQ(p.GetLife(), life - 10.0f * dt);
}

TEST_F(ParticleDrawTest, RainOvershootingTheBottomLandsAsFarBelowTheTop)
{
    RainEmitter rain;
    rain.SetPosition(0, 0, -10);
    rain.SetRainRangeX(-150, 150, 1.0f);
    rain.SetRainRangeZ(-150, 150, 1.0f);
    // At 0.3 s a frame this falls 0.3 * 150.08 = 45.024 per Draw.
    rain.SetStartVelocity(0, -150.08f, 0);
    CaptureOutput quiet(CaptureOutput::STDERR);
    rain.Emit(300, 150.0f, 0.0f, "Data/Particle/rain.png");
    quiet.Finish();
    ASSERT_EQ(rain.GetDropCount(), 300);
    for (int i = 0; i < 300; ++i) {
        float y = rain.GetDrop(i).GetPosition().y;
        ASSERT_GE(y, 1.0f);
        ASSERT_LE(y, 150.0f);
    }

    const float dt = 0.3f;
    std::vector<float> heights;
    rain.Draw(dt);
    for (int i = 0; i < 300; ++i)
        heights.push_back(rain.GetDrop(i).GetPosition().y);
    rain.Draw(dt);
    int wrapped = 0;
    for (int i = 0; i < 300; ++i) {
        float before = heights[static_cast<size_t>(i)];
        float expected = before - dt * 150.08f;
        // A drop at or below 0 after the first Draw is wrapped before it moves: at -5 it goes to
        // 150 - 5 = 145, then to 145 - 45.024 = 99.976.
        if (before <= 0.0f) {
            ++wrapped;
            // d below the bottom becomes d below the top (centre height 0).
            expected = (0.0f + 150.0f) - std::fabs(0.0f - before) - dt * 150.08f;
        }
        EXPECT_NEAR(rain.GetDrop(i).GetPosition().y, expected, 1e-3f) << i;
    }
    // Drops born at heights up to 45.024 reach 0 or below after one frame, so the wrap is
    // exercised.
    EXPECT_GT(wrapped, 0);
}

TEST_F(ParticleDrawTest, SpriteSizeFollowsTheCameraDistance)
{
    struct Case {
        float distance;
        int side;
    };
    // 83 - 20/4 = 78; at 300 units 83 - 75 = 8 is not above 10, so 12.
    for (const Case& c : {Case{20.0f, 78}, Case{300.0f, 12}}) {
        SCOPED_TRACE(c.distance);
        ParticleEmitter emitter;
        ConfigureSingle(emitter, 0, 0, -c.distance);
        emitter.SetPointSize(83);
        CaptureOutput quiet(CaptureOutput::STDERR);
        emitter.Emit(1, "no/such.png", true, false);
        quiet.Finish();
        EXPECT_EQ(emitter.MinimumPointSize(c.distance), static_cast<float>(c.side));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        emitter.Draw();
        // The lit square's side equals the minimum point size, and a count of side * side means
        // every pixel in it is lit.
        Extent e = LitExtent(SIZE);
        EXPECT_EQ(e.Width(), c.side);
        EXPECT_EQ(e.Height(), c.side);
        EXPECT_EQ(e.count, c.side * c.side);
    }
    ParticleEmitter atCamera;
    atCamera.SetPointSize(9);
    // A size of 9 is not above 10, so the floor of 12 holds at any distance.
    EXPECT_EQ(atCamera.MinimumPointSize(0), 12.0f);
    atCamera.SetPointSize(60);
    EXPECT_EQ(atCamera.MinimumPointSize(0), 60.0f);
}

TEST_F(ParticleDrawTest, BillboardOfSizeOneTwoOneIsTwiceAsTallAsWide)
{
    ParticleEmitter emitter;
    ConfigureSingle(emitter, 0, 0, -10);
    emitter.SetParticleSize(1, 2, 1);
    CaptureOutput quiet(CaptureOutput::STDERR);
    emitter.Emit(1, "no/such.png", false, true);
    quiet.Finish();
    emitter.Draw();
    Extent e = LitExtent(SIZE);
    ASSERT_GT(e.count, 0);
    // The quad is 1 wide and 2 tall, so the lit area's height is twice its width.
    EXPECT_NEAR(static_cast<double>(e.Height()) / e.Width(), 2.0, 0.05);
    // The count may differ from the full rectangle by about one row and one column of edge pixels.
    EXPECT_NEAR(e.count, e.Width() * e.Height(), e.Width() + e.Height());
}

TEST_F(ParticleDrawTest, EachPathLeavesItsState)
{
    CaptureOutput quiet(CaptureOutput::STDERR);
    ParticleEmitter sprites;
    sprites.Emit(5, "no/such.png", true, true);
    ParticleEmitter quads;
    quads.Emit(5, "no/such.png", false, false);
    RainEmitter rain;
    rain.Emit(5, 10, 0, "no/such.png");
    quiet.Finish();

    GLint value = 0;
    // The depth test is turned off first, so the check below shows that the sprite Draw turns it
    // back on.
    glDisable(GL_DEPTH_TEST);
    sprites.Draw();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB));
    glGetIntegerv(GL_DEPTH_WRITEMASK, &value);
    EXPECT_EQ(value, GL_TRUE);
    GLfloat minimum = 0;
    glGetFloatv(GL_POINT_SIZE_MIN_ARB, &minimum);
    // The point size minimum stays at 12 after the sprite Draw.
    EXPECT_EQ(minimum, 12.0f);

    for (int path = 0; path < 2; ++path) {
        SCOPED_TRACE(path);
        glDisable(GL_TEXTURE_2D);
        // Texturing off and a REPLACE mode are set before each path, so the checks show that Draw
        // itself enables texturing and leaves MODULATE.
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        path == 0 ? quads.Draw() : rain.Draw();
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        glGetIntegerv(GL_DEPTH_WRITEMASK, &value);
        EXPECT_EQ(value, GL_TRUE);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        // No shader program is left bound after either path.
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleDrawTest, DrawAllocatesNothing)
{
    CaptureOutput quiet(CaptureOutput::STDERR);
    ParticleEmitter sprites;
    sprites.SetLifeRange(1, 2);
    // Each life of 2 loses 1.5 per 0.15 s frame, so particles are reborn every second frame.
    sprites.Emit(100, "no/such.png", true, false);
    ParticleEmitter quads;
    quads.SetLifeRange(1, 2);
    quads.Emit(100, "no/such.png", false, false);
    RainEmitter rain;
    rain.SetStartVelocity(0, -100, 0);
    // A drop falls 100 * 0.15 = 15 per frame, and drops born at up to 10 have wrapped by their
    // first frame.
    rain.Emit(100, 10, 0, "no/such.png");
    // The GL driver builds its programs at the first draw of each new state,
    // also of the state one emitter leaves for the next: the frames below are
    // drawn once before counting, so the test holds when it runs alone.
    for (int frame = 0; frame < 3; ++frame) {
        sprites.Draw(0.15f);
        quads.Draw(0.15f);
        rain.Draw(0.15f);
    }
    glFinish();
    quiet.Finish();

    // Frames of 0.15 s: lives run out and drops wrap, so rebirth and wrap run
    // too.
    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    for (int frame = 0; frame < 3; ++frame) {
        sprites.Draw(0.15f);
        quads.Draw(0.15f);
        rain.Draw(0.15f);
    }
    HeapWatch::counting = false;
    EXPECT_EQ(HeapWatch::allocations.load(), 0);
}

TEST_F(ParticleDrawTest, DrawWithEverySettingOnAllocatesNothing)
{
    // Sorting, colour and size over life on both paths, with rebirths. The
    // GL driver builds its programs at the first draw of a new state, so one
    // frame is drawn before counting; the second Emit after it grows the pool
    // that sorting orders.
    CaptureOutput quiet(CaptureOutput::STDERR);
    ParticleEmitter emitters[2];
    for (int path = 0; path < 2; ++path) {
        ParticleEmitter& e = emitters[path];
        e.SetLifeRange(1, 4);
        e.SetSpawnRangeZ(-50, 50, 1.0f);
        e.SetSortBackToFront(true);
        e.SetColorOverLife(1, 0, 0, 1, 0, 0, 1, 0);
        e.SetSizeOverLife(2.0f, 0.5f);
        e.Emit(100, "no/such.png", path == 0, true);
        // The first Draw comes before the second Emit, so the counted frames sort a pool grown to
        // 150.
        e.Draw(0.15f);
        e.Emit(50, "no/such.png", path == 0, true);
    }
    quiet.Finish();

    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    for (int frame = 0; frame < 3; ++frame)
        for (ParticleEmitter& e : emitters)
            e.Draw(0.15f);
    HeapWatch::counting = false;
    // Sorting, colour and size over life must reuse storage made before counting.
    EXPECT_EQ(HeapWatch::allocations.load(), 0);
}

TEST_F(ParticleDrawTest, ParticleTexturesSkipAnisotropicFiltering)
{
    GraphicsCore* graphics = Managers::graphicsCore;
    // Anisotropy is switched on while both textures load, and switched off again before the
    // checks.
    graphics->EnableAnisotropy();
    ASSERT_TRUE(graphics->IsAnisotropyEnabled());
    ParticleEmitter sprites;
    sprites.Emit(1, "Data/Particle/particle.png", true, false);
    RainEmitter rain;
    rain.Emit(1, 10, 0, "Data/Particle/rain.png");
    graphics->DisableAnisotropy();
    for (GLuint texture : {sprites.GetTexture(), rain.GetTexture()}) {
        ASSERT_NE(texture, 0u);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLfloat anisotropy = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        // A maximum anisotropy of 1.0 means the particle and rain textures were loaded without
        // anisotropic filtering.
        EXPECT_EQ(anisotropy, 1.0f);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}
