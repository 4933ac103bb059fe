/*
 * Tests lines and spheres against planes and convex polygons, and rays against triangles. A line
 * hit first checks that the ends straddle the polygon's plane, then finds where the line meets the
 * plane. It then asks whether that point lies inside by summing the angles it sees the edges
 * under. A sphere hit classifies the centre against the plane, projects it onto the plane, and
 * falls back to an edge-distance test.
 */
#include "scene/Collision.h"

namespace {

// 0.99 of a full turn: the angle sum at which a point counts as inside.
const double INSIDE_ANGLE_SUM = 6.220353454107791;

} // namespace

bool SegmentCrossesPlane(const Vector3* polygon, const Vector3* line, Vector3& normal, float& originDistance)
{
    normal = PolygonNormal(polygon);
    originDistance = PlaneOffset(normal, polygon[0]);
    float start = Dot(normal, line[0]) + originDistance;
    float end = Dot(normal, line[1]) + originDistance;
    // Example: plane values 2 and −3 give −6, a crossing; 2 and 0 give 0, no crossing.
    return start * end < 0.0f;
}

Vector3 SegmentPlaneHit(const Vector3& normal, const Vector3* line, float originDistance)
{
    Vector3 dir = Normalize(line[1] - line[0]);
    float numerator = -(Dot(normal, line[0]) + originDistance);
    float denominator = Dot(normal, dir);
    if (denominator == 0.0f)
        return line[0];
    // Example: with normal (0,1,0), offset 0 and a line from (0,2,0) to (0,−3,0), the direction is
    // (0,−1,0), the numerator −2 and the denominator −1, so the hit lies 2 units along, at the
    // origin.
    return line[0] + dir * (numerator / denominator);
}

bool PointInPolygon(const Vector3& point, const Vector3* polygon, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += AngleBetween(polygon[i] - point, polygon[(i + 1) % count] - point);
    return sum >= INSIDE_ANGLE_SUM;
}

bool SegmentHitsPolygon(const Vector3* polygon, const Vector3* line, int count)
{
    if (count < 3)
        return false;
    Vector3 normal;
    float originDistance = 0.0f;
    if (!SegmentCrossesPlane(polygon, line, normal, originDistance))
        return false;
    return PointInPolygon(SegmentPlaneHit(normal, line, originDistance), polygon, count);
}

SphereSide SphereSideOfPlane(const Vector3& centre, const Vector3& normal, const Vector3& point, float radius,
                             float& distance)
{
    distance = Dot(normal, centre) + PlaneOffset(normal, point);
    // Example with radius 1: distance 0.5 intersects, 2 is in front, −2 is behind; exactly 1
    // counts as in front.
    if (Absolute(distance) < radius)
        return SPHERE_INTERSECTS;
    if (distance >= radius)
        return SPHERE_IN_FRONT;
    return SPHERE_BEHIND;
}

bool SphereTouchesEdges(const Vector3& centre, const Vector3* polygon, int count, float radius)
{
    for (int i = 0; i < count; ++i) {
        Vector3 nearest = NearestPointOnSegment(polygon[i], polygon[(i + 1) % count], centre);
        if (Distance(nearest, centre) < radius)
            return true;
    }
    return false;
}

bool SphereHitsPolygon(const Vector3* polygon, const Vector3& centre, int count, float radius)
{
    if (count < 3)
        return false;
    Vector3 normal = PolygonNormal(polygon);
    float distance = 0.0f;
    if (SphereSideOfPlane(centre, normal, polygon[0], radius, distance) != SPHERE_INTERSECTS)
        return false;
    // The inside test takes the first three corners whatever the count (a
    // sphere resting on the rest of a larger polygon is found by the edge
    // test only when it reaches an edge); the edge test takes them all.
    Vector3 projected = centre - normal * distance;
    if (PointInPolygon(projected, polygon, 3))
        return true;
    return SphereTouchesEdges(centre, polygon, count, radius);
}

Vector3 SpherePushOut(const Vector3& normal, float radius, float distance)
{
    // Example with radius 1: distance 0.4 gives normal·0.6, moving the centre out to 1 in front;
    // −0.4 gives normal·−0.6, moving it out to −1 behind. A distance of exactly 0 pushes out
    // behind.
    if (distance > 0.0f)
        return normal * (radius - distance);
    return normal * -(radius + distance);
}

bool PointInsideEdge(const Vector3& a, const Vector3& b, const Vector3& p, const Vector3& n)
{
    return Dot(Cross(b - a, p - a), n) >= 0.0f;
}

bool RayHitsTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin,
                     const Vector3& direction, Vector3& point)
{
    Vector3 n = Cross(b - a, c - b);
    float facing = Dot(n, direction);
    // Only rays running against the normal (towards the front face) go on; the negated test also
    // turns away a NaN product.
    if (!(facing < 0.0f))
        return false;
    float t = -Dot(n, origin - a) / facing;
    // A negative t puts the plane behind the origin.
    if (t < 0.0f)
        return false;
    point = origin + direction * t;
    return PointInsideEdge(a, b, point, n) && PointInsideEdge(b, c, point, n) && PointInsideEdge(c, a, point, n);
}
