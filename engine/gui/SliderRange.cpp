/*
 * Normalises the bounds once, in the constructor, so Fit, FractionOf and ValueAt can assume a
 * finite minimum no greater than the maximum and a step of 0 or above. These three map between
 * values and 0..1 fractions in double precision.
 */
#include "gui/SliderRange.h"

#include <algorithm>
#include <cmath>

SliderRange::SliderRange(float minimumValue, float maximumValue, float stepValue)
{
    minimum = std::isfinite(minimumValue) ? minimumValue : 0.0f;
    // Uses the minimum that has already been fixed, so a non-finite minimum and maximum give 0 to
    // 1.
    maximum = std::isfinite(maximumValue) ? maximumValue : minimum + 1.0f;
    if (maximum < minimum)
        std::swap(minimum, maximum);
    step = std::isfinite(stepValue) && stepValue > 0.0f ? stepValue : 0.0f;
}

// Worked in double: the distance between two finite floats (say -3e38 and
// 3e38) does not fit in a float.
float SliderRange::Fit(float value) const
{
    if (std::isnan(value))
        return minimum;
    double clamped = std::clamp(static_cast<double>(value), static_cast<double>(minimum), static_cast<double>(maximum));
    if (step <= 0.0f)
        return static_cast<float>(clamped);
    double range = static_cast<double>(maximum) - minimum;
    // The last reachable step: minimum 0, maximum 10, step 3 gives 3 steps, so 9 is the largest
    // value.
    double lastStep = std::floor(range / step);
    // In that range, 9.8 gives round(3.27) = 3 steps, which is 9; 10 also gives 3 after the clamp.
    double steps = std::clamp(std::round((clamped - minimum) / step), 0.0, lastStep);
    // Rounding of the product may step a hair outside; the ends hold.
    double snapped = std::clamp(minimum + steps * step, static_cast<double>(minimum), static_cast<double>(maximum));
    return static_cast<float>(snapped);
}

float SliderRange::FractionOf(float value) const
{
    double range = static_cast<double>(maximum) - minimum;
    // A range of zero returns 0, so the division never divides by zero.
    if (range <= 0.0 || std::isnan(value))
        return 0.0f;
    return static_cast<float>(std::clamp((static_cast<double>(value) - minimum) / range, 0.0, 1.0));
}

float SliderRange::ValueAt(double fraction) const
{
    double part = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    double range = static_cast<double>(maximum) - minimum;
    double value = minimum + part * range;
    // Passing through Fit snaps the result to the step, as SetValue does.
    return Fit(static_cast<float>(std::clamp(value, static_cast<double>(minimum), static_cast<double>(maximum))));
}
