// A looping layer of point sprites in computed mode (birth records, the
// particles computed by a vertex program) against the same layer on the CPU
// path (stepped pool, vertex fill), at 1,000,000 particles. Needs a display.
//
// BM_EffectsComputed: per frame of each path, the engine's own CPU time
// (the drawing thread's CPU time with glDrawArrays not passed on to the
// driver: update, births, uploads, fill and state changes), the drawing
// thread's whole CPU time and the frame's wall time to the end of glFinish
// (with the draw passed on), in a 1x1 viewport and in the 1024x768 window.
// On a machine whose GL driver runs vertex programs on the CPU, the vertex
// work of the computed path moves from the engine into the driver.
//
// BM_EffectsComputedLargest: the largest count of each path whose frames
// take at most 1/30 s of wall time in the 1024x768 window (doubling, then
// halving the gap), the median of a few frames per count.
#include "EffectsDrawScene.h"
#include "effects/EffectRenderer.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace {

// While on, glDrawArrays is not passed on to the GL library.
bool swallowDraws = false;

} // namespace

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static auto real = reinterpret_cast<void (*)(GLenum, GLint, GLsizei)>(dlsym(RTLD_NEXT, "glDrawArrays"));
    if (!swallowDraws)
        real(mode, first, count);
}

namespace {

const int MILLION = 1000000;

// A slowly falling shell of sparks that fade and shrink: `count` particles
// living 2 s, a looping rate that keeps the pool full, gravity and drag,
// additive sprites 4 pixels wide at the fire's distance.
EffectSettings Sparks(int count, bool computed, bool reuseStarts)
{
    LayerSettings layer;
    layer.computed = computed;
    layer.computedReuseStarts = reuseStarts;
    layer.capacity = count;
    layer.rate = static_cast<float>(count) / 2.0f;
    layer.duration = 2.0f;
    layer.looping = true;
    layer.shape.kind = SHAPE_SPHERE;
    layer.shape.radius = 4.0f;
    layer.shape.emitFrom = EMIT_FROM_VOLUME;
    layer.life = 2.0f;
    layer.speed = ValueRange(1.0f, 4.0f);
    layer.size = WorldSizeOfPixels(4.0f);
    layer.color = ColorRange(EffectColor{1.0f, 0.5f, 0.1f, 1.0f}, EffectColor{0.3f, 0.5f, 1.0f, 1.0f});
    layer.sizeOverLife = Curve({{0.0f, 1.0f}, {1.0f, 0.3f}});
    layer.colorOverLife.AddAlphaKey(0.0f, 1.0f);
    layer.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    layer.forces = {EffectForce::Gravity(Vector3(0, -2.0f, 0)), EffectForce::Drag(0.3f)};
    layer.drawMode = DRAW_POINT_SPRITES;
    layer.blend = BLEND_ADDITIVE;
    layer.texture = EFFECT_TEXTURE;
    EffectSettings settings;
    settings.seed = 3;
    settings.position = FIRE_POSITION + Vector3(0, 6, 0);
    settings.prewarmSeconds = 2.0f;
    settings.layers.push_back(layer);
    return settings;
}

// One path: its effect and renderer, and a frame of it.
struct Path {
    Effect effect;
    EffectRenderer renderer;

