#include "EmitterShape.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

// Uniform on the unit sphere.
Vector3 RandomUnit(EffectRandom& random)
{
    float z = random.Range(-1.0f, 1.0f);
    float angle = random.Range(0.0f, 2.0f * PI);
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(angle), r * std::sin(angle), z);
}

// Uniform over the cap of directions within `halfAngle` degrees of `axis`.
Vector3 RandomInCone(Vector3 axis, float halfAngle, EffectRandom& random)
{
    axis.NormalizeInPlace();
    float cosMax = std::cos(halfAngle * PI / 180.0f);
    float z = random.Range(cosMax, 1.0f);
    float angle = random.Range(0.0f, 2.0f * PI);
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    // Any two unit vectors perpendicular to the axis and to each other.
    Vector3 helper = std::fabs(axis.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    Vector3 u(axis.y * helper.z - axis.z * helper.y, axis.z * helper.x - axis.x * helper.z,
              axis.x * helper.y - axis.y * helper.x);
    u.NormalizeInPlace();
    Vector3 v(axis.y * u.z - axis.z * u.y, axis.z * u.x - axis.x * u.z, axis.x * u.y - axis.y * u.x);
    return Vector3(r * std::cos(angle) * u.x + r * std::sin(angle) * v.x + z * axis.x,
                   r * std::cos(angle) * u.y + r * std::sin(angle) * v.y + z * axis.y,
                   r * std::cos(angle) * u.z + r * std::sin(angle) * v.z + z * axis.z);
}

}

ShapeSample SampleShape(const EmitterShape& shape, EffectRandom& random)
{
    ShapeSample sample;
    // Only the point is here so far: every other kind starts at its centre.
    sample.position = shape.center;
    switch (shape.direction) {
    case DIRECTION_NORMAL:
        sample.direction = RandomUnit(random);
        break;
    case DIRECTION_FIXED:
        sample.direction = shape.fixedDirection.Normalized();
        break;
    case DIRECTION_CONE:
        sample.direction = RandomInCone(shape.fixedDirection, shape.spreadAngle, random);
        break;
    }
    return sample;
}
