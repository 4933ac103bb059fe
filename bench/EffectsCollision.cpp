// The cost of collision in an effect's step: a fountain of 100,000 live
// sparks (born at a steady rate, living 2 s, under gravity) stepped with no
// collider, with a ground plane and four boxes (two of them turned), and with
// a 256 x 256 height grid for the ground. The sparks rise, fall, bounce and
// come to rest, so every kind of path is in the mix. Needs no display.
#include "effects/Effect.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const float STEP = 1.0f / 60.0f;
const int COUNT = 100000;

enum Colliders { NO_COLLIDERS, PLANE_AND_BOXES, HEIGHT_GRID };

HeightGrid RollingGround(int samples)
{
    HeightGrid grid;
    grid.columns = samples;
    grid.rows = samples;
    grid.minX = -8.0f;
    grid.minZ = -8.0f;
    grid.width = 16.0f;
    grid.depth = 16.0f;
    for (int row = 0; row < samples; ++row)
        for (int column = 0; column < samples; ++column) {
            const float x = grid.minX + grid.width * column / (samples - 1);
            const float z = grid.minZ + grid.depth * row / (samples - 1);
            grid.heights.push_back(0.3f * std::sin(1.3f * x) * std::cos(0.9f * z) - 0.2f);
        }
    return grid;
}

Effect Fountain(Colliders colliders, bool countHits = false)
{
    LayerSettings layer;
    layer.capacity = COUNT;
    layer.life = 2.0f;
    // A little over the capacity's worth per life, so that the pool stays
    // full.
    layer.rate = COUNT / 1.9f;
    layer.duration = 0.0f;
    layer.shape.kind = SHAPE_DISC;
    layer.shape.radius = 0.5f;
    layer.shape.center = Vector3(0, 1, 0);
    layer.shape.direction = DIRECTION_CONE;
    layer.shape.spreadAngle = 40.0f;
    layer.speed = ValueRange(2.0f, 7.0f);
    layer.size = ValueRange(0.05f, 0.1f);
    layer.forces.push_back(EffectForce::Gravity(Vector3(0, -9.8f, 0)));
    layer.restitution = 0.5f;
    layer.friction = 0.2f;
    if (colliders == PLANE_AND_BOXES) {
        layer.colliders = {EffectCollider::Plane(Vector3(0, 0, 0), Vector3(0, 1, 0)),
                           EffectCollider::Box(Vector3(2, 0.5f, 0), Vector3(0.5f, 0.5f, 0.5f)),
                           EffectCollider::Box(Vector3(-2, 0.3f, 1), Vector3(0.8f, 0.3f, 0.4f), Vector3(0, 1, 0), 30),
                           EffectCollider::Box(Vector3(0, 0.4f, -2.5f), Vector3(1.0f, 0.4f, 0.3f), Vector3(1, 1, 0), 20),
                           EffectCollider::Box(Vector3(0, 2.5f, 0), Vector3(0.3f, 0.05f, 0.3f))};
    } else if (colliders == HEIGHT_GRID) {
        layer.colliders = {EffectCollider::Ground(RollingGround(256))};
    }
    if (countHits) {
        // A list of no room counts every hit as dropped.
        layer.eventKinds = EVENT_MASK_COLLISION;
        layer.eventCapacity = 0;
    }
    EffectSettings settings;
    settings.prewarmSeconds = 3.0f;
    settings.layers.push_back(layer);
    return Effect(settings);
}

void BM_EffectsCollision(benchmark::State& state)
{
    Effect effect = Fountain(static_cast<Colliders>(state.range(0)));
    // Full after the spawns of each step, less the ones that die in it.
    if (effect.ParticleCount() < COUNT * 98 / 100)
        state.SkipWithError("the fountain did not fill the pool");
    for (auto _ : state) {
        effect.Update(STEP);
        benchmark::ClobberMemory();
    }
    // The share of the particles that hit a collider in a step, from a copy
    // that counts them (outside the timing).
    Effect counted = Fountain(static_cast<Colliders>(state.range(0)), true);
    double hits = 0.0;
    for (int step = 0; step < 60; ++step) {
        counted.Update(STEP);
        hits += counted.Layer(0).Events().Dropped();
    }
    state.counters["hit_share"] = hits / 60.0 / COUNT;
    state.counters["per_particle"] =
        benchmark::Counter(COUNT, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Five repetitions of each; the table takes their medians.
BENCHMARK(BM_EffectsCollision)
    ->ArgName("colliders")
    ->Arg(NO_COLLIDERS)
    ->Arg(PLANE_AND_BOXES)
    ->Arg(HEIGHT_GRID)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
