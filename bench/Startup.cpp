// The demo's start-up, from an empty process to its first frame on the screen,
// each run in a fresh process (the GL driver, SDL and the shader compiler start
// once per process, and that is part of what a user waits for). Two ways:
//   BM_DemoStartup   the demo application itself: constructor (managers),
//                    Init (window, shaders, font, pictures, model), first frame.
//   BM_StartupSteps  the same steps made one by one through the engine, in the
//                    demo's order, each timed on its own; the first frame in
//                    three parts: the engine's frame work (model, 2D, frame
//                    rate text), the title and logo, the particles and swap.
// Times are milliseconds; the counters are means over the runs. Needs a display.
#include "DemoScene.h"
#include "ParticleSystem.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"
#include "scene/LightManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

// Milliseconds of each step, in order, written by the child to a pipe.
class StepTimes {
public:
    void Start() { last = Clock::now(); }
    // The time since the last mark ends one step.
    void Mark()
    {
        Clock::time_point now = Clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    const std::vector<double>& Times() const { return times; }

private:
    Clock::time_point last;
    std::vector<double> times;
};

// The demo program as main runs it, up to its first frame.
void DemoSteps(StepTimes& steps)
{
    SDL_Init(0);
    steps.Start();
    ParticleSystem demo;
    steps.Mark();
    demo.Init();
    steps.Mark();
    demo.DrawFrame();
    glFinish();
    steps.Mark();
}
const char* const DEMO_STEPS[] = {"managers", "init", "first_frame"};

// The same through the engine's operations, one step at a time.
void EngineSteps(StepTimes& steps)
{
    SDL_Init(0);
    steps.Start();
    auto engine = std::make_unique<Engine>();
    steps.Mark();
    GraphicsCore* graphics = Managers::graphicsCore;
    graphics->InitGraphics(1024, 768, 24, true, false);
    std::printf("%s %s %s\n", graphics->GetVendor(), graphics->GetRenderer(), graphics->GetVersion());
    steps.Mark();
    Managers::shaderManager->LoadBuiltinShaders();
    steps.Mark();
    Managers::fontManager->LoadFont("Data/Font/font.tga");
    steps.Mark();
    graphics->EnableAnisotropy();
    graphics->ShowSystemCursor(false);
    engine->ShowFps(true);
    graphics->SetCaption("Morva Engine - Particle System Demo");
    Texture logo("Data/Logo/m3dlogo.png");
    logo.SetX(1022 - logo.GetWidth());
    logo.SetY(766 - logo.GetHeight());
    steps.Mark();
    DemoParticles particles;
    steps.Mark();
    auto ground = std::make_unique<GameObject3D>();
    ground->LoadXmlModelObject("Data/MModel/plane_new.xml");
    ground->SetCastsShadow(false);
    Managers::gameObject3DManager->AddObject(ground.release());
    Light* light = new Light();
    Managers::lightManager->AddLight(light);
    Managers::lightManager->EnableLight(1);
    steps.Mark();
    // The first frame in three parts, each waited for, since GL compiles
    // the code of each new drawing state when it is first drawn with.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    Managers::camera->Apply();
    engine->EngineFrame();
    glFinish();
    steps.Mark();
    DefaultFont()->PrintEx(220, 5, 2, 1.0f, 0.5f, 0.1f, 1.0f, 2.0f, 2.0f, "Particle System Demo!");
    graphics->Begin2D();
    logo.DrawAtPosition(1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    graphics->End2D();
    glFinish();
    steps.Mark();
    Managers::camera->Apply();
    particles.Draw();
    SDL_GL_SwapBuffers();
    glFinish();
    steps.Mark();
}
const char* const ENGINE_STEPS[] = {"managers", "window", "shaders", "font", "logo", "particles", "model",
                                    "frame_scene", "frame_overlays", "frame_particles"};

// Runs `steps` in a child process with its console output discarded and
// returns the child's step times; empty when the child failed.
std::vector<double> RunInChild(void (*run)(StepTimes&), size_t count)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        StepTimes steps;
        run(steps);
        const std::vector<double>& times = steps.Times();
        ssize_t size = static_cast<ssize_t>(times.size() * sizeof(double));
        bool written = write(pipeEnds[1], times.data(), static_cast<size_t>(size)) == size;
        // Straight out: the window, SDL and the engine go with the process.
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::vector<double> times(count);
    ssize_t size = static_cast<ssize_t>(count * sizeof(double));
    ssize_t got = 0;
    while (got < size) {
        ssize_t n = read(pipeEnds[0], reinterpret_cast<char*>(times.data()) + got, static_cast<size_t>(size - got));
        if (n <= 0)
            break;
        got += n;
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != size || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return times;
}

template <size_t N>
void Startup(benchmark::State& state, void (*run)(StepTimes&), const char* const (&names)[N])
{
    std::vector<double> sums(N, 0.0);
    for (auto _ : state) {
        std::vector<double> times = RunInChild(run, N);
        if (times.empty()) {
            state.SkipWithError("the start-up failed in the child process");
            return;
        }
        double total = 0.0;
        for (size_t i = 0; i < N; ++i) {
            sums[i] += times[i];
            total += times[i];
        }
        state.SetIterationTime(total / 1000.0);
    }
    for (size_t i = 0; i < N; ++i)
        state.counters[names[i]] = benchmark::Counter(sums[i], benchmark::Counter::kAvgIterations);
}

void BM_DemoStartup(benchmark::State& state)
{
    Startup(state, DemoSteps, DEMO_STEPS);
}
BENCHMARK(BM_DemoStartup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_StartupSteps(benchmark::State& state)
{
    Startup(state, EngineSteps, ENGINE_STEPS);
}
BENCHMARK(BM_StartupSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
