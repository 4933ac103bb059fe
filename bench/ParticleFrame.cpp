// The demo's particle work per frame on this machine's GL (llvmpipe under
// Xvfb): the engine's emitters against a bare program issuing the same GL
// calls, the integration alone, and one emitter from 1,000 to 100,000
// particles drawn both ways. Needs a display.
#include "DemoScene.h"
#include "FrameTiming.h"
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
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// Keeps the frame time at a steady 60 Hz step.
void SteadyFrameTime()
{
    Managers::utils->UpdateFps();
}

void BM_EngineParticleFrame(benchmark::State& state)
{
    OpenDemoWindow();
    DemoParticles particles;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ApplyDemoCamera();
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
    OpenDemoWindow();
    // The particles as the demo has them after a second of frames.
    DemoParticles source;
    for (int frame = 0; frame < 30; ++frame) {
        ApplyDemoCamera();
        SteadyFrameTime();
        source.Draw();
    }
    glFinish();
    BareParticles bare(source);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ApplyDemoCamera();
        bare.Draw();
        glFinish();
    }
    state.counters["particles"] =
        benchmark::Counter(DEMO_PARTICLES, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareGlParticleFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Integration alone: rebirth-free steps of state.range(0) particles (the
// demo's count by default), held as the emitters hold them. The counter
// "per_particle" is the time of one particle's step.
void BM_IntegrationOnly(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Particle>> particles;
    for (int i = 0; i < count; ++i) {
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
    state.counters["per_particle"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IntegrationOnly)->Arg(DEMO_PARTICLES)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Arg(100000);

// One emitter of state.range(0) particles, drawn as point sprites when
// state.range(1) is 1, else as camera-facing quads: each iteration draws one
// frame with the engine's Draw and one with the same GL calls and state issued
// bare from plain arrays, in turn (which one goes first alternates), so that
// both see the same load on a shared machine. Counters: engine_ms and bare_ms
// per frame, ratio = engine / bare; engine_cpu_ms and bare_cpu_ms, this
// thread's CPU time per frame; added = the engine's extra CPU time over the
// bare frame's time.
const int SIZES[] = {1000, 3000, 10000, 30000, 100000};
void EmitterSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"particles", "sprites"});
    for (int sprites = 1; sprites >= 0; --sprites)
        for (int size : SIZES)
            b->Args({size, sprites});
    b->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseManualTime();
}

const float FRAME_TIME = 1.0f / 60.0f;

// The demo's fire, with `count` particles: sprites of 12 pixels (the smallest
// the sprite path draws) or quads of half a unit, so that the particle count
// rather than the filled area sets the cost.
std::unique_ptr<ParticleEmitter> SizedEmitter(int count, bool sprites)
{
    auto e = std::make_unique<ParticleEmitter>();
    e->SetPosition(40, 2, -40);
    e->SetLifeRange(1, 15);
    e->SetColor(1.0f, 0.4f, 0.0f, 0.0f);
    e->SetSpawnRangeX(0, 30, 1.0f);
    e->SetSpawnRangeZ(1, 10, 1.0f);
    e->SetVelocityRangeY(50, 180, 10.0f);
    e->SetPointSize(10);
    e->SetParticleSize(0.5f, 0.5f, 0.5f);
    e->Emit(count, "Data/Particle/particle.png", sprites, false);
    // A second and a half of frames, so that lives and positions are spread
    // as in a run.
    for (int frame = 0; frame < 30; ++frame) {
        ApplyDemoCamera();
        e->Draw(0.05f);
    }
    // Those frames are not to be waited for by the first timed one.
    glFinish();
    return e;
}

// The GL calls of the emitter's Draw, from the particles as they were after
// the warm-up: per particle the colour and the vertices, and around the batch
// the same state changes.
class BareEmitter {
public:
    explicit BareEmitter(const ParticleEmitter& e)
        : sprites(e.UsesPointSprites()),
          texture(e.GetTexture()),
          minimum(e.MinimumPointSize(Distance(Managers::camera->GetPosition(), e.GetPosition())))
    {
        glGetFloatv(GL_POINT_SIZE_MAX, &maximum);
        Capture(e);
    }

    // Takes the particles as the emitter last drew them.
    void Capture(const ParticleEmitter& e)
    {
        colors.clear();
        vertices.clear();
        ApplyDemoCamera();
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        const Vector3 right(m[0], m[4], m[8]), up(m[1], m[5], m[9]);
        for (int i = 0; i < e.GetParticleCount(); ++i) {
            const Particle& p = e.GetParticle(i);
            const Vector3& at = p.GetPosition();
            const float* c = p.GetColor();
            colors.insert(colors.end(), c, c + 4);
            if (sprites) {
                vertices.insert(vertices.end(), {at.x, at.y, at.z});
                continue;
            }
            const Vector3& s = p.GetSize();
            const Vector3 a((up.x + right.x) * s.x, (up.y + right.y) * s.y, (up.z + right.z) * s.z);
            const Vector3 b((right.x - up.x) * s.x, (right.y - up.y) * s.y, (right.z - up.z) * s.z);
            const Vector3 cc((up.x - right.x) * s.x, (up.y - right.y) * s.y, (up.z - right.z) * s.z);
            vertices.insert(vertices.end(), {at.x - a.x, at.y - a.y, at.z - a.z, at.x + b.x, at.y + b.y, at.z + b.z,
                                             at.x + a.x, at.y + a.y, at.z + a.z, at.x + cc.x, at.y + cc.y,
                                             at.z + cc.z});
        }
    }

    void Draw() const
    {
        if (sprites)
            DrawSprites();
        else
            DrawQuads();
    }

private:
    void DrawSprites() const
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        const GLfloat attenuation[3] = {0.01f, 0.002f, 0.01f};
        glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
        glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 120.0f);
        glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, minimum);
        glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
        glEnable(GL_POINT_SPRITE_ARB);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, maximum);
        glBegin(GL_POINTS);
        const float* c = colors.data();
        for (const float* v = vertices.data(); v != vertices.data() + vertices.size(); v += 3, c += 4) {
            glColor4f(c[0], c[1], c[2], c[3]);
            glVertex3f(v[0], v[1], v[2]);
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_POINT_SPRITE_ARB);
        glDepthMask(GL_TRUE);
    }

    void DrawQuads() const
    {
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        Shader* program = Managers::shaderManager->GetShader(SHADER_COLOR_WITH_TEXTURE);
        program->Bind();
        glBegin(GL_QUADS);
        const float* c = colors.data();
        for (const float* v = vertices.data(); v != vertices.data() + vertices.size(); v += 12, c += 4) {
            glColor4f(c[0], c[1], c[2], c[3]);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(v[0], v[1], v[2]);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(v[3], v[4], v[5]);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(v[6], v[7], v[8]);
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(v[9], v[10], v[11]);
        }
        glEnd();
        Shader::Unbind();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    bool sprites;
    GLuint texture;
    float minimum;
    float maximum = 1.0f;
    std::vector<float> colors;
    std::vector<float> vertices;
};

