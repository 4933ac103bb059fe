// The frame of a smoke layer like the gallery's drawn soft (the scene's
// depth copied, the fade program per fragment) against the same layer drawn
// plainly, in an 800x600 viewport (the gallery example's window) looking at
// the smoke standing on a ground plane. Needs a display.
#include "FrameTiming.h"
#include "effects/Effect.h"
#include "effects/EffectRenderer.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

namespace {

const int WIDTH = 800, HEIGHT = 600;
const float FRAME_TIME = 1.0f / 60.0f;

// The gallery's smoke: 150 puffs rising from a disc, turning, growing and
// fading, pushed by turbulence and a breeze; soft over half a unit when
// `soft`.
EffectSettings Smoke(bool soft)
{
    LayerSettings puffs;
    puffs.capacity = 150;
    puffs.rate = 30.0f;
    puffs.shape.kind = SHAPE_DISC;
    puffs.shape.radius = 0.5f;
    puffs.shape.center = Vector3(0.0f, 0.4f, 0.0f);
    puffs.shape.direction = DIRECTION_CONE;
    puffs.shape.spreadAngle = 12.0f;
    puffs.life = ValueRange(3.5f, 4.5f);
    puffs.speed = ValueRange(1.7f, 2.1f);
    puffs.size = ValueRange(0.9f, 1.1f);
    puffs.rotation = ValueRange(0.0f, 360.0f);
    puffs.rotationSpeed = ValueRange(-25.0f, 25.0f);
    puffs.sizeOverLife = Curve({{0.0f, 0.7f}, {1.0f, 2.4f}});
    puffs.colorOverLife.AddColorKey(0.0f, 0.45f, 0.42f, 0.4f);
    puffs.colorOverLife.AddColorKey(1.0f, 0.8f, 0.8f, 0.84f);
    puffs.colorOverLife.AddAlphaKey(0.0f, 0.3f);
    puffs.colorOverLife.AddAlphaKey(0.06f, 0.9f);
    puffs.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    puffs.forces.push_back(EffectForce::Turbulence(2.0f, 0.6f));
    puffs.forces.push_back(EffectForce::Constant(Vector3(0.35f, 0.0f, 0.0f)));
    puffs.forces.push_back(EffectForce::Drag(0.15f));
    puffs.blend = BLEND_ALPHA;
    puffs.texture = "Data/Effects/Textures/smoke.png";
    puffs.soft = soft;
    puffs.softDistance = 0.5f;
    EffectSettings settings;
    settings.seed = 22;
    settings.prewarmSeconds = 4.5f;
    settings.layers.push_back(puffs);
    return settings;
}

// The gallery's view of one effect: 45 degrees, from 8 units away and 3 up.
void ApplyView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(WIDTH) / HEIGHT, 0.1, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 3.0, 8.0, 0.0, 2.5, 0.0, 0.0, 1.0, 0.0);
}

void DrawGround()
{
    glColor3f(0.3f, 0.35f, 0.3f);
    glBegin(GL_QUADS);
    glVertex3f(-40.0f, 0.0f, 40.0f);
    glVertex3f(40.0f, 0.0f, 40.0f);
    glVertex3f(40.0f, 0.0f, -40.0f);
    glVertex3f(-40.0f, 0.0f, -40.0f);
    glEnd();
}

// Each iteration draws one soft frame and one plain frame (clear, ground,
// the effect's update and draw; the soft one copies the depth first), in
// turn, the one going first alternating. Counters, medians over the frames:
// soft_ms and plain_ms, the wall time to the end of glFinish, and their
// ratio; soft_cpu_ms and plain_cpu_ms, this thread's CPU time.
void BM_EffectsSoft(benchmark::State& state)
{
    OpenDemoWindow();
    GLint saved[4];
    glGetIntegerv(GL_VIEWPORT, saved);
    glViewport(0, 0, WIDTH, HEIGHT);
    Effect softEffect(Smoke(true)), plainEffect(Smoke(false));
    EffectRenderer soft(softEffect), plain(plainEffect);
    if (!soft.DrawsSoft())
        state.SkipWithError("soft particles are not drawn soft here");
    auto frame = [](Effect& effect, EffectRenderer& renderer, bool copy) {
        auto start = std::chrono::steady_clock::now();
        double cpu = ThreadSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ApplyView();
        glEnable(GL_DEPTH_TEST);
        DrawGround();
        effect.Update(FRAME_TIME);
        if (copy)
            renderer.CopySceneDepth();
        renderer.Draw();
        glFinish();
        return FrameTimes{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                          ThreadSeconds() - cpu};
    };
    std::vector<double> softWall, plainWall, softCpu, plainCpu;
    bool softFirst = true;
    for (auto _ : state) {
        auto [s, p] = TakeTurns(
            softFirst, [&] { return frame(softEffect, soft, true); }, [&] { return frame(plainEffect, plain, false); });
        softWall.push_back(s.wall);
        plainWall.push_back(p.wall);
        softCpu.push_back(s.thread);
        plainCpu.push_back(p.thread);
        state.SetIterationTime(s.wall + p.wall);
    }
    state.counters["soft_ms"] = Median(softWall) * 1000.0;
    state.counters["plain_ms"] = Median(plainWall) * 1000.0;
    state.counters["ratio"] = Median(softWall) / Median(plainWall);
    state.counters["soft_cpu_ms"] = Median(softCpu) * 1000.0;
    state.counters["plain_cpu_ms"] = Median(plainCpu) * 1000.0;
    state.counters["particles"] = softEffect.ParticleCount();
    glViewport(saved[0], saved[1], saved[2], saved[3]);
}
BENCHMARK(BM_EffectsSoft)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

} // namespace
