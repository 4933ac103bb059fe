#include "scene/Frustum.h"
#include "scene/Matrix4.h"

#include "ExpectMatrix.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The viewer at the origin looking down -z through a square 90-degree
// perspective, near 1, far 100: the side planes are x = ±z and y = ±z.
Frustum Perspective90()
{
    Matrix4 projection;
    projection.SetPerspective(90, 1, 1, 100);
    Frustum f;
    f.ExtractFrom(projection.m, Matrix4().m);
    return f;
}

// The box x, y in -1..1, z in -10..-1: the right plane is exactly
// (-1, 0, 0, 1), so points with x = 1 lie on it with distance 0.
Frustum OrthoBox()
{
    Matrix4 projection;
    projection.SetOrtho(-1, 1, -1, 1, 1, 10);
    Frustum f;
    f.ExtractFrom(projection.m, Matrix4().m);
    return f;
}

TEST(Frustum, BoxVisibility)
{
    Frustum f = Perspective90();
    struct Case {
        const char* name;
        float x1, y1, z1, x2, y2, z2;
        int expected;
    } cases[] = {
        {"behind the viewer", -1, -1, 1, 1, 1, 3, Frustum::BOX_OUTSIDE},
        {"beyond the far plane", -1, -1, -120, 1, 1, -101, Frustum::BOX_OUTSIDE},
        {"right of the view", 30, -1, -20, 40, 1, -10, Frustum::BOX_OUTSIDE},
        {"straddling the right plane", 5, -1, -20, 30, 1, -10, Frustum::BOX_INTERSECTS},
        {"straddling the near plane", -1, -1, -3, 1, 1, 0, Frustum::BOX_INTERSECTS},
        {"around the whole view", -500, -500, -500, 500, 500, 500, Frustum::BOX_INTERSECTS},
        {"small, in the middle", -1, -1, -11, 1, 1, -9, Frustum::BOX_INSIDE},
        {"corners given high to low", 1, 1, -9, -1, -1, -11, Frustum::BOX_INSIDE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, f.BoxVisibility(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2)) << c.name;
}

TEST(Frustum, APointOnAPlaneIsOutsideForPointsButInsideForBoxes)
{
    Frustum f = OrthoBox();
    const float* right = f.GetPlane(Frustum::RIGHT);
    ASSERT_EQ(-1.0f, right[0]);
    ASSERT_EQ(1.0f, right[3]);

    EXPECT_FALSE(f.PointVisible(1, 0, -5));
    EXPECT_TRUE(f.PointVisible(0.999f, 0, -5));
    EXPECT_EQ(Frustum::BOX_INSIDE, f.BoxVisibility(1, 0, -5, 1, 0, -5));
    EXPECT_EQ(Frustum::BOX_INSIDE, f.BoxVisibility(0, -0.5f, -6, 1, 0.5f, -4));
    EXPECT_EQ(Frustum::BOX_INTERSECTS, f.BoxVisibility(0, -0.5f, -6, 1.01f, 0.5f, -4));
}

TEST(Frustum, SphereAndCubeVisibility)
{
    Frustum f = OrthoBox();
    // Centre 0.5 beyond the right plane.
    EXPECT_FALSE(f.SphereVisible(1.5f, 0, -5, 0.5f));
    EXPECT_TRUE(f.SphereVisible(1.5f, 0, -5, 0.6f));
    EXPECT_TRUE(f.SphereVisible(0, 0, -5, 0));
    EXPECT_FALSE(f.SphereVisible(0, 0, 5, 1));
    // A cube whose nearest face lies on the plane is not visible; a cube
    // reaching past it is.
    EXPECT_FALSE(f.CubeVisible(1.5f, 0, -5, 0.5f));
    EXPECT_TRUE(f.CubeVisible(1.5f, 0, -5, 0.6f));
    EXPECT_TRUE(f.CubeVisible(0, 0, -5, 100));
    EXPECT_FALSE(f.CubeVisible(0, 0, 5, 1));
}

TEST(Frustum, PlanesAreUnitAndFaceIntoTheView)
{
    Frustum f = Perspective90();
    for (int i = 0; i < 6; ++i) {
        const float* p = f.GetPlane(i);
        EXPECT_NEAR(1.0f, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1e-6f) << i;
        EXPECT_GT(p[0] * 0 + p[1] * 0 + p[2] * -10 + p[3], 0.0f) << i;
    }
    const float* nearPlane = f.GetPlane(Frustum::NEAR);
    EXPECT_NEAR(-1.0f, -nearPlane[3] / nearPlane[2], 1e-5f) << "near plane at z = -1";
    const float* farPlane = f.GetPlane(Frustum::FAR);
    EXPECT_NEAR(-100.0f, -farPlane[3] / farPlane[2], 1e-2f) << "far plane at z = -100";
    const float* left = f.GetPlane(Frustum::LEFT);
    EXPECT_NEAR(std::sqrt(0.5f), left[0], 1e-6f);
    EXPECT_NEAR(-std::sqrt(0.5f), left[2], 1e-6f);
}

TEST(Frustum, ExtractionKeepsTheMatricesAndTheirProduct)
{
    Matrix4 projection, modelview;
    projection.SetPerspective(60, 4.0f / 3.0f, 2, 500);
    modelview.SetRotationY(30);
    modelview.m[14] = -50;
    Frustum f;
    f.ExtractFrom(projection.m, modelview.m);
    EXPECT_TRUE(MatricesNear(projection.m, f.GetProjection(), 0.0f));
    EXPECT_TRUE(MatricesNear(modelview.m, f.GetModelview(), 0.0f));
    EXPECT_TRUE(MatricesNear((projection * modelview).m, f.GetClip(), 1e-5f));
    // The origin now lies 50 units in front of the viewer.
    EXPECT_TRUE(f.PointVisible(0, 0, 0));
    EXPECT_EQ(Frustum::BOX_INSIDE, f.BoxVisibility(-1, -1, -1, 1, 1, 1));
}

TEST(Frustum, ANewFrustumSeesNothingAsAPoint)
{
    Frustum f;
    EXPECT_FALSE(f.PointVisible(0, 0, 0));
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(0.0f, f.GetPlane(i)[k]);
}

} // namespace

// A unit box and a light around the view of Perspective90 (looking down -z,
// sides x = ±z, y = ±z, near 1, far 100).
TEST(Frustum, ShadowMayReach)
{
    const Frustum f = Perspective90();
    struct Case {
        const char* name;
        float x, y, z; // the box spans (x, y, z) to (x + 1, y + 1, z + 1)
        Vector3 light;
        bool reaches;
    } cases[] = {
        {"box in view", 0, 0, -10, {0, 20, 0}, true},
        {"left of the view, light further left", -30, 0, -11, {-60, 0, -10}, true},
        {"left of the view, light in the view", -30, 0, -11, {0, 0, -10}, false},
        {"above the view, light above it", 0, 30, -11, {0, 60, -10}, true},
        {"above the view, shadow going up", 0, 30, -11, {0, 20, -10}, false},
        {"behind the viewer, light behind it", 0, 0, 5, {0, 0, 20}, true},
        {"behind the viewer, light between", 0, 0, 5, {0, 0, 2}, false},
        {"beyond the far plane, shadow going further", 0, 0, -150, {0, 0, -50}, false},
        {"light inside the box", -30, 0, -11, {-29.5f, 0.5f, -10.5f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.ShadowMayReach(c.x, c.y, c.z, c.x + 1, c.y + 1, c.z + 1, c.light), c.reaches) << c.name;
}
