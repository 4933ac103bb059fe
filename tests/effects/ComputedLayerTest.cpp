#include "ComputedFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The closed form's sums against the sums themselves, for a keep of 1 (no
// drag), weak, middling and dead-stopping drag.
TEST(ComputedMotion, SumsMatchTheirTermsForEveryDrag)
{
    for (float perSecond : {0.0f, 0.001f, 0.7f, 30.0f, 1e6f}) {
        ComputedMotion motion = ComputedMotion::FromForces({EffectForce::Drag(perSecond)}, 60);
        const double a = motion.keep;
        double power = 1.0, s = 0.0, sumS = 0.0;
        for (int m = 1; m <= 2000; ++m) {
            s += power; // S_m = 1 + A + ... + A^(m-1)
            power *= a;
            sumS += s;
            if (m % 97 != 1)
                continue;
            SCOPED_TRACE(::testing::Message() << "drag " << perSecond << " m " << m);
            EXPECT_NEAR(motion.SumS(m), s, 1e-9 * s);
            EXPECT_NEAR(motion.CoefficientP(m), motion.h * a * s, 1e-9 * motion.h * s);
            EXPECT_NEAR(motion.CoefficientQ(m), motion.h * sumS, 1e-9 * motion.h * sumS);
        }
        EXPECT_EQ(motion.CoefficientQ(0.0), 0.0);
        EXPECT_EQ(motion.CoefficientP(0.0), 0.0);
    }
}

// Where both run, the computed layer has the stepped layer's particles in
// the same order: positions (blended between steps) within 1e-4 of the
// layer's size, everything else as good as equal, over ragged frames and
// for forces in any order.
TEST(ComputedLayer, ClosedFormFollowsTheSteppedSimulation)
{
    const std::vector<std::vector<EffectForce>> forceSets = {
        {},
        {EffectForce::Gravity(Vector3(0, -9.8f, 0))},
        {EffectForce::Gravity(Vector3(0, -9.8f, 0)), EffectForce::Drag(0.7f), EffectForce::Constant(Vector3(1.5f, 0, 0))},
        {EffectForce::Drag(0.01f), EffectForce::Constant(Vector3(0, 0, 3)), EffectForce::Drag(2.0f)},
        {EffectForce::Drag(200.0f), EffectForce::Gravity(Vector3(0, -9.8f, 0))},
    };
    for (std::size_t f = 0; f < forceSets.size(); ++f) {
        SCOPED_TRACE(::testing::Message() << "force set " << f);
        LayerSettings cpu = ComputedSparks(false), computed = ComputedSparks(true);
        cpu.forces = computed.forces = forceSets[f];
        Effect stepped = MakeEffect(cpu, 5), closed = MakeEffect(computed, 5);
        ASSERT_TRUE(closed.Layer(0).Computed().Active());
        ASSERT_EQ(closed.Layer(0).Pool().Capacity(), 0);
        for (int frame = 0; frame < 12; ++frame) {
            const float seconds = 0.0137f + 0.061f * (frame % 5);
            stepped.Update(seconds);
            closed.Update(seconds);
            std::vector<ComputedParticle> want = SteppedParticles(stepped), got = ComputedParticles(closed);
            ASSERT_EQ(got.size(), want.size());
            ASSERT_EQ(closed.ParticleCount(), stepped.ParticleCount());
            const float tolerance = 1e-4f * BoxSize(stepped.Bounds());
            for (std::size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << "frame " << frame << " particle " << i);
                ASSERT_LE(Length(got[i].position - want[i].position), tolerance);
                ASSERT_NEAR(got[i].size, want[i].size, 1e-6f);
                ASSERT_NEAR(got[i].rotation, want[i].rotation, 1e-3f);
                ASSERT_EQ(got[i].frame, want[i].frame);
                ASSERT_NEAR(got[i].color.r, want[i].color.r, 1e-6f);
                ASSERT_NEAR(got[i].color.g, want[i].color.g, 1e-6f);
                ASSERT_NEAR(got[i].color.b, want[i].color.b, 1e-6f);
                ASSERT_NEAR(got[i].color.a, want[i].color.a, 1e-6f);
            }
        }
    }
}

