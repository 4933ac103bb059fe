#include "EffectFixtures.h"
#include "effects/EffectNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const float H = 1.0f / 60.0f;

Effect WithForces(const Vector3& start, const Vector3& velocity, std::vector<EffectForce> forces)
{
    LayerSettings layer = OneParticle(start, velocity);
    layer.forces = std::move(forces);
    return MakeEffect(layer);
}

TEST(EffectForce, GravityGivesTheDiscreteSumOfTheFixedStep)
{
    const Vector3 g(1.0f, -9.8f, 0.5f);
    Effect effect = WithForces(Vector3(0, 0, 0), Vector3(0, 0, 0), {EffectForce::Gravity(g)});
    // The velocity gains g h each step before the particle moves by it:
    // after n steps v = n g h and x = g h^2 n (n + 1) / 2.
    for (int n : {1, 2, 60, 120}) {
        effect.Seek(n * H);
        ASSERT_EQ(effect.StepCount(), n);
        Vector3 x = ParticlePosition(effect), v = ParticleVelocity(effect);
        const float sum = H * H * n * (n + 1) / 2.0f;
        EXPECT_NEAR(v.y, g.y * H * n, 1e-4f * n) << n;
        EXPECT_NEAR(x.x, g.x * sum, 1e-5f * n) << n;
        EXPECT_NEAR(x.y, g.y * sum, 1e-5f * n) << n;
        EXPECT_NEAR(x.z, g.z * sum, 1e-5f * n) << n;
    }
}

TEST(EffectForce, DragDecaysByTheStepFactorAndConstantForceAdds)
{
    Effect effect = WithForces(Vector3(0, 0, 0), Vector3(3, 0, 0), {EffectForce::Drag(2.0f)});
    for (int n : {1, 30, 90}) {
        effect.Seek(n * H);
        EXPECT_NEAR(ParticleVelocity(effect).x, 3.0f * std::pow(std::exp(-2.0f * H), n), 1e-5f) << n;
    }
    // Wind and gravity are both accelerations, added in turn.
    Effect windy = WithForces(Vector3(0, 0, 0), Vector3(0, 0, 0),
                              {EffectForce::Constant(Vector3(2, 0, 0)), EffectForce::Gravity(Vector3(0, -1, 0))});
    windy.Seek(30 * H);
    EXPECT_NEAR(ParticleVelocity(windy).x, 1.0f, 1e-5f);
    EXPECT_NEAR(ParticleVelocity(windy).y, -0.5f, 1e-5f);
}

// Drag shrinks every axis of the velocity by the same factor.
TEST(EffectForce, DragActsOnEveryAxis)
{
    Effect effect = WithForces(Vector3(0, 0, 0), Vector3(3, -2, 1), {EffectForce::Drag(2.0f)});
    effect.Seek(30 * H);
    const float factor = std::pow(std::exp(-2.0f * H), 30);
    const Vector3 v = ParticleVelocity(effect);
    EXPECT_NEAR(v.x, 3.0f * factor, 1e-5f);
    EXPECT_NEAR(v.y, -2.0f * factor, 1e-5f);
    EXPECT_NEAR(v.z, 1.0f * factor, 1e-5f);
}

