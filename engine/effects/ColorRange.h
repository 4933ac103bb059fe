#pragma once

#include "EffectColor.h"
#include "EffectRandom.h"

// A start colour: a constant, or a random point on the straight line between
// two colours (one number per particle, so every channel moves together).
struct ColorRange {
    EffectColor low;
    EffectColor high;

    ColorRange() = default;
    // The constant `color` (implicit, so a plain colour can be assigned).
    ColorRange(const EffectColor& color) : low(color), high(color) {}
    ColorRange(const EffectColor& low, const EffectColor& high) : low(low), high(high) {}

    // One colour drawn from `random` (one number drawn, constant or not).
    EffectColor Sample(EffectRandom& random) const
    {
        float t = random.Next01();
        return EffectColor{low.r + (high.r - low.r) * t, low.g + (high.g - low.g) * t,
                           low.b + (high.b - low.b) * t, low.a + (high.a - low.a) * t};
    }
};
