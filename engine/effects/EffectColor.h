#pragma once

// A colour with alpha, each channel nominally 0..1 (values outside are kept:
// over-bright colours suit additive blending).
struct EffectColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
