#include "EmitterShape.h"

#include "ShapeMesh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float RADIANS_PER_DEGREE = PI / 180.0f;

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Uniform on the unit sphere.
Vector3 RandomUnit(EffectRandom& random)
{
    float z = random.Range(-1.0f, 1.0f);
    float angle = random.Range(0.0f, 2.0f * PI);
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(angle), r * std::sin(angle), z);
}

// Two unit vectors perpendicular to the unit `axis` and to each other.
void PerpendicularPair(const Vector3& axis, Vector3& u, Vector3& v)
{
    Vector3 helper = std::fabs(axis.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    u = Normalize(Cross(axis, helper));
    v = Cross(axis, u);
}

// Uniform over the cap of directions within `halfAngle` degrees of the unit
// `axis`.
Vector3 RandomInCone(const Vector3& axis, float halfAngle, EffectRandom& random)
{
    float cosMax = std::cos(halfAngle * RADIANS_PER_DEGREE);
    float z = random.Range(cosMax, 1.0f);
    float angle = random.Range(0.0f, 2.0f * PI);
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    Vector3 u, v;
    PerpendicularPair(axis, u, v);
    return u * (r * std::cos(angle)) + v * (r * std::sin(angle)) + axis * z;
}

// The unit vector in the plane y = 0 at `angle` radians from +x towards +z.
Vector3 Horizontal(float angle)
{
    return Vector3(std::cos(angle), 0.0f, std::sin(angle));
}

// Tilted from +y by `tilt` radians towards the horizontal `azimuth`.
Vector3 Tilted(float tilt, const Vector3& azimuth)
{
    return Vector3(std::sin(tilt) * azimuth.x, std::cos(tilt), std::sin(tilt) * azimuth.z);
}

// An offset from the shape's centre and the normal there.
struct Spot {
    Vector3 offset;
    Vector3 normal{0.0f, 1.0f, 0.0f};
};

// 0, 1 or 2 with chances in proportion to the three weights (not all 0).
int PickAxis(const float weight[3], EffectRandom& random)
{
    const float u = random.Next01() * (weight[0] + weight[1] + weight[2]);
    float sum = 0.0f;
    int last = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(weight[i] > 0.0f))
            continue;
        last = i;
        sum += weight[i];
        if (u < sum)
            return i;
    }
    // u stays below the total; should rounding ever say otherwise, the last
    // axis that has a weight.
    return last;
}

float RandomSign(EffectRandom& random)
{
    return random.Next01() < 0.5f ? -1.0f : 1.0f;
}

Spot SampleBox(const EmitterShape& shape, EffectRandom& random)
{
    const float h[3] = {std::fabs(shape.halfSize.x), std::fabs(shape.halfSize.y), std::fabs(shape.halfSize.z)};
    float p[3] = {0, 0, 0};
    float n[3] = {0, 0, 0};
    // A pair of faces weighs the product of the other two half sizes; a
    // group of four edges, its own half size.
    const float faceWeight[3] = {h[1] * h[2], h[0] * h[2], h[0] * h[1]};
    const bool hasArea = faceWeight[0] + faceWeight[1] + faceWeight[2] > 0.0f;
    const bool hasLength = h[0] + h[1] + h[2] > 0.0f;

    if (shape.emitFrom == EMIT_FROM_SURFACE && hasArea) {
        const int a = PickAxis(faceWeight, random);
        for (int i = 0; i < 3; ++i)
            p[i] = random.Range(-h[i], h[i]);
        // The sign, not the coordinate: a box flat along `a` has both faces at 0.
        n[a] = RandomSign(random);
        p[a] = n[a] * h[a];
    } else if (shape.emitFrom == EMIT_FROM_EDGE && hasLength) {
        const int a = PickAxis(h, random);
        const float half = std::sqrt(0.5f);
        for (int i = 0; i < 3; ++i) {
            if (i == a) {
                p[i] = random.Range(-h[i], h[i]);
            } else {
                const float sign = RandomSign(random);
                p[i] = sign * h[i];
                n[i] = sign * half;
            }
        }
    } else {
        for (int i = 0; i < 3; ++i)
            p[i] = random.Range(-h[i], h[i]);
        // The face with the smallest gap to the point; +x for a centre point.
        int nearest = 0;
        for (int i = 1; i < 3; ++i)
            if (h[i] - std::fabs(p[i]) < h[nearest] - std::fabs(p[nearest]))
                nearest = i;
        n[nearest] = p[nearest] < 0.0f ? -1.0f : 1.0f;
    }
    return Spot{Vector3(p[0], p[1], p[2]), Vector3(n[0], n[1], n[2])};
}

// A ball (`upperHalf` false) or its half with y >= 0.
Spot SampleBall(const EmitterShape& shape, bool upperHalf, EffectRandom& random)
{
    const float radius = std::fabs(shape.radius);
    if (upperHalf && shape.emitFrom == EMIT_FROM_EDGE) {
        const Vector3 out = Horizontal(random.Range(0.0f, 2.0f * PI));
        return Spot{out * radius, out};
    }
    Vector3 out = RandomUnit(random);
    // Mirroring the lower half onto the upper keeps the points uniform.
    if (upperHalf)
        out.y = std::fabs(out.y);
    // A ball's volume grows with the cube of the radius.
    const float r = shape.emitFrom == EMIT_FROM_VOLUME ? radius * std::cbrt(random.Next01()) : radius;
    return Spot{out * r, out};
}

