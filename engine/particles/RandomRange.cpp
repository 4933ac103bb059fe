/*
 * Draws the random start values for both particle systems from the C library's rand().
 */
#include "particles/RandomRange.h"

#include <cstdlib>

float SignedRangeValue(int min, int max, float divisor)
{
    if (max == min)
        return static_cast<float>(min);
    // In 64 bits: the span of two extreme bounds does not fit 32.
    long long span = static_cast<long long>(max) - min;
    long long r = std::rand() % span;
    // Example: min -10, max 10 and divisor 100 give span 20, r from 0 to 19, and results from
    // -0.09 to 0.10.
    return static_cast<float>(min + 1 + r) / divisor;
}

float UnsignedRangeValue(unsigned min, unsigned max, float divisor)
{
    if (max == min)
        return static_cast<float>(min);
    unsigned r = static_cast<unsigned>(std::rand()) % (max - min);
    return (static_cast<float>(min) + 1.0f + static_cast<float>(r)) / divisor;
}

float LifeValue(unsigned min, unsigned max)
{
    if (max == min)
        return static_cast<float>(min);
    return static_cast<float>(min + 1 + static_cast<unsigned>(std::rand()) % (max - min));
}