void BM_EmitterFrame(benchmark::State& state)
{
    OpenDemoWindow();
    auto emitter = SizedEmitter(static_cast<int>(state.range(0)), state.range(1) != 0);
    BareEmitter bare(*emitter);
    FrameTimes engineSum, bareSum;
    bool engineFirst = true;
    for (auto _ : state) {
        // The bare frame draws the particles just as the engine's frame next
        // to it draws them, so that both fill the same pixels.
        FrameTimes engine, plain;
        if (engineFirst) {
            engine = TimedFrame([&] { emitter->Draw(FRAME_TIME); });
            bare.Capture(*emitter);
        }
        plain = TimedFrame([&] { bare.Draw(); });
        if (!engineFirst)
            engine = TimedFrame([&] { emitter->Draw(FRAME_TIME); });
        engineFirst = !engineFirst;
        engineSum.wall += engine.wall;
        engineSum.thread += engine.thread;
        bareSum.wall += plain.wall;
        bareSum.thread += plain.thread;
        state.SetIterationTime(engine.wall + plain.wall);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineSum.wall * 1000.0 / frames;
    state.counters["bare_ms"] = bareSum.wall * 1000.0 / frames;
    state.counters["ratio"] = engineSum.wall / bareSum.wall;
    // What the engine's own work (integration, rebirth, corners) adds to the
    // frame, as a fraction of the bare frame: its extra CPU time on this
    // thread, which does not depend on what else the machine is doing.
    state.counters["engine_cpu_ms"] = engineSum.thread * 1000.0 / frames;
    state.counters["bare_cpu_ms"] = bareSum.thread * 1000.0 / frames;
    state.counters["added"] = (engineSum.thread - bareSum.thread) / bareSum.wall;
}
BENCHMARK(BM_EmitterFrame)->Apply(EmitterSizes);

} // namespace
