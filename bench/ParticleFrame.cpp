// The demo's particle work per frame on this machine's GL (llvmpipe under
// Xvfb): the engine's emitters against a bare program issuing the same GL
// calls, the integration alone, and whole demo frames. Needs a display.
#include "ParticleSystem.h"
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

const int DEMO_PARTICLES = 300 + 550 + 400 + 300 + 110;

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

// The demo's rain and four emitters, configured as the demo does.
struct DemoParticles {
    RainEmitter rain;
    ParticleEmitter fire, spray, smoke, wanderer;

    DemoParticles()
    {
        rain.SetPosition(0, 0, -10);
        rain.SetColor(0.7f, 0.7f, 0.7f, 0.9f);
        rain.SetRainRangeX(-150, 150, 1.0f);
        rain.SetRainRangeZ(-150, 150, 1.0f);
        rain.SetStartVelocity(0, -150.08f, 0);
        rain.SetParticleSize(0.1f, 4.0f, 0.1f);
        rain.Emit(300, 150.0f, 0.0f, "Data/Particle/rain.png");
        Configure(fire, 40, 2, -40, 1, 15, 1.0f, 0.4f, 0.0f, 0, 30, 1, 1, 10, 1, 50, 180, 10, 83);
        fire.Emit(550, "Data/Particle/particle.png", true, false);
        Configure(spray, 40, 60, -60, 1, 15, 0.2f, 0.2f, 6.0f, 0, 20, 1, 1, 5, 1, 1, 1, 1, 80);
        spray.SetGravity(25.5f);
        spray.Emit(400, "Data/Particle/particle.png", true, false);
        Configure(smoke, 0, 2, 0, 10, 100, 0.15f, 0.15f, 0.15f, 0, 200, 20, 0, 200, 20, 1, 10, 1, 100);
        smoke.SetForce(-0.001f, 0, -0.5f);
        smoke.Emit(300, "Data/Particle/textureSmoke.png", true, true);
        Configure(wanderer, -40, 50, 0, 1, 7, 0.4f, 1.0f, 0.5f, 0, 30, 10, 1, 1, 1, 400, 800, 100, 60);
        wanderer.Emit(110, "Data/Particle/particle.png", true, false);
    }

    static void Configure(ParticleEmitter& e, float x, float y, float z, unsigned lifeMin, unsigned lifeMax, float r,
                          float g, float b, int sxMin, int sxMax, float sxDiv, int szMin, int szMax, float szDiv,
                          unsigned vyMin, unsigned vyMax, float vyDiv, float pointSize)
    {
        e.SetPosition(x, y, z);
        e.SetLifeRange(lifeMin, lifeMax);
        e.SetColor(r, g, b, 0.0f);
        e.SetSpawnRangeX(sxMin, sxMax, sxDiv);
        e.SetSpawnRangeZ(szMin, szMax, szDiv);
        e.SetVelocityRangeY(vyMin, vyMax, vyDiv);
        e.SetPointSize(pointSize);
    }

    void Draw()
    {
        fire.Draw();
        spray.Draw();
        rain.Draw();
        smoke.Draw();
        wanderer.Draw();
    }
};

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
    struct Sprite {
        float x, y, z, r, g, b, a;
    };
    auto snapshot = [](const ParticleEmitter& e) {
        std::vector<Sprite> sprites;
        for (int i = 0; i < e.GetParticleCount(); ++i) {
            const Particle& p = e.GetParticle(i);
            sprites.push_back({p.GetPosition().x, p.GetPosition().y, p.GetPosition().z, p.GetColor()[0],
                               p.GetColor()[1], p.GetColor()[2], p.GetColor()[3]});
        }
        return sprites;
    };
    std::vector<Sprite> groups[4] = {snapshot(source.fire), snapshot(source.spray), snapshot(source.smoke),
                                     snapshot(source.wanderer)};
    const GLuint textures[4] = {source.fire.GetTexture(), source.spray.GetTexture(), source.smoke.GetTexture(),
                                source.wanderer.GetTexture()};
    const ParticleEmitter* emitters[4] = {&source.fire, &source.spray, &source.smoke, &source.wanderer};
    float minimum[4];
    for (int g = 0; g < 4; ++g)
        minimum[g] = emitters[g]->MinimumPointSize(Distance(Managers::camera->GetPosition(), emitters[g]->GetPosition()));
    Shader* program = Managers::shaderManager->GetShader(SHADER_COLOR_WITH_TEXTURE);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DemoCamera();
        for (int g = 0; g < 4; ++g) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, textures[g]);
            glDepthMask(GL_FALSE);
            const GLfloat attenuation[3] = {0.01f, 0.002f, 0.01f};
            glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
            glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, minimum[g]);
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
            glEnable(GL_POINT_SPRITE_ARB);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, g == 2 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
            glBegin(GL_POINTS);
            for (const Sprite& s : groups[g]) {
                glColor4f(s.r, s.g, s.b, s.a);
                glVertex3f(s.x, s.y, s.z);
            }
            glEnd();
            glDisable(GL_POINT_SPRITE_ARB);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        // The rain: 300 camera-facing quads through program 2.
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        glBindTexture(GL_TEXTURE_2D, source.rain.GetTexture());
        program->Bind();
        glBegin(GL_QUADS);
        for (int i = 0; i < source.rain.GetDropCount(); ++i)
            source.rain.GetDrop(i).DrawBillboard(Vector3(m[0], m[4], m[8]), Vector3(m[1], m[5], m[9]));
        glEnd();
        Shader::Unbind();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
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
