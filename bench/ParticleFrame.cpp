// The demo's particle work per frame on this machine's GL (llvmpipe under
// Xvfb): the engine's emitters against a bare program issuing the same GL
// calls, the integration alone, and whole demo frames. Needs a display.
#include "DemoScene.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "particles/ParticleEmitter.h"
#include "particles/RainEmitter.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "scene/Camera.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// A 1024x768 window with the engine's shaders, opened once.
void OpenWindow()
{
    static bool open = false;
    if (open)
        return;
    open = true;
    SDL_Init(0);
    Managers::graphicsCore = new GraphicsCore();
    Managers::eventManager = new EventManager();
    Managers::utils = new Utils();
    Managers::shaderManager = new ShaderManager();
    Managers::camera = new Camera(); // the demo's viewpoint
    std::streambuf* console = std::cout.rdbuf(nullptr);
    Managers::graphicsCore->InitGraphics(1024, 768, 24, false, false);
    Managers::shaderManager->LoadBuiltinShaders();
    std::cout.rdbuf(console);
}

void DemoCamera()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Managers::camera->Apply();
}

// Keeps the frame time at a steady 60 Hz step.
void SteadyFrameTime()
{
    Managers::utils->UpdateFps();
}

void BM_EngineParticleFrame(benchmark::State& state)
{
    OpenWindow();
    DemoParticles particles;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DemoCamera();
        SteadyFrameTime();
        particles.Draw();
        glFinish();
    }
    state.counters["particles"] =
        benchmark::Counter(DEMO_PARTICLES, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EngineParticleFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same GL work without the engine: positions already known, the same
// state changes, one batch per system.
void BM_BareGlParticleFrame(benchmark::State& state)
{
    OpenWindow();
    // The particles as the demo has them after a second of frames.
    DemoParticles source;
    for (int frame = 0; frame < 30; ++frame) {
        DemoCamera();
        SteadyFrameTime();
        source.Draw();
    }
    BareParticles bare(source);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DemoCamera();
        bare.Draw();
        glFinish();
    }
    state.counters["particles"] =
        benchmark::Counter(DEMO_PARTICLES, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareGlParticleFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Integration alone: rebirth-free steps of the demo's particle count.
void BM_IntegrationOnly(benchmark::State& state)
{
    std::vector<std::unique_ptr<Particle>> particles;
    for (int i = 0; i < DEMO_PARTICLES; ++i) {
        particles.push_back(std::make_unique<Particle>());
        particles.back()->SetLife(1e9f);
        particles.back()->SetVelocity(0, 5, 0);
    }
    const Vector3 gravity(0, -25.5f, 0), force(-0.001f, 0, -0.5f);
    for (auto _ : state) {
        for (const auto& p : particles)
            p->UpdateParticleFaded(force, gravity, 1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] =
        benchmark::Counter(DEMO_PARTICLES, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IntegrationOnly);

} // namespace
