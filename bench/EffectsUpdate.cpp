// One fixed step of an effect layer per particle, at 1,000 to 1,000,000 live
// particles, with gravity, drag, a colour gradient, a size curve and
// rotation; beside it the "stream bound": one plain loop that reads and
// writes as many bytes per particle as that step does, which is what the step
// would cost if it did nothing but move its memory once. The counter
// "per_particle" is the time of one particle's step. Needs no display.
#include "effects/Effect.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

const float STEP = 1.0f / 60.0f;

Effect Particles(int count)
{
    LayerSettings layer;
    layer.capacity = count;
    layer.rate = 0.0f;
    layer.bursts.push_back(EffectBurst{0.0f, count, 1, 0.0f});
    layer.duration = 0.0f;
    layer.shape.direction = DIRECTION_CONE;
    layer.shape.spreadAngle = 30.0f;
    // Lives far longer than any run, so that every particle stays and the
    // count is the same in every step.
    layer.life = ValueRange(1.0e5f, 2.0e5f);
    layer.speed = ValueRange(1.0f, 3.0f);
    layer.size = ValueRange(0.1f, 0.3f);
    layer.rotation = ValueRange(0.0f, 360.0f);
    layer.rotationSpeed = ValueRange(-90.0f, 90.0f);
    layer.color = ColorRange(EffectColor{1, 0.6f, 0.2f, 1}, EffectColor{1, 0.9f, 0.5f, 1});
    layer.sizeOverLife = Curve({{0.0f, 0.5f}, {0.2f, 1.0f}, {1.0f, 2.0f}});
    layer.colorOverLife.AddColorKey(0.0f, 1.0f, 1.0f, 1.0f);
    layer.colorOverLife.AddColorKey(1.0f, 0.4f, 0.4f, 0.4f);
    layer.colorOverLife.AddAlphaKey(0.0f, 1.0f);
    layer.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    layer.forces.push_back(EffectForce::Gravity(Vector3(0, -9.8f, 0)));
    layer.forces.push_back(EffectForce::Drag(0.3f));
    EffectSettings settings;
    settings.layers.push_back(layer);
    Effect effect(settings);
    effect.Update(STEP);
    return effect;
}

void BM_EffectsUpdate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Effect effect = Particles(count);
    if (effect.ParticleCount() != count)
        state.SkipWithError("the burst did not fill the pool");
    for (auto _ : state) {
        effect.Update(STEP);
        benchmark::ClobberMemory();
    }
    state.counters["per_particle"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Five repetitions of each size; the table takes their medians.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_EffectsUpdate)->Apply(Sizes);

// The arrays one step of the layer above must touch, one float per particle
// each: read only (life, 1 / life, rotation speed, start size, start colour),
// read and written (position, velocity, age, rotation), written only
// (previous position, size, colour). 16 floats read and 16 written per
// particle. The rotation speed, size and colour without a curve, and the
// per-step scratch of life fractions and curve values, are not stored by the
// step, so they are not counted.
const int READ_ONLY = 8;
const int READ_WRITE = 8;
const int WRITE_ONLY = 8;

void BM_StreamBound(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::vector<float>> arrays(READ_ONLY + READ_WRITE + WRITE_ONLY, std::vector<float>(count, 1.0f));
    float* in[READ_ONLY];
    float* both[READ_WRITE];
    float* out[WRITE_ONLY];
    for (int j = 0; j < READ_ONLY; ++j)
        in[j] = arrays[j].data();
    for (int j = 0; j < READ_WRITE; ++j)
        both[j] = arrays[READ_ONLY + j].data();
    for (int j = 0; j < WRITE_ONLY; ++j)
        out[j] = arrays[READ_ONLY + READ_WRITE + j].data();
    for (auto _ : state) {
        // The arrays never overlap: the loop is vectorised without checks.
#pragma GCC ivdep
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < READ_WRITE; ++j)
                both[j][i] = both[j][i] * 0.999f + in[j][i] * STEP;
            for (int j = 0; j < WRITE_ONLY; ++j)
                out[j][i] = both[j % READ_WRITE][i];
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_particle"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamBound)->Apply(Sizes);

} // namespace