// Each coordinate of two sets of points, sorted: when the sets match point
// by point within d, so do the sorted coordinates.
std::vector<float> Sorted(const std::vector<ComputedParticle>& particles, int axis)
{
    std::vector<float> values;
    for (const ComputedParticle& p : particles)
        values.push_back(axis == 0 ? p.position.x : axis == 1 ? p.position.y : p.position.z);
    std::sort(values.begin(), values.end());
    return values;
}

// Deaths and the ring: with a constant life the ring drops exactly the
// spawns the stepped pool drops when full, across the loop's wrap, a start
// delay, lives that end on a step and lives of no length.
TEST(ComputedLayer, DeathsAndAFullRingAgreeWithTheSteppedPool)
{
    struct Case {
        const char* name;
        int capacity;
        float rate;
        float life;
        float startDelay;
    };
    const Case cases[] = {
        {"room for all", 400, 150.0f, 0.5f, 0.0f},
        {"full: rate x life above capacity", 50, 300.0f, 0.5f, 0.1f},
        {"life of whole steps", 100, 60.0f, 1.0f, 0.0f},
        {"life of no length", 100, 60.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSettings cpu = ComputedSparks(false);
        cpu.capacity = c.capacity;
        cpu.rate = c.rate;
        cpu.life = c.life;
        cpu.startDelay = c.startDelay;
        cpu.sizeOverLife = Curve({{0, 1}, {1, 0.2f}});
        // Frames by age: every frame shows, the last one included.
        cpu.flipbookMode = FLIPBOOK_BY_AGE;
        LayerSettings computed = cpu;
        computed.computed = true;
        Effect stepped = MakeEffect(cpu, 3), closed = MakeEffect(computed, 3);
        int most = 0;
        bool lastFrameSeen = false;
        for (int frame = 0; frame < 40; ++frame) {
            stepped.Update(0.05f + 0.01f * (frame % 3));
            closed.Update(0.05f + 0.01f * (frame % 3));
            std::vector<ComputedParticle> want = SteppedParticles(stepped), got = ComputedParticles(closed);
            ASSERT_EQ(got.size(), want.size()) << "frame " << frame;
            most = std::max(most, static_cast<int>(got.size()));
            const float tolerance = 1e-4f * BoxSize(stepped.Bounds());
            for (int axis = 0; axis < 3; ++axis) {
                std::vector<float> a = Sorted(got, axis), b = Sorted(want, axis);
                for (std::size_t i = 0; i < a.size(); ++i)
                    ASSERT_NEAR(a[i], b[i], tolerance) << "frame " << frame << " axis " << axis;
            }
            std::vector<float> gotFrames, wantFrames;
            for (std::size_t i = 0; i < got.size(); ++i) {
                gotFrames.push_back(got[i].frame);
                wantFrames.push_back(want[i].frame);
                lastFrameSeen = lastFrameSeen || got[i].frame == 7.0f;
            }
            std::sort(gotFrames.begin(), gotFrames.end());
            std::sort(wantFrames.begin(), wantFrames.end());
            ASSERT_EQ(gotFrames, wantFrames) << "frame " << frame;
            EXPECT_EQ(closed.IsFinished(), stepped.IsFinished());
        }
        if (c.life > 0.0f) {
            EXPECT_GT(most, 0);
            EXPECT_TRUE(lastFrameSeen);
        }
        if (c.capacity == 50) {
            EXPECT_EQ(most, 50);
        }
    }
}

// Reusing start values: after the first lap each slot's particle is born
// again with the values of the first (only its steps change), the first lap
// is the stepped simulation's, and replay stays exact.
TEST(ComputedLayer, ReusedStartsRepeatTheFirstLap)
{
    LayerSettings layer = ComputedSparks(true);
    layer.computedReuseStarts = true;
    layer.capacity = 120;
    layer.life = 0.5f;
    Effect effect = MakeEffect(layer, 6);
    effect.Update(0.3f);
    const ComputedLayer& computed = effect.Layer(0).Computed();
    ASSERT_LT(computed.Written(), 120u);
    LayerSettings drawing = layer;
    drawing.computedReuseStarts = false;
    Effect plain = MakeEffect(drawing, 6);
    plain.Update(0.3f);
    EXPECT_EQ(RecordBytes(effect), RecordBytes(plain));
    EXPECT_GT(effect.ParticleCount(), 50);
    effect.Update(0.5f);
    ASSERT_GE(computed.Written(), 120u);
    std::vector<BirthRecord> firstLap(computed.Records(), computed.Records() + 120);
    effect.Update(1.37f);
    ASSERT_GT(computed.Written(), 300u);
    int reborn = 0;
    for (int k = 0; k < 120; ++k) {
        BirthRecord now = computed.Records()[k], then = firstLap[static_cast<std::size_t>(k)];
        reborn += now.birthStep != then.birthStep;
        ASSERT_EQ(now.deathStep - now.birthStep, then.deathStep - then.birthStep);
        now.birthStep = then.birthStep;
        now.deathStep = then.deathStep;
        ASSERT_EQ(std::memcmp(&now, &then, sizeof now), 0) << "slot " << k;
    }
    EXPECT_GT(reborn, 100);
    EXPECT_GT(effect.ParticleCount(), 0);

    Effect ragged = MakeEffect(layer, 6);
    for (int frame = 0; frame < 217; ++frame)
        ragged.Update(0.01f);
    EXPECT_EQ(RecordBytes(ragged), RecordBytes(effect));
}

// The box holds every particle, whole, at every moment, and is empty once
// all have died.
TEST(ComputedLayer, BoundsHoldEveryParticle)
{
    LayerSettings layer = ComputedSparks(true);
    layer.life = ValueRange(0.2f, 1.5f);
    layer.looping = false;
    layer.sizeOverLife = Curve({{0, 1}, {0.5f, 3}, {1, 0.2f}});
    Effect effect = MakeEffect(layer, 8);
    int seen = 0;
    for (int frame = 0; frame < 80; ++frame) {
        effect.Update(0.033f);
        const EffectBox& box = effect.Bounds();
        for (const ComputedParticle& p : ComputedParticles(effect)) {
            const float r = std::fabs(p.size) * 0.7071f;
            ASSERT_FALSE(box.empty);
            ASSERT_LE(box.min.x, p.position.x - r);
            ASSERT_LE(box.min.y, p.position.y - r);
            ASSERT_LE(box.min.z, p.position.z - r);
            ASSERT_GE(box.max.x, p.position.x + r);
            ASSERT_GE(box.max.y, p.position.y + r);
            ASSERT_GE(box.max.z, p.position.z + r);
            ++seen;
        }
    }
    EXPECT_GT(seen, 1000);
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_TRUE(effect.Bounds().empty);

    // Still particles that grow to three times their start size: the box
    // is their size alone.
    LayerSettings still = ComputedSparks(true);
    still.speed = 0.0f;
    still.forces.clear();
    still.shape.kind = SHAPE_POINT;
    still.life = 1.0f;
    still.sizeOverLife = Curve({{0, 1}, {0.5f, 3}, {1, 1}});
    Effect growing = MakeEffect(still, 8);
    growing.Update(0.6f);
    float largest = 0.0f;
    for (const ComputedParticle& p : ComputedParticles(growing))
        largest = std::max(largest, p.size);
    EXPECT_GT(largest, 0.4f);
    EXPECT_LE(growing.Bounds().max.x - still.shape.center.x, largest * 0.7072f + 0.2f * 3 * 0.7072f);
    EXPECT_GE(growing.Bounds().max.x - still.shape.center.x, largest * 0.7071f);
}

// Modules without a closed form keep the layer on the CPU, and the refusal
// names them.
TEST(ComputedLayer, ModulesWithoutAClosedFormAreRefusedByName)
{
    struct Case {
        const char* named;
        void (*change)(LayerSettings&);
    };
    const Case cases[] = {
        {"turbulence", [](LayerSettings& s) { s.forces.push_back(EffectForce::Turbulence(1, 1)); }},
        {"vortex", [](LayerSettings& s) { s.forces.push_back(EffectForce::Vortex(Vector3(), Vector3(0, 1, 0), 9)); }},
        {"attractor", [](LayerSettings& s) { s.forces.push_back(EffectForce::Attractor(Vector3(), 1, 1)); }},
        {"speed limit", [](LayerSettings& s) { s.forces.push_back(EffectForce::SpeedLimit(1)); }},
        {"speed-over-life", [](LayerSettings& s) { s.speedOverLife = Curve({{0, 1}, {1, 0}}); }},
        {"rotation-speed-over-life", [](LayerSettings& s) { s.rotationSpeedOverLife = Curve({{0, 1}, {1, 0}}); }},
        {"events", [](LayerSettings& s) { s.eventKinds = 1u; s.eventCapacity = 4; }},
        {"point sprites", [](LayerSettings& s) { s.drawMode = DRAW_BILLBOARDS; }},
        {"size-over-life curve has more than 8 keys",
         [](LayerSettings& s) {
             for (int k = 0; k < 9; ++k)
                 s.sizeOverLife.AddKey(k / 8.0f, 1.0f);
         }},
        {"gradient has more than 8 keys",
         [](LayerSettings& s) {
             for (int k = 0; k < 9; ++k)
                 s.colorOverLife.AddAlphaKey(k / 8.0f, 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        LayerSettings settings = ComputedSparks(true);
        c.change(settings);
        Effect effect = MakeEffect(settings);
        const EffectLayer& layer = effect.Layer(0);
        ASSERT_NE(layer.ComputedRefusal(), nullptr);
        EXPECT_NE(std::string(layer.ComputedRefusal()).find(c.named), std::string::npos) << layer.ComputedRefusal();
        EXPECT_FALSE(layer.Computed().Active());
        EXPECT_EQ(layer.Pool().Capacity(), settings.capacity);
        effect.Update(0.5f);
        EXPECT_GT(layer.Pool().Count(), 0);
    }
    // Exactly eight keys fit, and a layer that does not ask is not refused.
    LayerSettings eight = ComputedSparks(true);
    eight.sizeOverLife = Curve();
    for (int k = 0; k < 8; ++k)
        eight.sizeOverLife.AddKey(k / 7.0f, 1.0f);
    EXPECT_EQ(MakeEffect(eight).Layer(0).ComputedRefusal(), nullptr);
    LayerSettings plain = ComputedSparks(false);
    plain.forces.push_back(EffectForce::Turbulence(1, 1));
    EXPECT_EQ(MakeEffect(plain).Layer(0).ComputedRefusal(), nullptr);
}

// Odd settings: no room, no rate, a negative capacity, a life that is not a
// number. Nothing crashes and the work stays bounded.
TEST(ComputedLayer, OddSettingsAreTakenSafely)
{
    LayerSettings none = ComputedSparks(true);
    none.capacity = -5;
    Effect empty = MakeEffect(none);
    empty.Update(1.0f);
    EXPECT_EQ(empty.ParticleCount(), 0);
    EXPECT_TRUE(empty.Bounds().empty);

    // A burst far beyond the ring fills it once; a life past the table of
    // ages still lives; a life that is not a number dies at once, as on the
    // CPU.
    LayerSettings odd = ComputedSparks(true);
    odd.life = 1e30f;
    odd.bursts = {EffectBurst{0.0f, 1 << 30, 1, 0.0f}};
    Effect effect = MakeEffect(odd);
    effect.Update(0.5f);
    EXPECT_EQ(effect.ParticleCount(), odd.capacity);
    EXPECT_FALSE(effect.Bounds().empty);
    odd.life = ValueRange(std::nanf(""));
    Effect dying = MakeEffect(odd);
    dying.Update(0.5f);
    EXPECT_EQ(dying.ParticleCount(), 0);
}

}
