/*
 * Unit tests for Camera covering its defaults, Move along the direction that TurnView sets, turns
 * that keep the look-at distance, Strafe keeping the height, and a view along the up vector. Set
 * places position, view and up. Update derives the sideways vector that Strafe then uses, so each
 * strafing case calls Update first.
 */
#include "core/Managers.h"
#include "scene/Camera.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Pi/2 to seven digits, so the rotated results differ slightly from exact values; ExpectNear's
// default 1e-4 absorbs that.
const float HALF_PI = 1.5707963f;

void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Without managers in the registry, Update only recomputes the sideways vector.
class CameraTest : public ::testing::Test {
protected:
    // A fatal assert in SetUp skips the test body, so no case runs with an event manager
    // registered.
    void SetUp() override { ASSERT_EQ(nullptr, Managers::eventManager); }
};

TEST_F(CameraTest, Defaults)
{
    Camera camera;
    EXPECT_TRUE(camera.GetPosition().Equals(Vector3(150, 110, 150)));
    EXPECT_TRUE(camera.GetView().Equals(Vector3(1, 5, 1)));
    EXPECT_TRUE(camera.GetUp().Equals(Vector3(0, 1, 0)));
    EXPECT_TRUE(camera.GetDirection().Equals(Vector3()));
    EXPECT_TRUE(camera.GetStrafe().Equals(Vector3()));
    EXPECT_EQ(200.0f, camera.GetSpeed());
    // A frustum that was never extracted reports even the origin as invisible.
    EXPECT_FALSE(camera.GetFrustum().PointVisible(0, 0, 0));
}

TEST_F(CameraTest, MoveFollowsOnlyATurnedDirection)
{
    Camera camera;
    // The direction is still zero here, so Move changes neither position nor view.
    camera.Move(50);
    EXPECT_TRUE(camera.GetPosition().Equals(Vector3(150, 110, 150)));
    EXPECT_TRUE(camera.GetView().Equals(Vector3(1, 5, 1)));

    camera.Set(0, 0, 0, 0, 0, -10, 0, 1, 0);
    // A quarter turn to the left about the vertical.
    camera.TurnView(HALF_PI, Vector3(0, 1, 0));
    ExpectNear(Vector3(-10, 0, 0), camera.GetView());
    ExpectNear(Vector3(-1, 0, 0), camera.GetDirection());
    // Move(5) adds 5 * (-1, 0, 0) to both the position and the view, giving (-5, 0, 0) and (-15,
    // 0, 0).
    camera.Move(5);
    ExpectNear(Vector3(-5, 0, 0), camera.GetPosition());
    ExpectNear(Vector3(-15, 0, 0), camera.GetView());
    camera.Move(-5);
    ExpectNear(Vector3(0, 0, 0), camera.GetPosition());
}

TEST_F(CameraTest, TurnViewKeepsTheLookAtDistance)
{
    Camera camera;
    // The offset (-149, -105, -149) has length about 235.5; the 1e-2 tolerance allows for float
    // rounding at that size.
    camera.TurnView(0.3f, Normalize(Vector3(1, 1, -2)));
    Vector3 offset = camera.GetView() - camera.GetPosition();
    EXPECT_NEAR(Length(Vector3(1, 5, 1) - Vector3(150, 110, 150)), Length(offset), 1e-2f);
    EXPECT_NEAR(1.0f, Length(camera.GetDirection()), 1e-6f);
    ExpectNear(Normalize(offset), camera.GetDirection(), 1e-6f);
    // A pitch over the pole is not stopped.
    camera.Set(0, 0, 0, 0, 0, -1, 0, 1, 0);
    // A half turn about x takes the offset (0, 0, -1) to (0, 0, 1).
    camera.TurnView(2 * HALF_PI, Vector3(1, 0, 0));
    ExpectNear(Vector3(0, 0, 1), camera.GetView());
}

TEST_F(CameraTest, StrafingKeepsTheHeight)
{
    Camera camera;
    // A tilted up vector gives the sideways vector a vertical part.
    camera.Set(0, 7, 0, 0, 7, -10, 1, 1, 0);
    camera.Update();
    Vector3 strafe = camera.GetStrafe();
    EXPECT_NEAR(1.0f, Length(strafe), 1e-6f);
    ASSERT_NE(0.0f, strafe.y);
    // Strafe(3) shifts x and z by three times the sideways vector but leaves both y values at 7.
    camera.Strafe(3);
    EXPECT_EQ(7.0f, camera.GetPosition().y);
    EXPECT_EQ(7.0f, camera.GetView().y);
    EXPECT_NEAR(3 * strafe.x, camera.GetPosition().x, 1e-6f);
    EXPECT_NEAR(-10 + 3 * strafe.z, camera.GetView().z, 1e-6f);
}

TEST_F(CameraTest, LookingAlongTheUpVectorLeavesNoNanBehind)
{
    Camera camera;
    camera.Set(0, 0, 0, 0, 10, 0, 0, 1, 0);
    // View and up are parallel, so their cross product is zero; the sideways vector is expected to
    // stay zero, and Strafe then moves nothing.
    camera.Update();
    EXPECT_TRUE(camera.GetStrafe().Equals(Vector3()));
    camera.Strafe(5);
    EXPECT_TRUE(camera.GetPosition().Equals(Vector3()));
}

} // namespace
