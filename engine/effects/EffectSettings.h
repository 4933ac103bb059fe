#pragma once

#include "../scene/Vector3.h"
#include "LayerSettings.h"

#include <cstdint>
#include <vector>

// What an effect does while the caller says it cannot be seen.
enum EffectCulling {
    // Simulates every step, seen or not: exact.
    CULLING_ALWAYS_SIMULATE,
    // Simulates nothing while hidden and, when seen again, runs only the last
    // `catchUpSeconds` of the hidden time; the rest is dropped from the
    // effect's clock. An approximation: the effect then looks as though it
    // had been paused for the dropped time (a one-shot effect ends later).
    // Call it seen while its box is empty, or a hidden effect never starts.
    CULLING_PAUSE_WHEN_HIDDEN,
};

// Everything an effect is made from (see Effect.h for an example).
struct EffectSettings {
    // The one source of the effect's randomness.
    std::uint64_t seed = 1;
    // Fixed simulation steps per second (values below 1 count as 60, more than
    // 100000 as 100000).
    int stepsPerSecond = 60;
    // Seconds the effect has been running when it is made or restarted.
    float prewarmSeconds = 0.0f;
    EffectCulling culling = CULLING_ALWAYS_SIMULATE;
    float catchUpSeconds = 1.0f;
    // Where the layers' shapes sit in the world (new particles only: live
    // ones stay where they are when it moves).
    Vector3 position;
    std::vector<LayerSettings> layers;
};