TEST(EffectForce, VortexKeepsTheDistanceToItsAxis)
{
    // Axes through (1, 0, 1); each particle starts 2 units from its axis and
    // drifts along it, which must not change its distance.
    const Vector3 centre(1, 0, 1);
    const Vector3 axes[] = {Vector3(0, 4, 0), Vector3(1, 1, 0.5f)};
    for (const Vector3& axis : axes) {
        const Vector3 k = Normalize(axis);
        const Vector3 across = Normalize(Cross(k, Vector3(0, 0, 1)));
        Effect effect = WithForces(centre + across * 2.0f, k * 0.5f, {EffectForce::Vortex(centre, axis, 90.0f)});
        for (int n = 1; n <= 120; ++n) {
            effect.Update(H);
            const Vector3 r = ParticlePosition(effect) - centre;
            const float distance = Length(r - k * Dot(r, k));
            ASSERT_NEAR(distance, 2.0f, 1e-4f) << "step " << n << " axis " << axis.x;
            ASSERT_NEAR(Dot(r, k), 0.5f * n * H, 1e-4f) << "step " << n << " axis " << axis.x;
        }
    }
    // A second at 90 degrees a second, right-handed about +y: a quarter turn
    // takes +x to -z.
    Effect effect = WithForces(Vector3(3, 0, 1), Vector3(0, 0, 0), {EffectForce::Vortex(centre, Vector3(0, 1, 0), 90)});
    effect.Seek(1.0f);
    EXPECT_NEAR(ParticlePosition(effect).x, 1.0f, 1e-3f);
    EXPECT_NEAR(ParticlePosition(effect).z, -1.0f, 1e-3f);
    // The velocity turns with the particle: +z becomes +x.
    Effect moving = WithForces(Vector3(1, 0, 1), Vector3(0, 0, 2), {EffectForce::Vortex(centre, Vector3(0, 1, 0), 90)});
    moving.Seek(1.0f);
    EXPECT_NEAR(ParticleVelocity(moving).x, 2.0f, 1e-4f);
    EXPECT_NEAR(ParticleVelocity(moving).z, 0.0f, 1e-4f);
}

TEST(EffectForce, AttractorFallsOffLinearlyToItsRadius)
{
    // One step: the velocity gains strength * (1 - d / radius) * h towards the
    // point (away from it when the strength is negative).
    struct Case {
        float distance;
        float strength;
        float expected;  // velocity along +x after the step
    };
    const Case cases[] = {
        {-2.0f, 6.0f, 6.0f * 0.5f * H},    // left of the point, pulled right
        {3.0f, 6.0f, -6.0f * 0.25f * H},   // right of it, pulled left, weaker
        {-2.0f, -6.0f, -6.0f * 0.5f * H},  // a repulsor pushes away
        {4.0f, 6.0f, 0.0f},                // at the radius: nothing
        {9.0f, 6.0f, 0.0f},                // beyond it: nothing
        {0.0f, 6.0f, 0.0f},                // at the point: nothing, no NaN
    };
    for (const Case& c : cases) {
        Effect effect = WithForces(Vector3(5 + c.distance, 2, 0), Vector3(0, 0, 0),
                                   {EffectForce::Attractor(Vector3(5, 2, 0), c.strength, 4.0f)});
        effect.Update(H);
        Vector3 v = ParticleVelocity(effect);
        EXPECT_NEAR(v.x, c.expected, 1e-6f) << c.distance << " " << c.strength;
        EXPECT_EQ(v.y, 0.0f);
    }
}

TEST(EffectForce, SpeedLimitAndTheOrderOfForces)
{
    Effect fast = WithForces(Vector3(0, 0, 0), Vector3(6, 8, 0), {EffectForce::SpeedLimit(5.0f)});
    fast.Update(H);
    EXPECT_NEAR(ParticleVelocity(fast).x, 3.0f, 1e-5f);
    EXPECT_NEAR(ParticleVelocity(fast).y, 4.0f, 1e-5f);
    Effect slow = WithForces(Vector3(0, 0, 0), Vector3(0, 2, 0), {EffectForce::SpeedLimit(5.0f)});
    slow.Update(H);
    EXPECT_EQ(ParticleVelocity(slow).y, 2.0f);

    // The limit last caps what gravity added; the limit first lets it through.
    Effect limitLast = WithForces(Vector3(0, 0, 0), Vector3(0, -5, 0),
                                  {EffectForce::Gravity(Vector3(0, -60, 0)), EffectForce::SpeedLimit(5.0f)});
    Effect limitFirst = WithForces(Vector3(0, 0, 0), Vector3(0, -5, 0),
                                   {EffectForce::SpeedLimit(5.0f), EffectForce::Gravity(Vector3(0, -60, 0))});
    limitLast.Update(H);
    limitFirst.Update(H);
    EXPECT_NEAR(ParticleVelocity(limitLast).y, -5.0f, 1e-5f);
    EXPECT_NEAR(ParticleVelocity(limitFirst).y, -6.0f, 1e-5f);
}

