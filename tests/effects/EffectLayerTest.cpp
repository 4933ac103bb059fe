#include "EffectFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const float H = 1.0f / 60.0f;

float Value(const Effect& effect, ParticleAttribute attribute, int index = 0)
{
    return effect.Layer(0).Pool().Data(attribute)[index];
}

TEST(EffectLayer, OverLifeCurvesMultiplyTheStartValues)
{
    LayerSettings layer = OneParticle(Vector3(0, 0, 0), Vector3(0, 6, 0));
    layer.life = 1.0f;
    layer.size = 2.0f;
    layer.sizeOverLife = Curve({{0, 1}, {1, 0}});
    layer.color = EffectColor{1.0f, 0.5f, 0.8f, 1.0f};
    layer.colorOverLife.AddColorKey(0, 1, 1, 0);
    layer.colorOverLife.AddColorKey(1, 0, 1, 0);
    layer.colorOverLife.AddAlphaKey(0, 0.5f);
    layer.rotationSpeed = 90.0f;
    layer.rotationSpeedOverLife = Curve({{0, 0}, {0.5f, 0}, {0.5f, 2}});
    // The particle stands still for its first half, then moves at 6.
    layer.speedOverLife = Curve({{0, 0}, {0.5f, 0}, {0.5f, 1}});
    Effect effect = MakeEffect(layer);

    effect.Seek(15 * H);
    EXPECT_NEAR(Value(effect, ATTRIBUTE_SIZE), 1.5f, 1e-5f);
    EXPECT_NEAR(Value(effect, ATTRIBUTE_RED), 0.75f, 1e-5f);
    EXPECT_NEAR(Value(effect, ATTRIBUTE_GREEN), 0.5f, 1e-6f);
    EXPECT_EQ(Value(effect, ATTRIBUTE_BLUE), 0.0f);
    EXPECT_EQ(Value(effect, ATTRIBUTE_ALPHA), 0.5f);
    EXPECT_EQ(Value(effect, ATTRIBUTE_POSITION_Y), 0.0f);
    EXPECT_EQ(Value(effect, ATTRIBUTE_ROTATION), 0.0f);
    // The velocity keeps what the forces gave it; the curve scales the motion.
    EXPECT_EQ(Value(effect, ATTRIBUTE_VELOCITY_Y), 6.0f);

    // Steps 31 to 45 start at or past half the life: 15 steps at 6 and at
    // 180 degrees a second.
    effect.Seek(45 * H);
    EXPECT_NEAR(Value(effect, ATTRIBUTE_POSITION_Y), 1.5f, 1e-4f);
    EXPECT_NEAR(Value(effect, ATTRIBUTE_ROTATION), 45.0f, 1e-3f);
    EXPECT_NEAR(Value(effect, ATTRIBUTE_SIZE), 0.5f, 1e-5f);
}

TEST(EffectLayer, FlipbookFramesByAgeRateAndChance)
{
    LayerSettings layer = OneParticle(Vector3(0, 0, 0), Vector3(0, 0, 0));
    layer.life = 1.0f;
    layer.flipbookRows = 2;
    layer.flipbookColumns = 2;
    layer.flipbookFramesPerSecond = 10.0f;
    struct Case {
        FlipbookMode mode;
        int steps;
        float frame;
    };
    const Case cases[] = {
        {FLIPBOOK_BY_AGE, 1, 0}, {FLIPBOOK_BY_AGE, 15, 1}, {FLIPBOOK_BY_AGE, 31, 2}, {FLIPBOOK_BY_AGE, 59, 3},
        {FLIPBOOK_BY_RATE, 5, 0}, {FLIPBOOK_BY_RATE, 6, 1}, {FLIPBOOK_BY_RATE, 18, 3}, {FLIPBOOK_BY_RATE, 25, 0},
    };
    for (const Case& c : cases) {
        layer.flipbookMode = c.mode;
        Effect effect = MakeEffect(layer);
        effect.Seek(c.steps * H);
        EXPECT_EQ(Value(effect, ATTRIBUTE_FRAME), c.frame) << c.mode << " " << c.steps;
    }

    // At random: one frame for the whole life, every frame used over many
    // particles; a random start shifts the sequence round the flipbook.
    LayerSettings many = layer;
    many.capacity = 200;
    many.bursts[0].count = 200;
    many.flipbookMode = FLIPBOOK_RANDOM;
    Effect chance = MakeEffect(many);
    chance.Seek(H);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(Value(chance, ATTRIBUTE_FRAME, i));
    EXPECT_EQ(seen, (std::set<float>{0, 1, 2, 3}));
    const float first = Value(chance, ATTRIBUTE_FRAME, 7);
    chance.Seek(50 * H);
    EXPECT_EQ(Value(chance, ATTRIBUTE_FRAME, 7), first);

    many.flipbookMode = FLIPBOOK_BY_AGE;
    many.flipbookRandomStart = true;
    Effect shifted = MakeEffect(many);
    shifted.Seek(31 * H);
    for (int i = 0; i < 200; ++i) {
        const float start = Value(shifted, ATTRIBUTE_RANDOM_FRAME, i);
        ASSERT_EQ(Value(shifted, ATTRIBUTE_FRAME, i), std::fmod(start + 2, 4.0f)) << i;
    }
}

