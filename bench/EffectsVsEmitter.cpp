// The simulation step alone, no drawing: an effect layer against the
// particle emitter's step doing the same work, at 10,000 to 1,000,000 live
// particles. Both keep every particle alive: the emitter gives a particle
// whose life has run out new random values in place, the effect's layer
// spawns more than die into a pool of that size. Both move under gravity and
// fade their alpha with the life left, over lives of 1 to 3 seconds, so the
// same number of particles is born in each step. The counter "per_particle"
// is the time of one particle's step. Needs no display.
#include "effects/Effect.h"
#include "particles/Particle.h"
#include "particles/RandomRange.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const float STEP = 1.0f / 60.0f;
const float GRAVITY = 9.8f;
// Two seconds of steps before timing, so that lives are spread as in a run.
const int WARM_STEPS = 120;

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Repetitions(5)->ReportAggregatesOnly(true);
}

void PerParticle(benchmark::State& state, int count)
{
    state.counters["per_particle"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The emitter's particles as ParticleEmitter holds them, one heap object each,
// and its step (ParticleEmitter::Advance without colour over life, which is
// off unless set; that step is private to its drawing, which needs GL): a
// particle whose life has run out is given new values as Spawn gives them,
// then UpdateParticleFaded moves it under gravity and sets its alpha to the
// part of its life left. Life counts down ten units a second: 10 to 30 units
// is 1 to 3 seconds.
class EmitterStep {
public:
    explicit EmitterStep(int count) : gravity(0.0f, -GRAVITY, 0.0f)
    {
        std::srand(1);
        for (int i = 0; i < count; ++i) {
            particles.push_back(std::make_unique<Particle>());
            Spawn(*particles.back());
        }
    }

    void Step(float dt)
    {
        for (const std::unique_ptr<Particle>& particle : particles) {
            if (particle->GetLife() <= 0.0f)
                Spawn(*particle);
            particle->UpdateParticleFaded(force, gravity, dt);
        }
    }

private:
    void Spawn(Particle& particle) const
    {
        float offsetX = SignedRangeValue(-10, 10, 100.0f);
        float offsetZ = SignedRangeValue(-10, 10, 100.0f);
        float offsetY = SignedRangeValue(0, 0, 1.0f);
        particle.SetPosition(offsetX, offsetY, offsetZ);
        float vx = UnsignedRangeValue(0, 0, 0.0f);
        float vy = UnsignedRangeValue(10, 30, 10.0f);
        float vz = UnsignedRangeValue(0, 0, 0.0f);
        particle.SetVelocity(vx, vy, vz);
        particle.SetLife(LifeValue(10, 30));
        particle.SetColor(1.0f, 0.4f, 0.0f, 1.0f);
    }

    std::vector<std::unique_ptr<Particle>> particles;
    Vector3 gravity;
    Vector3 force;
};

// The same work as an effect: gravity, alpha from 1 at birth to 0 at death,
// lives of 1 to 3 seconds, and a rate of `count` a second (more than the
// count / 2 that die), so that the pool of `count` stays full.
Effect SameWorkEffect(int count)
{
    LayerSettings layer;
    layer.capacity = count;
    layer.rate = static_cast<float>(count);
    layer.duration = 0.0f;
    layer.shape.kind = SHAPE_BOX;
    layer.shape.halfSize = Vector3(0.1f, 0.0f, 0.1f);
    layer.shape.direction = DIRECTION_FIXED;
    layer.shape.fixedDirection = Vector3(0, 1, 0);
    layer.speed = ValueRange(1.0f, 3.0f);
    layer.life = ValueRange(1.0f, 3.0f);
    layer.color = ColorRange(EffectColor{1.0f, 0.4f, 0.0f, 1.0f});
    layer.colorOverLife.AddAlphaKey(0.0f, 1.0f);
    layer.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    layer.forces.push_back(EffectForce::Gravity(Vector3(0, -GRAVITY, 0)));
    EffectSettings settings;
    settings.seed = 1;
    settings.layers.push_back(layer);
    return Effect(settings);
}

void BM_EffectStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Effect effect = SameWorkEffect(count);
    for (int i = 0; i < WARM_STEPS; ++i)
        effect.Update(STEP);
    if (effect.ParticleCount() < count * 95 / 100)
        state.SkipWithError("the pool is not full");
    for (auto _ : state) {
        effect.Update(STEP);
        benchmark::ClobberMemory();
    }
    PerParticle(state, count);
}
BENCHMARK(BM_EffectStep)->Apply(Sizes);

void BM_EmitterStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    EmitterStep emitter(count);
    for (int i = 0; i < WARM_STEPS; ++i)
        emitter.Step(STEP);
    for (auto _ : state) {
        emitter.Step(STEP);
        benchmark::ClobberMemory();
    }
    PerParticle(state, count);
}
BENCHMARK(BM_EmitterStep)->Apply(Sizes);

} // namespace
