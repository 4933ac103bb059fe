/*
 * Builds one collider of each kind, setting its kind and the fields that kind reads; every other
 * field keeps its default from the struct.
 */
#include "EffectCollider.h"

EffectCollider EffectCollider::Plane(const Vector3& point, const Vector3& normal)
{
    EffectCollider c;
    c.kind = COLLIDER_PLANE;
    c.point = point;
    c.normal = normal;
    return c;
}

EffectCollider EffectCollider::Box(const Vector3& center, const Vector3& halfSize, const Vector3& axis, float degrees)
{
    EffectCollider c;
    c.kind = COLLIDER_BOX;
    // A box's centre goes in `point`, the same field that holds a plane's point.
    c.point = center;
    c.halfSize = halfSize;
    c.axis = axis;
    // Kept in degrees as given; the axis is not normalised here.
    c.angle = degrees;
    return c;
}

EffectCollider EffectCollider::Sphere(const Vector3& center, float radius)
{
    EffectCollider c;
    c.kind = COLLIDER_SPHERE;
    c.point = center;
    c.radius = radius;
    return c;
}

EffectCollider EffectCollider::Ground(const HeightGrid& grid)
{
    EffectCollider c;
    c.kind = COLLIDER_HEIGHT_GRID;
    c.grid = grid;
    return c;
}
