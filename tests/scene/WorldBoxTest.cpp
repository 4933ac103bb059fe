#include "scene/WorldBox.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    Vector3 boxMin, boxMax, position, scale;
    float degrees;
    Vector3 worldMin, worldMax;
};

void ExpectNear(const Vector3& expected, const Vector3& actual, const char* what)
{
    // Relative to the size of the values: the turns go through sine and cosine.
    auto tolerance = [](float v) { return 1e-5f * (1.0f + (v < 0 ? -v : v)); };
    EXPECT_NEAR(actual.x, expected.x, tolerance(expected.x)) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, tolerance(expected.y)) << what << ".y";
    EXPECT_NEAR(actual.z, expected.z, tolerance(expected.z)) << what << ".z";
}

TEST(WorldBox, EnclosesTheEightPlacedCorners)
{
    const float h = 212.132034f; // 150·√2
    const Case cases[] = {
        {"no turn", {1, 0, 2}, {3, 4, 5}, {10, 0, 0}, {1, 1, 1}, 0, {11, 0, 2}, {13, 4, 5}},
        // A quarter turn about y takes (x, z) to (z, -x).
        {"90 degrees", {1, 0, 2}, {3, 4, 5}, {0, 0, 0}, {1, 1, 1}, 90, {2, 0, -3}, {5, 4, -1}},
        {"180 degrees", {1, 0, 2}, {3, 4, 5}, {0, 0, 0}, {1, 1, 1}, 180, {-3, 0, -5}, {-1, 4, -2}},
        {"-90 degrees", {1, 0, 2}, {3, 4, 5}, {0, 0, 0}, {1, 1, 1}, -90, {-5, 0, 1}, {-2, 4, 3}},
        // The flat ground turned by 45 degrees: its two corners alone would
        // give the line (-212, 0, 0) to (212, 0, 0).
        {"45 degrees", {-150, 0, -150}, {150, 0, 150}, {0, 0, 0}, {1, 1, 1}, 45, {-h, 0, -h}, {h, 0, h}},
        {"scale", {1, 0, 2}, {3, 4, 5}, {0, 0, 0}, {2, 3, 0.5f}, 0, {2, 0, 1}, {6, 12, 2.5f}},
        {"mirroring scale", {1, 0, 2}, {3, 4, 5}, {0, 0, 0}, {-1, 1, -2}, 0, {-3, 0, -10}, {-1, 4, -4}},
        {"negative corners", {-2, -1, -3}, {-1, 1, -2}, {0, 5, 0}, {1, 1, 1}, 90, {-3, 4, 1}, {-2, 6, 2}},
        // Scaled first, turned next, moved last.
        {"all three in order", {1, 0, 0}, {2, 0, 0}, {0, 0, 10}, {2, 1, 1}, 90, {0, 0, 6}, {0, 0, 8}},
        // A model without vertices keeps its empty box.
        {"empty", {999999, 999999, 999999}, {-999999, -999999, -999999}, {5, 5, 5}, {2, 2, 2}, 30,
         {999999, 999999, 999999}, {-999999, -999999, -999999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldBox box = PlaceModelBox(c.boxMin, c.boxMax, c.position, c.scale, c.degrees);
        ExpectNear(c.worldMin, box.min, "min");
        ExpectNear(c.worldMax, box.max, "max");
    }
}

} // namespace
