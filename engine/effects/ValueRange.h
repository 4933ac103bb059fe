#pragma once

#include "EffectRandom.h"

// A start value: a constant, or uniform between two ends.
struct ValueRange {
    float low = 0.0f;
    float high = 0.0f;

    ValueRange() = default;
    // The constant `value` (implicit, so a plain number can be assigned).
    ValueRange(float value) : low(value), high(value) {}
    ValueRange(float low, float high) : low(low), high(high) {}

    // One value drawn from `random`. A constant draws a number too, so that
    // turning one start value from a range into a constant leaves the
    // numbers of the others as they were.
    float Sample(EffectRandom& random) const { return random.Range(low, high); }
};
