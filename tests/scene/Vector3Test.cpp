/*
 * Pins down Vector3 edge cases: angles that stay finite when rounding pushes a cosine past ±1,
 * normalizing that leaves zero and unit vectors unchanged, counter-clockwise rotations in degrees,
 * exact equality where NaN never matches, and clamped projection onto a segment. Exact results are
 * checked with Equals or with a tolerance of 0.
 */
#include "scene/Vector3.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Compared with EXPECT_EQ, so the angle between opposite vectors must be exactly this float.
const float PI = 3.14159265f;

// Checks each component on its own; a tolerance of 0 demands exact values.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(Vector3, AngleBetweenNeverGivesNan)
{
    // A unit vector whose dot product with itself rounds to just above 1.
    Vector3 v = Vector3(0.1f, 1.8f, 1.0f).Normalized();
    // Guards the input: if this vector stopped rounding past 1, the checks below would prove
    // nothing.
    ASSERT_GT(Dot(v, v) / (Length(v) * Length(v)), 1.0f) << "pick a vector whose cosine rounds past 1";
    // An exact 0 rules out the NaN that acos gives for a cosine above 1.
    EXPECT_EQ(0.0f, AngleBetween(v, v));
    // A zero-length vector gives 0 rather than a division by zero.
    EXPECT_EQ(0.0f, AngleBetween(Vector3(), Vector3(1, 0, 0)));
    EXPECT_NEAR(PI / 2, AngleBetween(Vector3(2, 0, 0), Vector3(0, 0, 3)), 1e-6f);
    // Opposite vectors whose cosine rounds past -1 are pi apart, not 0.
    Vector3 w = -v;
    ASSERT_LT(Dot(v, w) / (Length(v) * Length(w)), -1.0f);
    EXPECT_EQ(PI, AngleBetween(v, w));
    EXPECT_EQ(PI, AngleBetween(Vector3(1, 1, 0), Vector3(-2, -2, 0)));
}

TEST(Vector3, NormalizeInPlaceLeavesUnitAndZeroVectorsUntouched)
{
    // (0.6, 0.8, 0) has length exactly 1 in float; scaling by 1/1 could still
    // change nothing, so also check a unit vector that 1/length would move.
    const Vector3 cases[] = {Vector3(0.6f, 0.8f, 0.0f), Vector3(0, 0, 0), Vector3(0, 0, -1)};
    for (const Vector3& original : cases) {
        Vector3 v = original;
        v.NormalizeInPlace();
        EXPECT_TRUE(v.Equals(original)) << original.x << " " << original.y << " " << original.z;
    }
    Vector3 v(3, 0, 4);
    v.NormalizeInPlace();
    ExpectNear(Vector3(0.6f, 0, 0.8f), v, 1e-7f);
    // The length-9 z axis must come out exactly as (0.5, 0.5, 1), the unit axis carried from the
    // range -1..1 into 0..1.
    ExpectNear(Vector3(0.5f, 0.5f, 1.0f), Vector3(0, 0, 9).RangeCompressed(), 0.0f);
}

TEST(Vector3, NormalizeOfZeroVectorIsZeroNotNan)
{
    Vector3 n = Normalize(Vector3());
    EXPECT_TRUE(n.Equals(Vector3()));
    ExpectNear(Vector3(0, -1, 0), Normalize(Vector3(0, -7, 0)), 0.0f);
}

TEST(Vector3, RotationsTurnCounterClockwiseInDegrees)
{
    struct Case {
        const char* name;
        Vector3 result;
        Vector3 expected;
    } cases[] = {
        {"X 90", Vector3(0, 1, 0).RotateX(90), Vector3(0, 0, 1)},
        {"Y 90", Vector3(0, 0, 1).RotateY(90), Vector3(1, 0, 0)},
        {"Z 90", Vector3(1, 0, 0).RotateZ(90), Vector3(0, 1, 0)},
        {"Z -180", Vector3(1, 2, 3).RotateZ(-180), Vector3(-1, -2, 3)},
        {"axis = X", Vector3(0, 1, 0).RotateAboutAxis(90, Vector3(5, 0, 0)), Vector3(0, 0, 1)},
        {"axis diagonal 120", Vector3(1, 0, 0).RotateAboutAxis(120, Vector3(1, 1, 1)), Vector3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.expected, c.result);
    }

    Vector3 v(1, 2, 3);
    v.RotateYInPlace(90);
    // A quarter turn about y takes (x, z) to (z, -x), so (1, 2, 3) becomes (3, 2, -1).
    ExpectNear(Vector3(3, 2, -1), v);
    // Turning back by -90 about the y axis must undo RotateYInPlace, so both agree on which way is
    // positive.
    v.RotateAboutAxisInPlace(-90, Vector3(0, 1, 0));
    ExpectNear(Vector3(1, 2, 3), v);
}

