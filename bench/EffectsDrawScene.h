#pragma once

// The scene of the effect drawing benchmarks: one effect layer and the
// designed ParticleEmitter doing the same work (the same number of particles,
// lives, speeds, texture, blending and size on screen).
#include "DemoScene.h"
#include "FrameTiming.h"
#include "effects/Effect.h"
#include "particles/ParticleEmitter.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>

const float EFFECT_FRAME_TIME = 1.0f / 60.0f;
const char* const EFFECT_TEXTURE = "Data/Particle/particle.png";
// Where the emitter stands, and its spawn area around that point.
const Vector3 FIRE_POSITION(40, 2, -40);
// The emitter's sprites are never smaller than 12 pixels; its quads are
// squares of one unit (twice the size of 0.5).
const float FIRE_SPRITE_PIXELS = 12.0f;
const float FIRE_QUAD_SIZE = 1.0f;

// The fire of the frame benchmarks, with `count` particles: sprites blended
// additively, or camera-facing quads blended by alpha and drawn back to front
// (the effect's alpha layers are always sorted, so the emitter sorts too).
inline std::unique_ptr<ParticleEmitter> FireEmitter(int count, bool sprites)
{
    auto e = std::make_unique<ParticleEmitter>();
    e->SetPosition(FIRE_POSITION.x, FIRE_POSITION.y, FIRE_POSITION.z);
    e->SetLifeRange(1, 15); // 0.1 to 1.5 s
    e->SetColor(1.0f, 0.4f, 0.0f, 0.0f);
    e->SetSpawnRangeX(0, 30, 1.0f);
    e->SetSpawnRangeZ(1, 10, 1.0f);
    e->SetVelocityRangeY(50, 180, 10.0f);
    e->SetPointSize(10);
    e->SetParticleSize(FIRE_QUAD_SIZE / 2, FIRE_QUAD_SIZE / 2, FIRE_QUAD_SIZE / 2);
    e->SetSortBackToFront(!sprites);
    e->Emit(count, EFFECT_TEXTURE, sprites, false);
    // A second and a half of frames, so that lives and positions are spread
    // as in a run.
    for (int frame = 0; frame < 30; ++frame) {
        ApplyDemoCamera();
        e->Draw(0.05f);
    }
    glFinish();
    return e;
}

// The world size that shows `pixels` wide at the fire's distance from the
// demo camera in the window (the effect's sprites share one size a draw,
// scaled by the distance along the view).
inline float WorldSizeOfPixels(float pixels)
{
    ApplyDemoCamera();
    GLfloat modelview[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Vector3& p = FIRE_POSITION;
    float depth = -(modelview[2] * p.x + modelview[6] * p.y + modelview[10] * p.z + modelview[14]);
    float pixelsPerUnit = 0.5f * static_cast<float>(viewport[3]) * projection[5];
    return pixels * std::max(depth, 1.0f) / pixelsPerUnit;
}

// The same fire as one effect layer: the emitter's lives, upward speeds,
// spawn area, colour and fade (alpha from 1 to 0 over the life), no gravity,
// and a rate that refills the pool as fast as the emitter reborns particles.
// The emitter reborns a particle in the frame it dies; the layer removes it
// in the step it dies and refills the room in the next, so the pool has room
// for one step's deaths (a 48th of the particles at a mean life of 0.8 s) on
// top of `count`, and draws about `count` particles a frame.
inline EffectSettings FireEffect(int count, bool sprites)
{
    LayerSettings fire;
    fire.capacity = count + count / 48;
    fire.rate = static_cast<float>(count) * 10.0f;
    fire.duration = 0.0f;
    fire.shape.kind = SHAPE_BOX;
    fire.shape.center = Vector3(0, 0, 0);
    fire.shape.halfSize = Vector3(30, 0, 10);
    fire.shape.direction = DIRECTION_FIXED;
    fire.shape.fixedDirection = Vector3(0, 1, 0);
    fire.life = ValueRange(0.1f, 1.5f);
    fire.speed = ValueRange(5.0f, 18.0f);
    fire.size = sprites ? WorldSizeOfPixels(FIRE_SPRITE_PIXELS) : FIRE_QUAD_SIZE;
    fire.color = ColorRange(EffectColor{1.0f, 0.4f, 0.0f, 1.0f});
    fire.colorOverLife.AddAlphaKey(0.0f, 1.0f);
    fire.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    fire.drawMode = sprites ? DRAW_POINT_SPRITES : DRAW_BILLBOARDS;
    fire.blend = sprites ? BLEND_ADDITIVE : BLEND_ALPHA;
    fire.texture = EFFECT_TEXTURE;

    EffectSettings settings;
    settings.seed = 7;
    settings.position = FIRE_POSITION;
    settings.prewarmSeconds = 1.5f;
    settings.layers.push_back(fire);
    return settings;
}

// The cases of the effect frame benchmarks: 10,000 and 100,000 particles,
// sprites and then quads, timed by hand, each run for at least `minSeconds`.
inline void FrameSizes(benchmark::internal::Benchmark* b, double minSeconds)
{
    b->ArgNames({"particles", "sprites"});
    for (int sprites = 1; sprites >= 0; --sprites)
        for (int size : {10000, 100000})
            b->Args({size, sprites});
    b->Unit(benchmark::kMillisecond)->MinTime(minSeconds)->UseManualTime();
}

// A 1x1 viewport while it lives: the rasterizer then fills at most one pixel
// a particle, leaving the vertex work.
class OnePixelViewport {
public:
    OnePixelViewport()
    {
        glGetIntegerv(GL_VIEWPORT, saved);
        glViewport(0, 0, 1, 1);
    }
    ~OnePixelViewport() { glViewport(saved[0], saved[1], saved[2], saved[3]); }
    OnePixelViewport(const OnePixelViewport&) = delete;
    OnePixelViewport& operator=(const OnePixelViewport&) = delete;

private:
    GLint saved[4];
};