TEST(EffectLayer, BoundsHoldEveryParticleWithItsSize)
{
    LayerSettings a = OneParticle(Vector3(-2, 1, 0), Vector3(0, 0, 0));
    a.size = 1.0f;
    LayerSettings b = OneParticle(Vector3(3, -1, 4), Vector3(0, 0, 0));
    b.size = 2.0f;
    EffectSettings settings;
    settings.position = Vector3(10, 0, 0);
    settings.layers = {a, b};
    Effect effect(settings);
    EXPECT_TRUE(effect.Bounds().empty);
    effect.Update(H);
    const float r1 = 0.70710678f, r2 = 2 * r1;
    EXPECT_FALSE(effect.Bounds().empty);
    EXPECT_NEAR(effect.Bounds().min.x, 8 - r1, 1e-5f);
    EXPECT_NEAR(effect.Bounds().max.x, 13 + r2, 1e-5f);
    EXPECT_NEAR(effect.Bounds().min.y, -1 - r2, 1e-5f);
    EXPECT_NEAR(effect.Bounds().max.y, 1 + r1, 1e-5f);
    EXPECT_NEAR(effect.Bounds().min.z, -r1, 1e-5f);
    EXPECT_NEAR(effect.Bounds().max.z, 4 + r2, 1e-5f);

    // Many particles of many sizes: the box is the extreme of each.
    LayerSettings spray;
    spray.capacity = 37;
    spray.rate = 0.0f;
    spray.bursts.push_back(EffectBurst{0.0f, 37, 1, 0.0f});
    spray.life = 10.0f;
    spray.speed = ValueRange(0.5f, 4.0f);
    spray.size = ValueRange(-0.5f, 2.0f);
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        Effect many = MakeEffect(spray, seed);
        many.Seek(0.5f);
        const ParticlePool& pool = many.Layer(0).Pool();
        ASSERT_EQ(pool.Count(), 37);
        Vector3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
        for (int i = 0; i < pool.Count(); ++i) {
            const float r = std::fabs(pool.Data(ATTRIBUTE_SIZE)[i]) * r1;
            const Vector3 p = ParticlePosition(many, i);
            low = Vector3(std::min(low.x, p.x - r), std::min(low.y, p.y - r), std::min(low.z, p.z - r));
            high = Vector3(std::max(high.x, p.x + r), std::max(high.y, p.y + r), std::max(high.z, p.z + r));
        }
        EXPECT_TRUE(many.Bounds().min == low) << seed;
        EXPECT_TRUE(many.Bounds().max == high) << seed;
    }

    // No particles, no box.
    LayerSettings brief = a;
    brief.life = 0.05f;
    Effect gone = MakeEffect(brief);
    gone.Update(H);
    EXPECT_FALSE(gone.Bounds().empty);
    gone.Update(0.1f);
    EXPECT_TRUE(gone.Bounds().empty);
}


// Thousands of particles, stepped in runs, dying at scattered places in
// every run: after each step exactly those whose age is below their life are
// left (each once), and the box is that of the survivors.
TEST(EffectLayer, DeathsAcrossManyParticlesLeaveExactlyTheLivingAndTheirBox)
{
    LayerSettings crowd;
    crowd.capacity = 9500;
    crowd.rate = 0.0f;
    crowd.bursts.push_back(EffectBurst{0.0f, 9500, 1, 0.0f});
    crowd.duration = 0.0f;
    crowd.shape.direction = DIRECTION_CONE;
    crowd.shape.spreadAngle = 180.0f;
    crowd.speed = ValueRange(0.5f, 4.0f);
    crowd.size = ValueRange(-0.5f, 2.0f);
    // A few die in most steps, so that the first death falls in any run.
    crowd.life = ValueRange(0.01f, 60.0f);
    Effect effect = MakeEffect(crowd, 3);
    effect.Update(H);
    const ParticlePool& pool = effect.Layer(0).Pool();
    std::vector<float> lives(pool.Data(ATTRIBUTE_LIFE), pool.Data(ATTRIBUTE_LIFE) + pool.Count());
    std::sort(lives.begin(), lives.end());
    ASSERT_GT(pool.Count(), 9000);

    const float r1 = 0.70710678f;
    for (int step = 2; step <= 150; ++step) {
        effect.Update(H);
        const float* age = pool.Data(ATTRIBUTE_AGE);
        const float* life = pool.Data(ATTRIBUTE_LIFE);
        std::vector<float> left;
        Vector3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
        for (int i = 0; i < pool.Count(); ++i) {
            ASSERT_LT(age[i], life[i]) << "step " << step << ", particle " << i;
            left.push_back(life[i]);
            const float r = std::fabs(pool.Data(ATTRIBUTE_SIZE)[i]) * r1;
            const Vector3 p = ParticlePosition(effect, i);
            low = Vector3(std::min(low.x, p.x - r), std::min(low.y, p.y - r), std::min(low.z, p.z - r));
            high = Vector3(std::max(high.x, p.x + r), std::max(high.y, p.y + r), std::max(high.z, p.z + r));
        }
        // Every particle is one of the first ones, and none of those whose
        // age is below their life is missing.
        std::sort(left.begin(), left.end());
        const float age0 = age[0];
        std::vector<float> expected;
        for (float l : lives)
            if (age0 < l)
                expected.push_back(l);
        ASSERT_EQ(left, expected) << "step " << step;
        ASSERT_TRUE(effect.Bounds().min == low) << "step " << step;
        ASSERT_TRUE(effect.Bounds().max == high) << "step " << step;
    }
    EXPECT_LT(pool.Count(), 9300);
}

