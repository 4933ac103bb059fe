// Whole frames of the Particle System Demo as a user sees them: the demo is
// set up as its program does (full screen, 1024x768) and DrawFrame, swap
// included, is timed frame by frame; reports the median of 300 frames. Then
// the same frame issued as bare GL (ground and particles from plain arrays,
// the same overlay, the same swap), to show what the engine's own work adds.
// Needs a display.
#include "DemoScene.h"
#include "ParticleSystem.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/Texture.h"
#include "util/Utils.h"

#include <GL/glu.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<ParticleSystem> OpenDemo()
{
    SDL_Init(0);
    std::streambuf* console = std::cout.rdbuf(nullptr);
    std::fflush(stdout);
    auto demo = std::make_unique<ParticleSystem>();
    demo->Init();
    std::fflush(stdout);
    std::cout.rdbuf(console);
    return demo;
}

// Times `frame` 300 times after 30 frames of warming up.
void TimeFrames(benchmark::State& state, const std::function<void()>& frame)
{
    for (int i = 0; i < 30; ++i)
        frame();
    std::vector<double> frames;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        frames.push_back(took.count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
}

void BM_DemoFrame(benchmark::State& state)
{
    std::unique_ptr<ParticleSystem> demo = OpenDemo();
    TimeFrames(state, [&] { demo->DrawFrame(); });
}
BENCHMARK(BM_DemoFrame)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareGlDemoFrame(benchmark::State& state)
{
    // The demo's window, shaders, font and logo; the scene is drawn here.
    std::unique_ptr<ParticleSystem> demo = OpenDemo();
    std::streambuf* console = std::cout.rdbuf(nullptr);
    EngineModel model;
    model.LoadEngineModel("Data/MModel/plane_new.xml");
    Texture logo("Data/Logo/m3dlogo.png");
    std::cout.rdbuf(console);
    logo.SetX(1022 - logo.GetWidth());
    logo.SetY(766 - logo.GetHeight());
    BareGround ground(model);
    DemoParticles particles;
    for (int frame = 0; frame < 30; ++frame) {
        glLoadIdentity();
        Managers::camera->Apply();
        Managers::utils->UpdateFps();
        particles.Draw();
    }
    BareParticles bare(particles);
    GraphicsCore* graphics = Managers::graphicsCore;
    Font* font = DefaultFont();

    TimeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(150, 110, 150, 1, 5, 1, 0, 1, 0);
        ground.Draw();
        graphics->Begin2D();
        glLoadIdentity();
        font->Print(3, 5, 0, "Current FPS: %d", 60);
        graphics->End2D();
        font->PrintEx(220, 5, 2, 1.0f, 0.5f, 0.1f, 1.0f, 2.0f, 2.0f, "Particle System Demo!");
        graphics->Begin2D();
        logo.DrawAtPosition(1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        graphics->End2D();
        glLoadIdentity();
        gluLookAt(150, 110, 150, 1, 5, 1, 0, 1, 0);
        bare.Draw();
        SDL_GL_SwapBuffers();
    });
}
BENCHMARK(BM_BareGlDemoFrame)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
