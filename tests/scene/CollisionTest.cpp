/*
 * Tests for the free collision helpers in Collision: whether a segment crosses a plane and where,
 * whether it hits a polygon, a point-in-polygon test, sphere-to-plane classification, a
 * sphere-versus-polygon test built on those, push-out and a one-sided ray-triangle hit. Most cases
 * use the shared FLOOR square, whose +y normal depends on its corner order. Several checks pass a
 * corner count below four, showing that the functions read only that many corners.
 */
#include "scene/Collision.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The floor square y = 0, x and z in 0..10, corners in the order whose
// PolygonNormal points up (+y).
const Vector3 FLOOR[] = {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)};

TEST(Collision, SegmentCrossesPlaneOnlyWhenTheEndsAreStrictlyOnOppositeSides)
{
    // Every later sign and side expectation depends on this upward normal.
    ASSERT_TRUE(PolygonNormal(FLOOR).Equals(Vector3(0, 1, 0)));
    struct Case {
        const char* name;
        Vector3 start, end;
        bool crosses;
    } cases[] = {
        {"through", Vector3(2, 5, 2), Vector3(2, -5, 2), true},
        {"through, reversed", Vector3(2, -1, 2), Vector3(3, 1, 3), true},
        {"both above", Vector3(2, 5, 2), Vector3(2, 1, 2), false},
        {"end on the plane", Vector3(2, 5, 2), Vector3(2, 0, 2), false},
        {"start on the plane", Vector3(2, 0, 2), Vector3(2, -5, 2), false},
        {"in the plane", Vector3(2, 0, 2), Vector3(3, 0, 2), false},
    };
    for (const Case& c : cases) {
        Vector3 line[] = {c.start, c.end};
        Vector3 normal;
        // Preset to 99 so the check below shows the plane distance is written even when there is
        // no crossing; for y = 0 it is 0.
        float distance = 99.0f;
        // An end lying exactly on the plane counts as not crossing.
        EXPECT_EQ(c.crosses, SegmentCrossesPlane(FLOOR, line, normal, distance)) << c.name;
        EXPECT_TRUE(normal.Equals(Vector3(0, 1, 0))) << c.name;
        EXPECT_EQ(0.0f, distance) << c.name;
    }
}

TEST(Collision, SegmentPlaneHit)
{
    Vector3 up(0, 1, 0);
    Vector3 slanted[] = {Vector3(0, 4, 0), Vector3(4, -4, 2)};
    // The segment's y runs from 4 to -4, so it meets y = 0 at t = 0.5, which is (2, 0, 1); for y =
    // 2 it is t = 0.25, which is (1, 2, 0.5).
    ExpectNear(Vector3(2, 0, 1), SegmentPlaneHit(up, slanted, 0.0f));
    // The plane y = 2 (d = -2).
    ExpectNear(Vector3(1, 2, 0.5f), SegmentPlaneHit(up, slanted, -2.0f));
    Vector3 parallel[] = {Vector3(1, 3, 1), Vector3(5, 3, 1)};
    // A segment parallel to the plane returns its start point.
    EXPECT_TRUE(SegmentPlaneHit(up, parallel, 0.0f).Equals(parallel[0]));
    Vector3 point[] = {Vector3(1, 3, 1), Vector3(1, 3, 1)};
    // A zero-length segment also returns its start point.
    EXPECT_TRUE(SegmentPlaneHit(up, point, 0.0f).Equals(point[0]));
}

TEST(Collision, SegmentHitsPolygon)
{
    Vector3 inside[] = {Vector3(7, 3, 9), Vector3(7, -3, 9)};
    Vector3 outside[] = {Vector3(12, 3, 5), Vector3(12, -3, 5)};
    Vector3 slantedIn[] = {Vector3(-2, 2, 5), Vector3(6, -2, 5)};
    Vector3 short_[] = {Vector3(5, 3, 5), Vector3(5, 1, 5)};
    EXPECT_TRUE(SegmentHitsPolygon(FLOOR, inside, 4));
    EXPECT_FALSE(SegmentHitsPolygon(FLOOR, outside, 4));
    // The slanted segment crosses y = 0 at t = 0.5, at (2, 0, 5), which lies inside the square.
    EXPECT_TRUE(SegmentHitsPolygon(FLOOR, slantedIn, 4));
    // Both ends lie above the floor, so the segment never reaches the plane.
    EXPECT_FALSE(SegmentHitsPolygon(FLOOR, short_, 4));
    // (7, 9) lies in the floor's second triangle only.
    EXPECT_FALSE(SegmentHitsPolygon(FLOOR, inside, 3));
    // With two corners there is no polygon to hit.
    EXPECT_FALSE(SegmentHitsPolygon(FLOOR, inside, 2));
}

TEST(Collision, PointInPolygon)
{
    EXPECT_TRUE(PointInPolygon(Vector3(5, 0, 5), FLOOR, 4));
    EXPECT_TRUE(PointInPolygon(Vector3(0.01f, 0, 9.99f), FLOOR, 4));
    EXPECT_FALSE(PointInPolygon(Vector3(10.5f, 0, 5), FLOOR, 4));
    // A corner count of zero always gives false.
    EXPECT_FALSE(PointInPolygon(Vector3(5, 0, 5), FLOOR, 0));
}