    Path(int count, bool computed, bool reuseStarts = true)
        : effect(Sparks(count, computed, reuseStarts)), renderer(effect)
    {
    }
    void Frame()
    {
        effect.Update(EFFECT_FRAME_TIME);
        renderer.Draw();
    }
};

struct Samples {
    std::vector<double> own, thread, wall;
};

void Sample(Path& path, Samples& samples)
{
    swallowDraws = true;
    samples.own.push_back(TimedFrame([&] { path.Frame(); }).thread);
    swallowDraws = false;
    FrameTimes whole = TimedFrame([&] { path.Frame(); });
    samples.thread.push_back(whole.thread);
    samples.wall.push_back(whole.wall);
}

// Counters, medians over the frames, for each path (computed_ and cpu_):
// own_ms, thread_ms and frame_ms as above; own_ratio is cpu / computed of
// the engine's own time; particles, the live particles of each. The
// computed layer reuses its start values after the first lap (births draw
// nothing); fresh_own_ms is the engine's own time of a computed layer that
// draws new start values for every birth, as the CPU path does.
void BM_EffectsComputed(benchmark::State& state)
{
    OpenDemoWindow();
    const int count = static_cast<int>(state.range(0));
    const bool window = state.range(1) != 0;
    Path computed(count, true), cpu(count, false), fresh(count, true, false);
    if (!computed.renderer.ComputedOnGpu())
        state.SkipWithError("no vertex program for computed layers");
    std::unique_ptr<OnePixelViewport> viewport;
    if (!window)
        viewport = std::make_unique<OnePixelViewport>();
    Samples c, p, f;
    bool computedFirst = true;
    for (auto _ : state) {
        auto [a, b] = TakeTurns(
            computedFirst, [&] { Sample(computed, c); return c.wall.back(); },
            [&] { Sample(cpu, p); return p.wall.back(); });
        swallowDraws = true;
        f.own.push_back(TimedFrame([&] { fresh.Frame(); }).thread);
        swallowDraws = false;
        state.SetIterationTime(a + b);
    }
    state.counters["fresh_own_ms"] = Median(f.own) * 1000.0;
    state.counters["computed_own_ms"] = Median(c.own) * 1000.0;
    state.counters["cpu_own_ms"] = Median(p.own) * 1000.0;
    state.counters["own_ratio"] = Median(p.own) / Median(c.own);
    state.counters["computed_thread_ms"] = Median(c.thread) * 1000.0;
    state.counters["cpu_thread_ms"] = Median(p.thread) * 1000.0;
    state.counters["computed_frame_ms"] = Median(c.wall) * 1000.0;
    state.counters["cpu_frame_ms"] = Median(p.wall) * 1000.0;
    state.counters["computed_particles"] = computed.effect.ParticleCount();
    state.counters["cpu_particles"] = cpu.effect.ParticleCount();
}
BENCHMARK(BM_EffectsComputed)
    ->ArgNames({"particles", "window"})
    ->Args({MILLION, 0})
    ->Args({MILLION, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12)
    ->UseManualTime();

// The median wall time of a few frames of `count` particles, in seconds.
double FrameSeconds(int count, bool computed)
{
    Path path(count, computed);
    std::vector<double> wall;
    for (int frame = 0; frame < 7; ++frame)
        wall.push_back(TimedFrame([&] { path.Frame(); }).wall);
    return Median(wall);
}

// Counter largest_30fps: the count found; frame_ms_there, its frame time.
void BM_EffectsComputedLargest(benchmark::State& state)
{
    OpenDemoWindow();
    const bool computed = state.range(0) != 0;
    const double budget = 1.0 / 30.0;
    int good = 0, bad = 0;
    double goodSeconds = 0.0;
    for (auto _ : state) {
        for (int count = 4000; count <= 8 * MILLION; count *= 2) {
            double seconds = FrameSeconds(count, computed);
            if (seconds > budget) {
                bad = count;
                break;
            }
            good = count;
            goodSeconds = seconds;
        }
        for (int round = 0; round < 4 && bad > good + good / 16; ++round) {
            const int middle = good + (bad - good) / 2;
            double seconds = FrameSeconds(middle, computed);
            if (seconds > budget) {
                bad = middle;
            } else {
                good = middle;
                goodSeconds = seconds;
            }
        }
    }
    state.counters["largest_30fps"] = good;
    state.counters["frame_ms_there"] = goodSeconds * 1000.0;
}
BENCHMARK(BM_EffectsComputedLargest)
    ->ArgNames({"computed"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
