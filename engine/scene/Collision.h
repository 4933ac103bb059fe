#pragma once

#include "Vector3.h"

// Simple collision geometry on polygons (arrays of consecutive corners), lines
// (arrays of two points, start and end), planes and spheres. Pure functions: no
// state, no allocation, no errors.

// Which side of a plane a sphere is on (SphereSideOfPlane).
enum SphereSide { SPHERE_BEHIND = 0, SPHERE_INTERSECTS = 1, SPHERE_IN_FRONT = 2 };

// Whether the line's two ends lie strictly on opposite sides of the polygon's
// plane; an end exactly on the plane does not count. Also hands out the
// polygon's normal and plane offset.
bool SegmentCrossesPlane(const Vector3* polygon, const Vector3* line, Vector3& normal, float& originDistance);

// Where the line (taken as infinite) meets the plane (normal, originDistance);
// the line's start when it runs parallel to the plane.
Vector3 SegmentPlaneHit(const Vector3& normal, const Vector3* line, float originDistance);

// Whether a point in the plane of a convex polygon lies inside it: the angles
// it sees the edges under add up to (nearly) a full turn.
bool PointInPolygon(const Vector3& point, const Vector3* polygon, int count);

// Whether the line crosses the polygon. Fewer than 3 corners never hit.
bool SegmentHitsPolygon(const Vector3* polygon, const Vector3* line, int count);

// Classifies a sphere against the plane through `point` with this normal;
// `distance` receives the signed distance of the centre.
SphereSide SphereSideOfPlane(const Vector3& centre, const Vector3& normal, const Vector3& point, float radius,
                             float& distance);

// Whether some edge of the polygon passes closer than radius to the centre.
bool SphereTouchesEdges(const Vector3& centre, const Vector3* polygon, int count, float radius);

// Whether a sphere touches a convex polygon: it must cut the polygon's plane,
// and then either its centre projects inside the triangle of the first three
// corners or an edge of the whole polygon passes through it. Fewer than 3
// corners never hit.
bool SphereHitsPolygon(const Vector3* polygon, const Vector3& centre, int count, float radius);

// The offset that moves a sphere cutting a plane (at signed `distance`) out of it.
Vector3 SpherePushOut(const Vector3& normal, float radius, float distance);

// Whether p lies on the inner side of the edge a-b of a polygon facing n.
bool PointInsideEdge(const Vector3& a, const Vector3& b, const Vector3& p, const Vector3& n);

// Whether a ray hits the front of triangle A, B, C (the side its corners turn
// counter-clockwise around); `point` receives the hit on the triangle's plane
// whenever the ray reaches that plane, even when it then misses the triangle.
bool RayHitsTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin,
                     const Vector3& direction, Vector3& point);