TEST(Collision, SphereSideOfPlane)
{
    struct Case {
        float centreY, radius;
        SphereSide side;
        float distance;
    } cases[] = {
        {0.5f, 1.0f, SPHERE_INTERSECTS, 0.5f},
        {-0.5f, 1.0f, SPHERE_INTERSECTS, -0.5f},
        {1.0f, 1.0f, SPHERE_IN_FRONT, 1.0f},
        {3.0f, 1.0f, SPHERE_IN_FRONT, 3.0f},
        {-1.0f, 1.0f, SPHERE_BEHIND, -1.0f},
        {-3.0f, 1.0f, SPHERE_BEHIND, -3.0f},
    };
    for (const Case& c : cases) {
        float distance = 0.0f;
        // The plane passes through (9, 2, 9) with normal +y, and the centre is raised by 2, so the
        // signed distance equals centreY. A sphere that only touches the plane (|distance| ==
        // radius) counts as in front or behind, not intersecting.
        EXPECT_EQ(c.side, SphereSideOfPlane(Vector3(4, c.centreY + 2, 4), Vector3(0, 1, 0), Vector3(9, 2, 9),
                                            c.radius, distance))
            << c.centreY;
        EXPECT_FLOAT_EQ(c.distance, distance) << c.centreY;
    }
}

TEST(Collision, SphereHitsPolygon)
{
    struct Case {
        const char* name;
        Vector3 centre;
        float radius;
        int count;
        bool hits;
    } cases[] = {
        {"over the first triangle", Vector3(6, 0.5f, 2), 1, 4, true},
        // The inside test looks at the first three corners only.
        {"over the second triangle, far from the edges", Vector3(4, 0.5f, 7), 1, 4, false},
        {"over the outside, touching an edge", Vector3(10.5f, 0.2f, 5), 1, 4, true},
        {"over the outside, clear of the edges", Vector3(12, 0.2f, 5), 1, 4, false},
        {"too high", Vector3(5, 1.5f, 5), 1, 4, false},
        {"below, cutting the plane", Vector3(5, -0.5f, 5), 1, 4, true},
        {"triangle only: beyond its diagonal", Vector3(3, 0.5f, 8), 1, 3, false},
        {"two corners are no polygon", Vector3(5, 0.0f, 0), 1, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hits, SphereHitsPolygon(FLOOR, c.centre, c.count, c.radius)) << c.name;
}

TEST(Collision, SphereTouchesEdgesUsesTheGivenCornerCount)
{
    // Near the closing edge (corner 3 back to corner 0) only.
    Vector3 centre(-0.5f, 0, 5);
    EXPECT_TRUE(SphereTouchesEdges(centre, FLOOR, 4, 1.0f));
    // With three corners the closing edge is the diagonal from corner 2 to corner 0, about 3.9
    // away from the centre, so the radius of 1 does not reach it.
    EXPECT_FALSE(SphereTouchesEdges(centre, FLOOR, 3, 1.0f));
}

TEST(Collision, SpherePushOut)
{
    // A positive distance pushes along the normal by radius - distance (0.75). Otherwise the push
    // is against the normal by radius + distance (-0.75, -1). The tolerance is exact.
    ExpectNear(Vector3(0, 0.75f, 0), SpherePushOut(Vector3(0, 1, 0), 1.0f, 0.25f), 0.0f);
    ExpectNear(Vector3(0, -0.75f, 0), SpherePushOut(Vector3(0, 1, 0), 1.0f, -0.25f), 0.0f);
    ExpectNear(Vector3(0, -1.0f, 0), SpherePushOut(Vector3(0, 1, 0), 1.0f, 0.0f), 0.0f);
}

TEST(Collision, RayHitsTriangleFromTheFrontOnly)
{
    // Counter-clockwise seen from +z: its front faces +z.
    Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case {
        const char* name;
        Vector3 origin, direction;
        bool hits;
    } cases[] = {
        {"straight on", Vector3(1, 1, 5), Vector3(0, 0, -1), true},
        {"slanted", Vector3(0, 0, 5), Vector3(1, 1, -5), true},
        {"beside", Vector3(3, 3, 5), Vector3(0, 0, -1), false},
        {"from behind", Vector3(1, 1, -5), Vector3(0, 0, 1), false},
        {"pointing away", Vector3(1, 1, 5), Vector3(0, 0, 1), false},
        {"parallel", Vector3(1, 1, 5), Vector3(1, 0, 0), false},
        {"starting behind, pointing back", Vector3(1, 1, -5), Vector3(0, 0, -1), false},
        {"on a corner", Vector3(4, 0, 2), Vector3(0, 0, -1), true},
    };
    for (const Case& k : cases) {
        // Preset so the z check below shows the hit point is written on every hit.
        Vector3 point(-9, -9, -9);
        // Rays that start behind the front face, point away from it or run parallel to it miss. A
        // hit exactly on corner b counts.
        EXPECT_EQ(k.hits, RayHitsTriangle(a, b, c, k.origin, k.direction, point)) << k.name;
        if (k.hits) {
            EXPECT_NEAR(0.0f, point.z, 1e-6f) << k.name;
        }
    }
    Vector3 point;
    // Origin (0, 0, 5) plus t = 1 of (1, 1, -5) reaches z = 0 at (1, 1, 0).
    ASSERT_TRUE(RayHitsTriangle(a, b, c, Vector3(0, 0, 5), Vector3(1, 1, -5), point));
    ExpectNear(Vector3(1, 1, 0), point);
}

} // namespace
