// A model object's placement and the world box each setter keeps up to date.
#include "scene/ObjectPlacement.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const Vector3& got, const Vector3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

} // namespace

TEST(ObjectPlacement, EverySetterPlacesTheWorldBox)
{
    ObjectPlacement placement;
    EXPECT_EQ(placement.scale, Vector3(1, 1, 1));
    placement.SetModelBox({1, 0, 2}, {3, 4, 5});
    ExpectNear(placement.worldBoundsMin, {1, 0, 2});
    ExpectNear(placement.worldBoundsMax, {3, 4, 5});
    placement.SetScale({2, 2, 2});
    ExpectNear(placement.worldBoundsMin, {2, 0, 4});
    ExpectNear(placement.worldBoundsMax, {6, 8, 10});
    placement.SetPosition({10, 0, 0});
    EXPECT_EQ(placement.position, Vector3(10, 0, 0));
    ExpectNear(placement.worldBoundsMin, {12, 0, 4});
    ExpectNear(placement.worldBoundsMax, {16, 8, 10});
    // A quarter turn about y takes (x, z) to (z, -x), then the box is sorted.
    placement.SetRotationAngle(90);
    EXPECT_EQ(placement.angle, 90.0f);
    ExpectNear(placement.worldBoundsMin, {14, 0, -6});
    ExpectNear(placement.worldBoundsMax, {20, 8, -2});
    // A new model box is placed the same way.
    placement.SetModelBox({0, 0, 0}, {1, 1, 1});
    ExpectNear(placement.worldBoundsMin, {10, 0, -2});
    ExpectNear(placement.worldBoundsMax, {12, 2, 0});
}

TEST(ObjectPlacement, PlacesAnyBoxLikeTheModel)
{
    ObjectPlacement placement;
    placement.SetModelBox({0, 0, 0}, {1, 1, 1});
    placement.SetPosition({0, 5, 0});
    placement.SetScale({3, 1, 1});
    WorldBox box = placement.Place({-1, 0, 0}, {0, 2, 0});
    ExpectNear(box.min, {-3, 5, 0});
    ExpectNear(box.max, {0, 7, 0});
    // The placement's own world box is not touched.
    ExpectNear(placement.worldBoundsMax, {3, 6, 1});
}
