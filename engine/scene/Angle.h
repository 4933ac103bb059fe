#pragma once

#include <cmath>

// Sine and cosine of an angle in degrees, converted to radians in double
// precision as the Matrix4 builders and the vector rotations do (the lighter
// transform helpers use a single-precision constant of their own).
struct SinCos {
    float s;
    float c;
};

inline SinCos AngleOf(float degrees)
{
    const double degreesToRadians = 3.141592653589793 / 180.0;
    double radians = degrees * degreesToRadians;
    return {static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians))};
}
