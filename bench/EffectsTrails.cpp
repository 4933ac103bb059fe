// Trails of 16 points on 10,000 particles: the drawing thread's CPU time of
// a whole frame (update, the strips' vertex fill and the GL driver's vertex
// work) in a 1x1 viewport, so that the rasterizer's cost is left out, beside
// the same particles drawn as camera-facing quads. The fire is the one of
// EffectsDrawCpu.cpp, blended by alpha (so the trails are sorted by their
// heads' depth, as the quads are), with a point recorded every 20 ms of age.
// Needs a display.
#include "EffectsDrawScene.h"
#include "effects/EffectRenderer.h"

#include <benchmark/benchmark.h>

namespace {

const int PARTICLES = 10000;
const int TRAIL_POINTS = 16;

EffectSettings Fire(EffectDrawMode mode)
{
    EffectSettings settings = FireEffect(PARTICLES, false);
    LayerSettings& fire = settings.layers[0];
    fire.drawMode = mode;
    fire.trailPoints = TRAIL_POINTS;
    fire.trailInterval = 0.02f;
    fire.trailWidth = Curve({{0.0f, 1.0f}, {1.0f, 0.2f}});
    fire.trailColor.AddAlphaKey(0.0f, 1.0f);
    fire.trailColor.AddAlphaKey(1.0f, 0.0f);
    return settings;
}

// Each iteration draws one trail frame and one quad frame, in turn, the one
// going first alternating. Counters, medians over the frames: trails_cpu_ms
// and quads_cpu_ms, this thread's CPU time per frame, and their ratio;
// trails_ms, the wall time; fill_cpu_ms, the CPU time of the strips' vertex
// fill alone (timed apart, outside the frame); draw_calls, the trail layer's GL draw calls per
// frame; vertices, the strip's vertices per frame; particles, those drawn.
void BM_EffectsTrails(benchmark::State& state)
{
    OpenDemoWindow();
    Effect trails(Fire(DRAW_TRAILS)), quads(Fire(DRAW_BILLBOARDS));
    EffectRenderer trailRenderer(trails), quadRenderer(quads);
    OnePixelViewport viewport;

    std::vector<double> trailCpu, quadCpu, trailWall, fillCpu;
    double particles = 0, vertices = 0;
    int drawCalls = 0;
    bool trailsFirst = true;
    auto trailFrame = [&] {
        trails.Update(EFFECT_FRAME_TIME);
        trailRenderer.Draw();
    };
    auto quadFrame = [&] {
        quads.Update(EFFECT_FRAME_TIME);
        quadRenderer.Draw();
    };
    // Filled again outside the timing, for the count only.
    EffectVertexFill fill(trails.Layer(0).Settings());
    for (auto _ : state) {
        int before = trailRenderer.DrawCallCount();
        auto [t, q] = TakeTurns(
            trailsFirst, [&] { return TimedFrame(trailFrame); }, [&] { return TimedFrame(quadFrame); });
        drawCalls += trailRenderer.DrawCallCount() - before;
        trailCpu.push_back(t.thread);
        quadCpu.push_back(q.thread);
        trailWall.push_back(t.wall);
        particles += trails.ParticleCount();
        state.SetIterationTime(t.wall + q.wall);
        state.PauseTiming();
        ApplyDemoCamera();
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        double start = ThreadSeconds();
        vertices += fill.Fill(trails.Layer(0).Pool(), trails.BlendFactor(), modelview, &trails.Layer(0).Trails());
        fillCpu.push_back(ThreadSeconds() - start);
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["trails_cpu_ms"] = Median(trailCpu) * 1000.0;
    state.counters["quads_cpu_ms"] = Median(quadCpu) * 1000.0;
    state.counters["ratio"] = Median(trailCpu) / Median(quadCpu);
    state.counters["trails_ms"] = Median(trailWall) * 1000.0;
    state.counters["fill_cpu_ms"] = Median(fillCpu) * 1000.0;
    state.counters["draw_calls"] = drawCalls / frames;
    state.counters["vertices"] = vertices / frames;
    state.counters["particles"] = particles / frames;
}
BENCHMARK(BM_EffectsTrails)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

} // namespace