TEST(EffectNoise, SmoothZeroOnLatticeAndFixedBySeed)
{
    EffectNoise a(7), same(7), other(8);
    int differ = 0;
    for (int i = 0; i < 200; ++i) {
        const float x = i * 0.37f - 30.0f, y = i * 0.11f, z = 5.0f - i * 0.23f;
        Vector3 v = a.SampleVector(x, y, z);
        Vector3 w = same.SampleVector(x, y, z);
        ASSERT_TRUE(v == w) << i;
        differ += other.Sample(x, y, z) != v.x;
        for (float c : {v.x, v.y, v.z})
            ASSERT_LE(std::fabs(c), 1.5f) << i;
        // The channels are independent fields, not copies of one another.
        differ += v.x != v.y;
    }
    EXPECT_GT(differ, 350);
    EXPECT_EQ(a.Sample(3, -4, 12), 0.0f);
    // A walk through many cells in small steps: no jumps anywhere.
    float last = a.Sample(-3.1f, 0.2f, 7.3f), largest = 0.0f;
    for (int i = 1; i <= 20000; ++i) {
        const float d = i * 5e-4f;
        const float v = a.Sample(-3.1f + d, 0.2f + 0.7f * d, 7.3f - 0.4f * d);
        largest = std::max(largest, std::fabs(v - last));
        last = v;
    }
    EXPECT_LT(largest, 0.005f);
    // Nor where the cells meet: either side of each plane.
    const float e = 1e-4f;
    for (int i = 0; i < 100; ++i) {
        const float k = static_cast<float>(i % 10 - 5), u = i * 0.137f, w = 0.5f - i * 0.071f;
        EXPECT_NEAR(a.Sample(k - e, u, w), a.Sample(k + e, u, w), 0.01f) << i;
        EXPECT_NEAR(a.Sample(u, k - e, w), a.Sample(u, k + e, w), 0.01f) << i;
        EXPECT_NEAR(a.Sample(u, w, k - e), a.Sample(u, w, k + e), 0.01f) << i;
    }
    // Far and odd coordinates give values, not traps.
    EXPECT_TRUE(std::isfinite(a.Sample(1e30f, -1e30f, std::nanf(""))));
}

TEST(EffectForce, TurbulenceFollowsTheSeedsField)
{
    auto run = [](std::uint64_t seed) {
        LayerSettings layer = OneParticle(Vector3(0.3f, 0.6f, 0.2f), Vector3(0, 0, 0));
        layer.forces.push_back(EffectForce::Turbulence(5.0f, 0.7f));
        Effect effect = MakeEffect(layer, seed);
        effect.Seek(1.0f);
        return ParticleVelocity(effect);
    };
    Vector3 a = run(3);
    EXPECT_TRUE(a == run(3));
    EXPECT_FALSE(a == run(4));
    EXPECT_GT(Length(a), 0.01f);

    // One step adds at most strength x step x the field's largest value.
    LayerSettings layer = OneParticle(Vector3(0.3f, 0.6f, 0.2f), Vector3(0, 0, 0));
    layer.forces.push_back(EffectForce::Turbulence(5.0f, 0.7f));
    Effect effect = MakeEffect(layer, 3);
    effect.Update(H);
    const float v = ParticleVelocity(effect).y;
    EXPECT_NE(v, 0.0f);
    EXPECT_LE(std::fabs(v), 1.5f * 5.0f * H);
}

}
