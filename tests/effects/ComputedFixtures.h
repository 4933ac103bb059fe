#pragma once

#include "EffectFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// A layer with every module computed mode has: a sphere of random
// directions, ranges for every start value, a size curve, a colour and
// alpha gradient, spin, a flipbook, gravity, wind and drag.
inline LayerSettings ComputedSparks(bool computed)
{
    LayerSettings layer;
    layer.computed = computed;
    layer.capacity = 300;
    layer.rate = 120.0f;
    layer.bursts.push_back(EffectBurst{0.25f, 40, 2, 0.3f});
    layer.duration = 1.0f;
    layer.looping = true;
    layer.shape.kind = SHAPE_SPHERE;
    layer.shape.radius = 0.5f;
    layer.shape.center = Vector3(0.2f, 0.0f, -0.1f);
    layer.life = 1000.0f;
    layer.speed = ValueRange(1.0f, 4.0f);
    layer.size = ValueRange(0.05f, 0.2f);
    layer.rotation = ValueRange(0.0f, 90.0f);
    layer.rotationSpeed = ValueRange(-45.0f, 45.0f);
    layer.color = ColorRange(EffectColor{1, 0.5f, 0.2f, 1}, EffectColor{0.2f, 0.6f, 1, 0.8f});
    layer.sizeOverLife = Curve({{0, 0.5f}, {0.001f, 1}, {0.003f, 0.2f}});
    layer.colorOverLife.AddColorKey(0.0f, 1, 1, 1);
    layer.colorOverLife.AddColorKey(0.002f, 0.2f, 0.4f, 1);
    layer.colorOverLife.AddAlphaKey(0.0f, 1);
    layer.colorOverLife.AddAlphaKey(0.003f, 0.1f);
    layer.forces = {EffectForce::Gravity(Vector3(0, -9.8f, 0)), EffectForce::Drag(0.7f),
                    EffectForce::Constant(Vector3(1.5f, 0, 0))};
    layer.drawMode = DRAW_POINT_SPRITES;
    layer.flipbookRows = 2;
    layer.flipbookColumns = 4;
    layer.flipbookMode = FLIPBOOK_BY_RATE;
    layer.flipbookFramesPerSecond = 7.0f;
    layer.flipbookRandomStart = true;
    return layer;
}

// The stepped particles of a CPU layer as drawn at the effect's blend factor,
// in pool order, in the form the closed form gives them.
inline std::vector<ComputedParticle> SteppedParticles(const Effect& effect, int layerIndex = 0)
{
    const ParticlePool& pool = effect.Layer(layerIndex).Pool();
    const float b = effect.BlendFactor();
    std::vector<ComputedParticle> out(static_cast<std::size_t>(pool.Count()));
    auto at = [&](ParticleAttribute a, int i) { return pool.Data(a)[i]; };
    for (int i = 0; i < pool.Count(); ++i) {
        ComputedParticle& p = out[static_cast<std::size_t>(i)];
        auto blend = [&](ParticleAttribute now, ParticleAttribute before) {
            return at(before, i) + (at(now, i) - at(before, i)) * b;
        };
        p.position = Vector3(blend(ATTRIBUTE_POSITION_X, ATTRIBUTE_PREVIOUS_X),
                             blend(ATTRIBUTE_POSITION_Y, ATTRIBUTE_PREVIOUS_Y),
                             blend(ATTRIBUTE_POSITION_Z, ATTRIBUTE_PREVIOUS_Z));
        p.size = at(ATTRIBUTE_SIZE, i);
        p.rotation = at(ATTRIBUTE_ROTATION, i);
        p.frame = at(ATTRIBUTE_FRAME, i);
        p.color = EffectColor{at(ATTRIBUTE_RED, i), at(ATTRIBUTE_GREEN, i), at(ATTRIBUTE_BLUE, i),
                              at(ATTRIBUTE_ALPHA, i)};
    }
    return out;
}

// The live particles of a computed layer, in slot order.
inline std::vector<ComputedParticle> ComputedParticles(const Effect& effect, int layerIndex = 0)
{
    const ComputedLayer& computed = effect.Layer(layerIndex).Computed();
    std::vector<ComputedParticle> out(static_cast<std::size_t>(computed.Capacity()));
    out.resize(static_cast<std::size_t>(computed.EvaluateAll(effect.BlendFactor(), out.data())));
    return out;
}

// The bytes of every birth record of a computed layer.
inline std::vector<unsigned char> RecordBytes(const Effect& effect, int layerIndex = 0)
{
    const ComputedLayer& computed = effect.Layer(layerIndex).Computed();
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(computed.Records());
    return std::vector<unsigned char>(begin, begin + sizeof(BirthRecord) * computed.Capacity());
}

// The length of the diagonal of a box (the "size" of a layer).
inline float BoxSize(const EffectBox& box)
{
    return box.empty ? 0.0f : Length(box.max - box.min);
}
