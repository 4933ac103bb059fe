#pragma once

// The values a slider can take: from a minimum to a maximum, either any value
// between them or only whole steps from the minimum. Plain arithmetic, no
// input or drawing.
//
// Unusable settings get a safe sense instead of an error:
// - a minimum that is not finite becomes 0; a maximum that is not finite
//   becomes the minimum + 1;
// - a maximum below the minimum swaps the two;
// - a step of 0, below 0 or not finite means no step (any value);
// - with a step, the values are the minimum + k * step for whole k up to the
//   last one not above the maximum, so a maximum that is not a whole number of
//   steps from the minimum cannot be reached;
// - a minimum equal to the maximum leaves one value.
class SliderRange {
public:
    // 0 to 1, no step.
    SliderRange() = default;
    SliderRange(float minimum, float maximum, float step);

    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }
    // 0 when there is no step.
    float GetStep() const { return step; }

    // The allowed value nearest to `value`: clamped to the range, then snapped
    // to the nearest whole step. Not a number gives the minimum.
    float Fit(float value) const;
    // Where `value` lies from the minimum (0) to the maximum (1), clamped; 0
    // when minimum and maximum are equal.
    float FractionOf(float value) const;
    // The allowed value nearest to the point `fraction` of the way from the
    // minimum to the maximum (clamped to 0..1; not a number gives 0).
    float ValueAt(double fraction) const;

private:
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.0f;
};
