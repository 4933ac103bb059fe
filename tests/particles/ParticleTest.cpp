/*
 * Checks a Particle's defaults and its step methods against hand arithmetic. UpdateParticle adds
 * frame time times gravity and force to the velocity first, then moves by that new velocity, and
 * takes ten times the frame time off the life, so a step of 0.5 s costs 5 (300 to 295).
 * UpdateParticleFaded sets alpha from the life left before it steps. LifeLeft gives the current
 * life over the life set, clamped at zero.
 */
#include "particles/Particle.h"

#include <gtest/gtest.h>

TEST(ParticleTest, Defaults)
{
    Particle particle;
    EXPECT_EQ(particle.GetPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(particle.GetVelocity(), Vector3(0, 0, 0));
    EXPECT_EQ(particle.GetLife(), 300.0f);
    EXPECT_EQ(particle.GetSize(), Vector3(1, 2, 1));
    const float* color = particle.GetColor();
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 0.4f);
    EXPECT_EQ(color[2], 0.0f);
    EXPECT_EQ(color[3], 0.5f);
}

TEST(ParticleTest, GravityAndForceChangeTheVelocityBeforeItMoves)
{
    Particle particle;
    particle.SetPosition(1, 2, 3);
    particle.SetVelocity(0, 10, 0);
    const Vector3 gravity(0, -25.5f, 0);
    const Vector3 force(-0.001f, 0, -0.5f);
    particle.UpdateParticle(force, gravity, 0.5f);
    // v = (0, 10, 0) + 0.5 * g + 0.5 * f; p += 0.5 * v (the new v).
    EXPECT_FLOAT_EQ(particle.GetVelocity().x, -0.0005f);
    // 0.5 * -25.5 = -12.75, so the y velocity after one step is -2.75, and the y position moves by
    // half of that.
    EXPECT_FLOAT_EQ(particle.GetVelocity().y, 10.0f - 12.75f);
    EXPECT_FLOAT_EQ(particle.GetVelocity().z, -0.25f);
    EXPECT_FLOAT_EQ(particle.GetPosition().x, 1.0f - 0.00025f);
    EXPECT_FLOAT_EQ(particle.GetPosition().y, 2.0f + 0.5f * (10.0f - 12.75f));
    EXPECT_FLOAT_EQ(particle.GetPosition().z, 3.0f - 0.125f);
    EXPECT_FLOAT_EQ(particle.GetLife(), 295.0f);

    // The force acts again on the next frame.
    particle.UpdateParticle(force, gravity, 0.5f);
    // The z velocity was -0.25 and gains another -0.25, so the force keeps adding each step.
    EXPECT_FLOAT_EQ(particle.GetVelocity().z, -0.5f);
}

TEST(ParticleTest, ALifeOfFifteenLastsOneAndAHalfSeconds)
{
    Particle particle;
    particle.SetLife(15);
    const Vector3 none;
    particle.UpdateParticle(none, none, 0.5f);
    // 15 minus 5 per step: 10 after the first step, 5 after the second.
    particle.UpdateParticle(none, none, 0.5f);
    EXPECT_GT(particle.GetLife(), 0.0f);
    particle.UpdateParticle(none, none, 0.5f);
    // The third step reaches exactly 0, and a life of 0 already counts as used up.
    EXPECT_LE(particle.GetLife(), 0.0f);
}

TEST(ParticleTest, FadingSetsAlphaToTheLifeLeftFirst)
{
    Particle particle;
    particle.SetColor(1, 1, 1, 0);
    particle.SetLife(20);
    const Vector3 none;
    particle.UpdateParticleFaded(none, none, 0.5f);
    EXPECT_FLOAT_EQ(particle.GetColor()[3], 1.0f); // measured before the step
    particle.UpdateParticleFaded(none, none, 0.5f);
    // The second call reads the life of 15 left by the first step, so alpha is 15/20 = 0.75.
    EXPECT_FLOAT_EQ(particle.GetColor()[3], 15.0f / 20.0f);

    Particle dead;
    dead.SetLife(0.0f);
    dead.UpdateParticleFaded(none, none, 0.0f);
    // With no life left the alpha is 0.1, not 0.
    EXPECT_FLOAT_EQ(dead.GetColor()[3], 0.1f);

    // A frame time of 0 moves nothing and uses up no life.
    Particle still;
    still.SetVelocity(3, 4, 5);
    still.UpdateParticleFaded(Vector3(1, 1, 1), Vector3(0, -9, 0), 0.0f);
    EXPECT_EQ(still.GetPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(still.GetVelocity(), Vector3(3, 4, 5));
    EXPECT_EQ(still.GetLife(), 300.0f);
}

TEST(ParticleTest, LifeLeftRunsFromOneToZeroAndStaysThere)
{
    const Vector3 none;
    Particle particle;
    particle.SetLife(20);
    EXPECT_EQ(particle.LifeLeft(), 1.0f);
    particle.UpdateParticle(none, none, 0.5f);
    // 20 - 10 * 0.5 = 15, and 15 / 20 = 0.75.
    EXPECT_FLOAT_EQ(particle.LifeLeft(), 0.75f);
    // The last step overshoots below 0.
    particle.UpdateParticle(none, none, 1.75f);
    // 15 - 10 * 1.75 = -2.5.
    ASSERT_LT(particle.GetLife(), 0.0f);
    EXPECT_EQ(particle.LifeLeft(), 0.0f);

    // A life range of (0, 0) gives lives of 0, whose reciprocal is infinite.
    Particle unborn;
    unborn.SetLife(0.0f);
    EXPECT_EQ(unborn.LifeLeft(), 0.0f);
}
