#pragma once

#include "../scene/Vector3.h"
#include "EffectRandom.h"

#include <cstdint>

// A smooth random field in space (gradient noise on a unit lattice): the same
// seed gives the same field on every run. Each value lies in about -1..1, is
// 0 on the lattice points and changes smoothly (its slope is continuous)
// between them. Coordinates are clamped to +-1e6; one that is not a number
// counts as 0.
class EffectNoise {
public:
    EffectNoise() : EffectNoise(0) {}
    explicit EffectNoise(std::uint64_t seed);

    // The field's first channel at (x, y, z).
    float Sample(float x, float y, float z) const;
    // Three independent channels at (x, y, z), one per component.
    Vector3 SampleVector(float x, float y, float z) const;

private:
    static float Channel(const EffectRandom& hash, float x, float y, float z);

    EffectRandom channels[3];
};
