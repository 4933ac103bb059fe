#pragma once

#include "effects/Effect.h"

#include <vector>

// Every live value of every layer, attribute by attribute, then each live
// particle's trail points and ribbon order: two effects with equal vectors
// are in the same state, bit for bit.
inline std::vector<float> LiveState(const Effect& effect)
{
    std::vector<float> state;
    for (int l = 0; l < effect.LayerCount(); ++l) {
        const ParticlePool& pool = effect.Layer(l).Pool();
        state.push_back(static_cast<float>(pool.Count()));
        for (int a = 0; a < ATTRIBUTE_COUNT; ++a) {
            const float* data = pool.Data(static_cast<ParticleAttribute>(a));
            state.insert(state.end(), data, data + pool.Count());
        }
        const EffectTrails& trails = effect.Layer(l).Trails();
        for (int i = 0; i < pool.Count(); ++i) {
            state.push_back(static_cast<float>(trails.PointCount(i)));
            for (int k = 0; k < trails.PointCount(i); ++k) {
                const Vector3& p = trails.Point(i, k);
                state.insert(state.end(), {p.x, p.y, p.z});
            }
            if (trails.KeepsOrder())
                state.insert(state.end(), {static_cast<float>(trails.OrderKey(i).along),
                                           static_cast<float>(trails.OrderKey(i).birth)});
        }
    }
    return state;
}

// A layer that emits one particle at `start` in its first step, flying at
// `velocity`, living long enough for any test.
inline LayerSettings OneParticle(const Vector3& start, const Vector3& velocity)
{
    LayerSettings layer;
    layer.capacity = 1;
    layer.rate = 0.0f;
    layer.bursts.push_back(EffectBurst{0.0f, 1, 1, 0.0f});
    layer.shape.center = start;
    layer.shape.direction = DIRECTION_FIXED;
    float speed = Length(velocity);
    layer.shape.fixedDirection = speed > 0.0f ? velocity : Vector3(1, 0, 0);
    layer.speed = speed;
    layer.life = 1000.0f;
    return layer;
}

inline Effect MakeEffect(const LayerSettings& layer, std::uint64_t seed = 1)
{
    EffectSettings settings;
    settings.seed = seed;
    settings.layers.push_back(layer);
    return Effect(settings);
}

inline Vector3 ParticlePosition(const Effect& effect, int index = 0, int layer = 0)
{
    const ParticlePool& pool = effect.Layer(layer).Pool();
    return Vector3(pool.Data(ATTRIBUTE_POSITION_X)[index], pool.Data(ATTRIBUTE_POSITION_Y)[index],
                   pool.Data(ATTRIBUTE_POSITION_Z)[index]);
}

inline Vector3 ParticleVelocity(const Effect& effect, int index = 0, int layer = 0)
{
    const ParticlePool& pool = effect.Layer(layer).Pool();
    return Vector3(pool.Data(ATTRIBUTE_VELOCITY_X)[index], pool.Data(ATTRIBUTE_VELOCITY_Y)[index],
                   pool.Data(ATTRIBUTE_VELOCITY_Z)[index]);
}
