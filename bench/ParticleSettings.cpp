// What the emitter's optional settings cost per frame on this machine's GL
// (llvmpipe under Xvfb): the demo's smoke (300 point sprites blended by alpha)
// alone with each setting off and on, the same smoke drawn as quads, and the
// demo's whole particle frame with the smoke sorted or not. The pixels of a
// software rasterizer sharing a busy machine vary a lot from run to run, so
// the smoke is also timed with rasterization discarded: the engine's own work
// and the driver's vertex work alone. Needs a display.
#include "DemoScene.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "particles/ParticleEmitter.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "scene/Camera.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>
#include <iostream>

namespace {

const float FRAME_TIME = 1.0f / 60.0f;

enum Settings { NONE, SORTING, COLOR_OVER_LIFE, SIZE_OVER_LIFE, ALL };
const char* const SETTING_LABELS[] = {"none", "sorting", "colour over life", "size over life", "all three"};

void Configure(ParticleEmitter& smoke, int settings)
{
    bool all = settings == ALL;
    smoke.SetSortBackToFront(all || settings == SORTING);
    if (all || settings == COLOR_OVER_LIFE)
        smoke.SetColorOverLife(0.6f, 0.5f, 0.4f, 0.8f, 0.15f, 0.15f, 0.15f, 0.0f);
    if (all || settings == SIZE_OVER_LIFE)
        smoke.SetSizeOverLife(0.5f, 1.5f);
}

// The demo's smoke; range(0) picks the settings, range(1) is 1 for quads,
// range(2) is 1 to discard the pixels.
void BM_Smoke(benchmark::State& state)
{
    OpenDemoWindow();
    ParticleEmitter smoke;
    DemoParticles::Configure(smoke, 0, 2, 0, 10, 100, 0.15f, 0.15f, 0.15f, 0, 200, 20, 0, 200, 20, 1, 10, 1, 100);
    smoke.SetForce(-0.001f, 0, -0.5f);
    Configure(smoke, static_cast<int>(state.range(0)));
    bool quads = state.range(1) == 1;
    if (quads)
        smoke.SetParticleSize(1.5f, 1.5f, 1.5f);
    smoke.Emit(300, "Data/Particle/textureSmoke.png", !quads, true);
    // A second of frames first, so lives are spread as in a running demo.
    for (int frame = 0; frame < 60; ++frame) {
        ApplyDemoCamera();
        smoke.Draw(FRAME_TIME);
    }
    bool discard = state.range(2) == 1;
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ApplyDemoCamera();
        smoke.Draw(FRAME_TIME);
        glFinish();
    }
    glDisable(GL_RASTERIZER_DISCARD);
    state.SetLabel(std::string(quads ? "quads, " : "sprites, ") + SETTING_LABELS[state.range(0)]
                   + (discard ? ", no pixels" : ""));
}
BENCHMARK(BM_Smoke)
    ->ArgsProduct({{NONE, SORTING, COLOR_OVER_LIFE, SIZE_OVER_LIFE, ALL}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// The demo's rain and four emitters, the smoke sorted when range(0) is 1.
void BM_DemoParticles(benchmark::State& state)
{
    OpenDemoWindow();
    DemoParticles particles;
    particles.smoke.SetSortBackToFront(state.range(0) == 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ApplyDemoCamera();
        particles.fire.Draw(FRAME_TIME);
        particles.spray.Draw(FRAME_TIME);
        particles.rain.Draw(FRAME_TIME);
        particles.smoke.Draw(FRAME_TIME);
        particles.wanderer.Draw(FRAME_TIME);
        glFinish();
    }
    state.SetLabel(state.range(0) == 1 ? "smoke sorted" : "as designed");
}
BENCHMARK(BM_DemoParticles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