TEST(EffectLayer, TheBoxOfTheDeathStepLeavesTheDeadOut)
{
    // Two bursts of ten particles flying along x, the second 0.3 s later; in
    // the step where the first ten (the farthest out) die, the box ends at
    // the second ten.
    LayerSettings pair = OneParticle(Vector3(), Vector3(10, 0, 0));
    pair.capacity = 20;
    pair.bursts[0].count = 10;
    pair.bursts.push_back(EffectBurst{0.3f, 10, 1, 0.0f});
    pair.life = 0.5f;
    pair.size = 0.0f;
    Effect effect = MakeEffect(pair);
    while (effect.ParticleCount() < 20)
        effect.Update(H);
    while (effect.ParticleCount() == 20)
        effect.Update(H);
    ASSERT_EQ(effect.ParticleCount(), 10);
    EXPECT_EQ(effect.Bounds().max.x, ParticlePosition(effect).x);
    EXPECT_LT(effect.Bounds().max.x, 3.0f);
}

}

namespace {

// Over many steps with deaths in most of them, each live particle's values
// after the step agree with its own start values and age: a particle moved
// into a dead one's place brings every value that differs between particles,
// and the values every particle shares are right for all of them.
TEST(EffectLayer, EveryParticleKeepsItsOwnValuesThroughDeaths)
{
    for (int variant = 0; variant < 2; ++variant) {
        const bool ranged = variant == 1;
        LayerSettings layer;
        layer.capacity = 3000;
        layer.rate = 2000.0f;
        layer.life = ranged ? ValueRange(0.05f, 1.0f) : ValueRange(0.4f);
        layer.size = ranged ? ValueRange(0.1f, 0.5f) : ValueRange(0.3f);
        layer.rotationSpeed = ranged ? ValueRange(-90.0f, 90.0f) : ValueRange(45.0f);
        layer.color = ranged ? ColorRange(EffectColor{1, 0, 0, 1}, EffectColor{0, 1, 1, 0.5f})
                             : ColorRange(EffectColor{0.5f, 0.25f, 1.0f, 0.75f});
        layer.sizeOverLife = Curve({{0.0f, 0.5f}, {1.0f, 2.0f}});
        layer.rotationSpeedOverLife = Curve({{0.0f, 1.0f}, {1.0f, -1.0f}});
        layer.colorOverLife.AddColorKey(0.0f, 1.0f, 0.5f, 0.25f);
        layer.colorOverLife.AddColorKey(1.0f, 0.25f, 0.5f, 1.0f);
        layer.colorOverLife.AddAlphaKey(0.0f, 1.0f);
        layer.colorOverLife.AddAlphaKey(1.0f, 0.0f);
        Effect effect = MakeEffect(layer, 5);
        const ParticlePool& pool = effect.Layer(0).Pool();
        auto at = [&](ParticleAttribute a, int i) { return pool.Data(a)[i]; };
        for (int step = 0; step < 90; ++step) {
            effect.Update(H);
            for (int i = 0; i < pool.Count(); ++i) {
                const float t = std::min(at(ATTRIBUTE_AGE, i) * at(ATTRIBUTE_INVERSE_LIFE, i), 1.0f);
                ASSERT_FLOAT_EQ(at(ATTRIBUTE_SIZE, i), at(ATTRIBUTE_START_SIZE, i) * layer.sizeOverLife.Evaluate(t))
                    << variant << " step " << step << " particle " << i;
                ASSERT_FLOAT_EQ(at(ATTRIBUTE_RED, i),
                                at(ATTRIBUTE_START_RED, i) * layer.colorOverLife.Evaluate(t).r);
                ASSERT_FLOAT_EQ(at(ATTRIBUTE_BLUE, i),
                                at(ATTRIBUTE_START_BLUE, i) * layer.colorOverLife.Evaluate(t).b);
                ASSERT_FLOAT_EQ(at(ATTRIBUTE_ALPHA, i),
                                at(ATTRIBUTE_START_ALPHA, i) * layer.colorOverLife.Evaluate(t).a);
                ASSERT_NEAR(at(ATTRIBUTE_LIFE, i) * at(ATTRIBUTE_INVERSE_LIFE, i), 1.0f, 1e-6f);
                ASSERT_LT(at(ATTRIBUTE_AGE, i), at(ATTRIBUTE_LIFE, i));
            }
        }
    }
}

}
