// The drawing thread's CPU time of a whole particle frame (update, vertex
// fill and the GL driver's vertex work) for an effect layer and for the
// designed ParticleEmitter doing the same work, at 10,000 and 100,000
// particles, sprites and quads, in a 1x1 viewport so that the rasterizer's
// cost is left out. Needs a display. The engine's own share of each frame
// and the GL calls per frame are in EffectsGlCalls.cpp.
#include "EffectsDrawScene.h"
#include "effects/EffectRenderer.h"

#include <benchmark/benchmark.h>

namespace {

void Sizes(benchmark::internal::Benchmark* b)
{
    FrameSizes(b, 2.0);
}

// Each iteration draws one effect frame (update and draw) and one emitter
// frame, in turn, the one going first alternating, so that both see the same
// load of a shared machine. Counters, medians over the frames: effect_cpu_ms
// and emitter_cpu_ms, this thread's CPU time per frame, and their ratio
// (effect / emitter); effect_ms and emitter_ms, the wall time; and the live
// particles each side drew, as a check that both do the same work.
void BM_EffectsDrawCpu(benchmark::State& state)
{
    OpenDemoWindow();
    const int count = static_cast<int>(state.range(0));
    const bool sprites = state.range(1) != 0;
    auto emitter = FireEmitter(count, sprites);
    Effect effect(FireEffect(count, sprites));
    EffectRenderer renderer(effect);
    OnePixelViewport viewport;

    std::vector<double> effectCpu, emitterCpu, effectWall, emitterWall;
    double effectParticles = 0;
    bool effectFirst = true;
    auto effectFrame = [&] {
        effect.Update(EFFECT_FRAME_TIME);
        renderer.Draw();
    };
    auto emitterFrame = [&] { emitter->Draw(EFFECT_FRAME_TIME); };
    for (auto _ : state) {
        auto [e, m] = TakeTurns(
            effectFirst, [&] { return TimedFrame(effectFrame); }, [&] { return TimedFrame(emitterFrame); });
        effectCpu.push_back(e.thread);
        emitterCpu.push_back(m.thread);
        effectWall.push_back(e.wall);
        emitterWall.push_back(m.wall);
        effectParticles += effect.ParticleCount();
        state.SetIterationTime(e.wall + m.wall);
    }
    state.counters["effect_cpu_ms"] = Median(effectCpu) * 1000.0;
    state.counters["emitter_cpu_ms"] = Median(emitterCpu) * 1000.0;
    state.counters["ratio"] = Median(effectCpu) / Median(emitterCpu);
    state.counters["effect_ms"] = Median(effectWall) * 1000.0;
    state.counters["emitter_ms"] = Median(emitterWall) * 1000.0;
    state.counters["effect_particles"] = effectParticles / static_cast<double>(state.iterations());
    state.counters["emitter_particles"] = emitter->GetParticleCount();
}
BENCHMARK(BM_EffectsDrawCpu)->Apply(Sizes);

} // namespace