TEST(Vector3, ZeroDegreesReturnsTheVectorBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vector3 v(0.1f, -0.0f, 1e30f);
    EXPECT_TRUE(v.RotateX(0).Equals(v));
    EXPECT_TRUE(v.RotateY(0).Equals(v));
    EXPECT_TRUE(v.RotateZ(0).Equals(v));
    // Even a NaN axis is not looked at.
    EXPECT_TRUE(v.RotateAboutAxis(0, Vector3(nan, 0, 0)).Equals(v));
}

TEST(Vector3, EqualsIsExactAndNanNeverEquals)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Vector3(0.0f, 1, 2).Equals(Vector3(-0.0f, 1, 2)));
    // nextafter gives the next float above 3, so a one-ulp difference already counts as unequal.
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(Vector3(1, 2, std::nextafter(3.0f, 4.0f))));
    Vector3 withNan(1, nan, 3);
    // NaN is unequal to everything, itself included, so a vector holding one never equals itself.
    EXPECT_FALSE(withNan.Equals(withNan));
    EXPECT_TRUE(withNan != withNan);
}

TEST(Vector3, NearestPointOnSegmentClampsToTheEnds)
{
    Vector3 a(0, 0, 0), b(10, 0, 0);
    ExpectNear(a, NearestPointOnSegment(a, b, Vector3(-5, 3, 0)), 0.0f);
    ExpectNear(b, NearestPointOnSegment(a, b, Vector3(15, 3, 0)), 0.0f);
    // Projects at 4 of 10 along the segment; the y and z offsets drop out.
    ExpectNear(Vector3(4, 0, 0), NearestPointOnSegment(a, b, Vector3(4, 3, -2)));
    // A segment whose ends coincide is that one point.
    ExpectNear(a, NearestPointOnSegment(a, a, Vector3(1, 1, 1)), 0.0f);
}

TEST(Vector3, FreeFunctions)
{
    ExpectNear(Vector3(0, 0, 1), Cross(Vector3(1, 0, 0), Vector3(0, 1, 0)), 0.0f);
    // (2·6 - 3·5, 3·4 - 1·6, 1·5 - 2·4) = (-3, 6, -3).
    ExpectNear(Vector3(-3, 6, -3), Cross(Vector3(1, 2, 3), Vector3(4, 5, 6)), 0.0f);
    EXPECT_EQ(32.0f, Dot(Vector3(1, 2, 3), Vector3(4, 5, 6)));
    EXPECT_EQ(5.0f, Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)));
    // The offset d puts the point on the plane n·p + d = 0: a point with y of 5 gives -5.
    EXPECT_EQ(-5.0f, PlaneOffset(Vector3(0, 1, 0), Vector3(7, 5, -2)));
    ExpectNear(Vector3(5, 7, 9), Add(1, 2, 3, 4, 5, 6), 0.0f);
    ExpectNear(Vector3(-3, -3, -3), Subtract(Vector3(1, 2, 3), Vector3(4, 5, 6)), 0.0f);
    ExpectNear(Vector3(0.5f, 1, 1.5f), DivideByScalar(Vector3(1, 2, 3), 2), 0.0f);
    ExpectNear(Vector3(2, 4, 6), Vector3(1, 2, 3).Scaled(2), 0.0f);
    EXPECT_EQ(0.5f, Absolute(-0.5f));
    // The polygon normal follows (p2 - p0) x (p1 - p0): clockwise seen from +z
    // faces +z.
    Vector3 triangle[] = {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)};
    // (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    ExpectNear(Vector3(0, 0, 1), PolygonNormal(triangle), 0.0f);
}

} // namespace
