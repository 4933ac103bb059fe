// Trails and ribbons in the simulation: the points a trail keeps, their order
// and spacing, trails that stay with their particle while others die, the
// ribbon's order, and the strips the vertex fill makes of them.
#include "EffectFixtures.h"
#include "effects/EffectVertexFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One particle from the origin at `velocity`, trailed as given.
LayerSettings Trailed(const Vector3& velocity, TrailSpacing spacing, float interval, int points)
{
    LayerSettings layer = OneParticle(Vector3(), velocity);
    layer.drawMode = DRAW_TRAILS;
    layer.trailSpacing = spacing;
    layer.trailInterval = interval;
    layer.trailPoints = points;
    return layer;
}

std::vector<float> TrailX(const Effect& effect, int index = 0)
{
    const EffectTrails& trails = effect.Layer(0).Trails();
    std::vector<float> x;
    for (int k = 0; k < trails.PointCount(index); ++k)
        x.push_back(trails.Point(index, k).x);
    return x;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "point " << k;
}

TEST(EffectTrails, TrailsKeepTheirLastPointsOldestFirstSpacedByTimeOrDistance)
{
    // 60 steps a second at 6 units a second: 0.1 a step.
    struct Case {
        const char* name;
        Vector3 velocity;
        TrailSpacing spacing;
        float interval;
        int steps;
        std::vector<float> x;
        float tolerance = 1e-4f;
    } cases[] = {
        // Born at 0, a point every three steps.
        {"time, young", Vector3(6, 0, 0), TRAIL_BY_TIME, 0.05f, 2, {0.0f}},
        {"time, growing", Vector3(6, 0, 0), TRAIL_BY_TIME, 0.05f, 6, {0.0f, 0.3f, 0.6f}},
        // Four points at most: the oldest go.
        {"time, full", Vector3(6, 0, 0), TRAIL_BY_TIME, 0.05f, 30, {2.1f, 2.4f, 2.7f, 3.0f}},
        // Still in step after a thousand steps (summed float ages would have
        // drifted off by a step, 0.01, by then; the summed positions drift a
        // little too).
        {"time, long", Vector3(0.6f, 0, 0), TRAIL_BY_TIME, 0.05f, 1200, {11.91f, 11.94f, 11.97f, 12.0f}, 3e-3f},
        // 0.35 apart at least: every fourth step.
        {"distance", Vector3(6, 0, 0), TRAIL_BY_DISTANCE, 0.35f, 13, {0.0f, 0.4f, 0.8f, 1.2f}},
        // A still particle moves no distance; its age still runs.
        {"distance, still", Vector3(), TRAIL_BY_DISTANCE, 0.35f, 13, {0.0f}},
        {"time, still", Vector3(), TRAIL_BY_TIME, 0.05f, 7, {0.0f, 0.0f, 0.0f}},
        // No interval: a point every step.
        {"every step", Vector3(6, 0, 0), TRAIL_BY_TIME, 0.0f, 5, {0.2f, 0.3f, 0.4f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect effect = MakeEffect(Trailed(c.velocity, c.spacing, c.interval, 4));
        effect.Update(c.steps * effect.StepSeconds());
        ASSERT_EQ(effect.Layer(0).Pool().Count(), 1);
        ExpectNear(TrailX(effect), c.x, c.tolerance);
    }

    // At 50 steps a second 0.1 s is a hair over five steps as floats: still
    // a point every five steps, however many have passed.
    EffectSettings settings;
    settings.stepsPerSecond = 50;
    settings.layers.push_back(Trailed(Vector3(5, 0, 0), TRAIL_BY_TIME, 0.1f, 4));
    Effect effect(settings);
    effect.Update(2.0f);
    ASSERT_EQ(effect.StepCount(), 100);
    ExpectNear(TrailX(effect), {8.5f, 9.0f, 9.5f, 10.0f}, 1e-3f);
}

TEST(EffectTrails, TheLayersBoxHoldsItsTrails)
{
    // Ten steps right from the origin, a point every step: the trail reaches
    // back to 0, well behind the particle's own ball at 1.
    LayerSettings layer = Trailed(Vector3(6, 0, 0), TRAIL_BY_TIME, 0.0f, 16);
    layer.size = 0.2f;
    Effect effect = MakeEffect(layer);
    effect.Update(10 * effect.StepSeconds());
    const EffectBox& box = effect.Bounds();
    ASSERT_FALSE(box.empty);
    EXPECT_LE(box.min.x, 0.0f);
    EXPECT_NEAR(box.max.x, 1.0f + 0.2f * 0.70710678f, 1e-4f);
    EXPECT_NEAR(box.min.y, -0.2f * 0.70710678f, 1e-4f);

    // Thrown up (or down) and back in a second: the trail's top (bottom),
    // 1.5 away, is beyond both ends.
    for (float up : {1.0f, -1.0f}) {
        LayerSettings thrown = Trailed(Vector3(0, 6 * up, 0), TRAIL_BY_TIME, 0.0f, 64);
        thrown.size = 0.2f;
        thrown.forces.push_back(EffectForce::Gravity(Vector3(0, -12 * up, 0)));
        Effect arc = MakeEffect(thrown);
        arc.Update(1.0f);
        ASSERT_LT(std::fabs(ParticlePosition(arc).y), 0.2f);
        EXPECT_NEAR(up > 0 ? arc.Bounds().max.y : arc.Bounds().min.y, 1.5f * up, 0.1f);
    }
}

TEST(EffectTrails, OddTrailSettingsAreTakenSafely)
{
    struct Case {
        int points;
        float interval;
        int keptPoints;
        float keptInterval;
    } cases[] = {{-5, -1.0f, 2, 0.0f},
                 {1, std::nanf(""), 2, 0.0f},
                 {100000, std::numeric_limits<float>::infinity(), EffectTrails::MAX_POINTS, 0.0f},
                 {16, 0.05f, 16, 0.05f}};
    for (const Case& c : cases) {
        LayerSettings layer = Trailed(Vector3(6, 0, 0), TRAIL_BY_TIME, c.interval, c.points);
        Effect effect = MakeEffect(layer);
        EXPECT_EQ(effect.Layer(0).Settings().trailPoints, c.keptPoints);
        EXPECT_EQ(effect.Layer(0).Settings().trailInterval, c.keptInterval);
        effect.Update(1.0f);
        EXPECT_EQ(effect.Layer(0).Trails().PointCount(0), std::min(c.keptPoints, c.keptInterval > 0 ? 21 : 61));
    }
}

// Particles born all along a line, each flying straight up at its own x, with
// lives all different, so that deaths move the last particle into a dead
// one's place again and again.
LayerSettings Rising(EffectDrawMode mode)
{
    LayerSettings layer;
    layer.capacity = 64;
    layer.rate = 50.0f;
    layer.shape.kind = SHAPE_LINE;
    layer.shape.lineEnd = Vector3(10, 0, 0);
    layer.shape.direction = DIRECTION_FIXED;
    layer.shape.fixedDirection = Vector3(0, 1, 0);
    layer.speed = ValueRange(1.0f, 3.0f);
    layer.life = ValueRange(0.1f, 1.5f);
    layer.drawMode = mode;
    layer.trailPoints = 8;
    layer.trailInterval = 0.05f;
    return layer;
}

TEST(EffectTrails, EachTrailStaysWithItsParticleWhileOthersDie)
{
    Effect effect = MakeEffect(Rising(DRAW_TRAILS));
    const ParticlePool& pool = effect.Layer(0).Pool();
    const EffectTrails& trails = effect.Layer(0).Trails();
    int checked = 0;
    for (int frame = 0; frame < 120; ++frame) {
        effect.Update(1.0f / 60.0f);
        for (int i = 0; i < pool.Count(); ++i) {
            // Its own x all along, rising from oldest to newest; as many
            // points as its age has had intervals (and the birth).
            const float x = pool.Data(ATTRIBUTE_POSITION_X)[i];
            const float age = pool.Data(ATTRIBUTE_AGE)[i];
            const int expected = std::min(8, 1 + static_cast<int>(std::floor(age / 0.05f + 1e-3f)));
            ASSERT_EQ(trails.PointCount(i), expected) << "frame " << frame << ", particle " << i;
            for (int k = 0; k < trails.PointCount(i); ++k) {
                ASSERT_EQ(trails.Point(i, k).x, x) << "frame " << frame << ", particle " << i << ", point " << k;
                if (k > 0) {
                    ASSERT_GT(trails.Point(i, k).y, trails.Point(i, k - 1).y);
                }
            }
            ASSERT_LE(trails.Point(i, trails.PointCount(i) - 1).y, pool.Data(ATTRIBUTE_POSITION_Y)[i]);
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
}

// The midpoints of the strip's pairs of vertices, from the first vertex on.
std::vector<Vector3> Midpoints(const EffectVertexFill& fill)
{
    std::vector<Vector3> out;
    const EffectVertex* v = fill.Vertices();
    for (int k = 0; k + 1 < fill.VertexCount(); k += 2)
        out.push_back(Vector3((v[k].x + v[k + 1].x) / 2, (v[k].y + v[k + 1].y) / 2, (v[k].z + v[k + 1].z) / 2));
    return out;
}

TEST(EffectTrails, TheRibbonJoinsTheLiveParticlesInTheOrderOfTheirBirth)
{
    // Fewer than one birth a step, so that ages tell the order of births.
    LayerSettings layer = Rising(DRAW_RIBBON);
    layer.rate = 40.0f;
    Effect effect = MakeEffect(layer);
    effect.Update(1.2f);
    const ParticlePool& pool = effect.Layer(0).Pool();
    const EffectTrails& trails = effect.Layer(0).Trails();
    ASSERT_GT(pool.Count(), 20);
    std::vector<int> byAge;
    for (int i = 0; i < pool.Count(); ++i)
        byAge.push_back(i);
    std::sort(byAge.begin(), byAge.end(), [&](int a, int b) {
        return pool.Data(ATTRIBUTE_AGE)[a] > pool.Data(ATTRIBUTE_AGE)[b];
    });
    bool moved = false;
    for (size_t k = 0; k < byAge.size(); ++k) {
        moved = moved || byAge[k] != static_cast<int>(k);
        if (k > 0) {
            EXPECT_LT(trails.OrderKey(byAge[k - 1]), trails.OrderKey(byAge[k])) << k;
        }
    }
    EXPECT_TRUE(moved) << "deaths moved particles out of the order of birth";

    // The strip runs from the oldest (its tail) to the newest (its head).
    EffectVertexFill fill(effect.Layer(0).Settings());
    ASSERT_EQ(fill.Fill(pool, 1.0f, IDENTITY, &trails), 2 * pool.Count());
    std::vector<Vector3> mid = Midpoints(fill);
    for (size_t k = 0; k < byAge.size(); ++k) {
        const int i = byAge[k];
        EXPECT_NEAR(mid[k].x, pool.Data(ATTRIBUTE_POSITION_X)[i], 1e-4f);
        EXPECT_NEAR(mid[k].y, pool.Data(ATTRIBUTE_POSITION_Y)[i], 1e-4f);
    }
    // Without the trails nothing is filled.
    EXPECT_EQ(fill.Fill(pool, 1.0f, IDENTITY), 0);
}

TEST(EffectTrails, ARibbonAlongALineJoinsItsParticlesFromOneEndToTheOther)
{
    // A beam: a burst all over a line at once, standing still.
    LayerSettings beam;
    beam.capacity = 40;
    beam.rate = 0.0f;
    beam.bursts.push_back(EffectBurst{0.0f, 40, 1, 0.0f});
    beam.shape.kind = SHAPE_LINE;
    beam.shape.center = Vector3(-5, 0, -10);
    beam.shape.lineEnd = Vector3(10, 0, 0);
    beam.speed = 0.0f;
    beam.life = 5.0f;
    beam.drawMode = DRAW_RIBBON;
    beam.ribbonOrder = RIBBON_ALONG_LINE;
    Effect effect = MakeEffect(beam);
    effect.Update(0.2f);
    const ParticlePool& pool = effect.Layer(0).Pool();
    ASSERT_EQ(pool.Count(), 40);
    EffectVertexFill fill(effect.Layer(0).Settings());
    ASSERT_EQ(fill.Fill(pool, 1.0f, IDENTITY, &effect.Layer(0).Trails()), 80);
    std::vector<Vector3> mid = Midpoints(fill);
    for (size_t k = 1; k < mid.size(); ++k)
        EXPECT_LT(mid[k - 1].x, mid[k].x) << k;
}

TEST(EffectTrails, ATrailStripFacesTheCameraWithItsWidthAndColourAlongItsLength)
{
    // Flying right in front of the camera, 0.1 a step, a point every step:
    // after five steps the points are at x = 0.1 .. 0.5 (the newest is the
    // particle's position, left out while the head is drawn halfway back).
    LayerSettings layer = Trailed(Vector3(6, 0, 0), TRAIL_BY_TIME, 0.0f, 4);
    layer.shape.center = Vector3(0, 0, -10);
    layer.size = 2.0f;
    layer.color = EffectColor{1.0f, 0.5f, 0.25f, 1.0f};
    layer.trailWidth = Curve({{0, 1}, {1, 0}});
    layer.trailColor.AddAlphaKey(0, 1);
    layer.trailColor.AddAlphaKey(1, 0);
    Effect effect = MakeEffect(layer);
    effect.Update(5 * effect.StepSeconds());
    EffectVertexFill fill(effect.Layer(0).Settings());
    ASSERT_EQ(fill.Fill(effect.Layer(0).Pool(), 0.5f, IDENTITY, &effect.Layer(0).Trails()), 8);
    const EffectVertex* v = fill.Vertices();
    // Tail to head: x = 0.2, 0.3, 0.4 and the head at 0.45; the length 0.25.
    const float x[4] = {0.2f, 0.3f, 0.4f, 0.45f};
    const float along[4] = {1.0f, 0.6f, 0.2f, 0.0f};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const EffectVertex& a = v[2 * p];
        const EffectVertex& b = v[2 * p + 1];
        EXPECT_NEAR(a.x, x[p], 1e-4f);
        EXPECT_NEAR(b.x, x[p], 1e-4f);
        EXPECT_NEAR(a.z, -10.0f, 1e-4f);
        // Across the trail and the view: up and down the screen, the size
        // times the curve apart.
        EXPECT_NEAR(std::fabs(a.y - b.y), 2.0f * (1.0f - along[p]), 1e-4f);
        EXPECT_NEAR(a.y + b.y, 0.0f, 1e-4f);
        EXPECT_NEAR(a.s, along[p], 1e-4f);
        EXPECT_EQ(a.t, 0.0f);
        EXPECT_EQ(b.t, 1.0f);
        EXPECT_NEAR(a.r, 1.0f, 1e-6f);
        EXPECT_NEAR(a.g, 0.5f, 1e-6f);
        EXPECT_NEAR(a.b, 0.25f, 1e-6f);
        EXPECT_NEAR(a.a, 1.0f - along[p], 1e-4f);
    }
}

TEST(EffectTrails, TheTrailsOfALayerAreOneStripJoinedByRepeatedVertices)
{
    LayerSettings layer = Rising(DRAW_TRAILS);
    layer.trailPoints = 3;
    layer.trailInterval = 0.0f;
    layer.rate = 0.0f;
    layer.bursts.push_back(EffectBurst{0.0f, 3, 1, 0.0f});
    layer.life = 10.0f;
    layer.speed = 1.0f;
    Effect effect = MakeEffect(layer);
    effect.Update(4 * effect.StepSeconds());
    EffectVertexFill fill(effect.Layer(0).Settings());
    // Three trails of three points each (the head and two recorded), two
    // vertices a point, two more to join each trail to the one before.
    ASSERT_EQ(fill.Fill(effect.Layer(0).Pool(), 0.0f, IDENTITY, &effect.Layer(0).Trails()), 3 * 6 + 2 * 2);
    const EffectVertex* v = fill.Vertices();
    for (int join : {6, 14}) {
        EXPECT_EQ(std::memcmp(&v[join], &v[join - 1], sizeof(EffectVertex)), 0) << join;
        EXPECT_EQ(std::memcmp(&v[join + 1], &v[join + 2], sizeof(EffectVertex)), 0) << join;
        EXPECT_NE(v[join].x, v[join + 1].x) << "another particle's trail";
    }
}

} // namespace