// A disc (no hole) or a ring between `innerRadius` and `radius`.
Spot SampleFlat(const EmitterShape& shape, bool ring, EffectRandom& random)
{
    float outer = std::fabs(shape.radius);
    float inner = ring ? std::fabs(shape.innerRadius) : 0.0f;
    if (inner > outer)
        std::swap(inner, outer);
    const Vector3 out = Horizontal(random.Range(0.0f, 2.0f * PI));
    if (shape.emitFrom == EMIT_FROM_EDGE)
        return Spot{out * outer, out};
    // Area grows with the square of the radius.
    const float r = std::sqrt(inner * inner + random.Next01() * (outer * outer - inner * inner));
    return Spot{out * r, Vector3(0.0f, 1.0f, 0.0f)};
}

// The fraction of a cut cone's height below which a share `u` of it lies,
// the cone having radius `base` at the bottom and `base + widening` at the
// top, with the share counted by the radius to `power` (1: side area, 2:
// volume): the inverse of ((base + widening t)^(power+1) - base^(power+1)) /
// (top^(power+1) - base^(power+1)).
double ConeHeightFraction(double base, double widening, double u, int power)
{
    const double top = base + widening;
    // A cylinder, or as good as one: the share grows with the height alone
    // (and the division below would lose its digits or divide by zero).
    if (!(widening > 1e-6 * top))
        return u;
    const double r = power == 2 ? std::cbrt(base * base * base + u * (top * top * top - base * base * base))
                                : std::sqrt(base * base + u * (top * top - base * base));
    return std::clamp((r - base) / widening, 0.0, 1.0);
}

Spot SampleCone(const EmitterShape& shape, EffectRandom& random)
{
    const float base = std::fabs(shape.radius);
    const float height = std::fabs(shape.height);
    const float angle = std::clamp(shape.coneAngle, 0.0f, 89.0f) * RADIANS_PER_DEGREE;
    const float widening = height * std::tan(angle);
    const Vector3 out = Horizontal(random.Range(0.0f, 2.0f * PI));
    const Vector3 side = Tilted(angle, out);
    if (shape.emitFrom == EMIT_FROM_EDGE)
        return Spot{out * base, side};

    const int power = shape.emitFrom == EMIT_FROM_VOLUME ? 2 : 1;
    const float t = static_cast<float>(ConeHeightFraction(base, widening, random.Next01(), power));
    const float radiusThere = base + widening * t;
    if (power == 1)
        return Spot{out * radiusThere + Vector3(0.0f, t * height, 0.0f), side};
    const float share = std::sqrt(random.Next01());
    return Spot{out * (radiusThere * share) + Vector3(0.0f, t * height, 0.0f), Tilted(angle * share, out)};
}

Spot SampleLine(const EmitterShape& shape, bool wantNormal, EffectRandom& random)
{
    Spot spot;
    spot.offset = shape.lineEnd * random.Next01();
    if (!wantNormal)
        return spot;
    const float length = Length(shape.lineEnd);
    if (!(length > 0.0f))
        return Spot{spot.offset, RandomUnit(random)};
    Vector3 u, v;
    PerpendicularPair(shape.lineEnd * (1.0f / length), u, v);
    const float around = random.Range(0.0f, 2.0f * PI);
    spot.normal = u * std::cos(around) + v * std::sin(around);
    return spot;
}

// `direction` scaled to unit length, or +y when it has none.
Vector3 UnitOrUp(const Vector3& direction)
{
    const float length = Length(direction);
    if (!(length > 0.0f) || !std::isfinite(length))
        return Vector3(0.0f, 1.0f, 0.0f);
    return direction * (1.0f / length);
}

}

ShapeSample SampleShape(const EmitterShape& shape, EffectRandom& random)
{
    ShapeSample neutral;
    neutral.position = IsFinite(shape.center) ? shape.center : Vector3();

    const bool wantNormal = shape.direction == DIRECTION_NORMAL;
    Spot spot;
    switch (shape.kind) {
    case SHAPE_POINT:
        if (wantNormal)
            spot.normal = RandomUnit(random);
        break;
    case SHAPE_BOX:
        spot = SampleBox(shape, random);
        break;
    case SHAPE_SPHERE:
        spot = SampleBall(shape, false, random);
        break;
    case SHAPE_HEMISPHERE:
        spot = SampleBall(shape, true, random);
        break;
    case SHAPE_DISC:
        spot = SampleFlat(shape, false, random);
        break;
    case SHAPE_RING:
        spot = SampleFlat(shape, true, random);
        break;
    case SHAPE_CONE:
        spot = SampleCone(shape, random);
        break;
    case SHAPE_LINE:
        spot = SampleLine(shape, wantNormal, random);
        break;
    case SHAPE_MESH:
        if (!shape.mesh || !SampleShapeMesh(*shape.mesh, random, spot.offset, spot.normal))
            return neutral;
        break;
    }

    ShapeSample sample;
    sample.position = shape.center + spot.offset;
    switch (shape.direction) {
    case DIRECTION_NORMAL:
        sample.direction = spot.normal;
        break;
    case DIRECTION_FIXED:
        sample.direction = UnitOrUp(shape.fixedDirection);
        break;
    case DIRECTION_CONE: {
        const float spread = std::isnan(shape.spreadAngle) ? 0.0f : std::fmin(std::fabs(shape.spreadAngle), 180.0f);
        sample.direction = RandomInCone(UnitOrUp(shape.fixedDirection), spread, random);
        break;
    }
    }
    if (!IsFinite(sample.position) || !IsFinite(sample.direction))
        return neutral;
    return sample;
}
