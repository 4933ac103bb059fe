// The values a slider can take: clamping, snapping to whole steps from the
// minimum, the fraction of the way along, and the sense given to bounds and
// steps that cannot be used as they are.
#include "gui/SliderRange.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
const float INFINITE = std::numeric_limits<float>::infinity();

} // namespace

TEST(SliderRangeTest, UnusableBoundsAndStepsGetASafeSense)
{
    struct Case {
        const char* name;
        float minimum, maximum, step;
        float expectedMinimum, expectedMaximum, expectedStep;
    };
    const Case cases[] = {
        {"usable", -2, 8, 0.5f, -2, 8, 0.5f},
        {"reversed", 10, 0, 1, 0, 10, 1},
        {"minimum not a number", NOT_A_NUMBER, 5, 0, 0, 5, 0},
        {"minimum infinite", -INFINITE, 5, 0, 0, 5, 0},
        {"maximum infinite", 2, INFINITE, 0, 2, 3, 0},
        {"maximum not a number", 2, NOT_A_NUMBER, 0, 2, 3, 0},
        {"both infinite and reversed", INFINITE, -INFINITE, 0, 0, 1, 0},
        {"step zero", 0, 10, 0, 0, 10, 0},
        {"step negative", 0, 10, -2, 0, 10, 0},
        {"step not a number", 0, 10, NOT_A_NUMBER, 0, 10, 0},
        {"step infinite", 0, 10, INFINITE, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderRange range(c.minimum, c.maximum, c.step);
        EXPECT_EQ(range.GetMinimum(), c.expectedMinimum);
        EXPECT_EQ(range.GetMaximum(), c.expectedMaximum);
        EXPECT_EQ(range.GetStep(), c.expectedStep);
        // Whatever was given, every value fits inside.
        EXPECT_EQ(range.Fit(-INFINITE), c.expectedMinimum);
        EXPECT_EQ(range.Fit(INFINITE), c.expectedMaximum);
    }
}

TEST(SliderRangeTest, ValuesAreClampedAndSnappedToWholeStepsFromTheMinimum)
{
    struct Case {
        float minimum, maximum, step, given, expected;
    };
    const Case cases[] = {
        {0, 10, 0, -5, 0},
        {0, 10, 0, 15, 10},
        {0, 10, 0, 3.3f, 3.3f},
        {0, 10, 0, NOT_A_NUMBER, 0},
        {0, 10, 2.5f, 3.7f, 2.5f},
        {0, 10, 2.5f, 3.8f, 5},
        {0, 10, 2.5f, 11, 10},
        // Steps from the minimum 1: 1, 3, 5; the maximum 6 is no whole step.
        {1, 6, 2, 1.9f, 1},
        {1, 6, 2, 2.1f, 3},
        {1, 6, 2, 4.1f, 5},
        {1, 6, 2, 6, 5},
        {1, 6, 2, 100, 5},
        {1, 6, 2, -100, 1},
        // A step wider than the range leaves only the minimum.
        {0, 1, 5, 0.9f, 0},
        {-1, 1, 0.5f, -0.3f, -0.5f},
        {4, 4, 0, 9, 4},
        {4, 4, 1, -9, 4},
    };
    for (const Case& c : cases) {
        SliderRange range(c.minimum, c.maximum, c.step);
        EXPECT_FLOAT_EQ(range.Fit(c.given), c.expected)
            << "range " << c.minimum << ".." << c.maximum << " step " << c.step << ", given " << c.given;
    }
}

TEST(SliderRangeTest, FractionsOfTheWayMapToValuesAndBack)
{
    SliderRange range(-20, 80, 0);
    EXPECT_FLOAT_EQ(range.FractionOf(-20), 0.0f);
    EXPECT_FLOAT_EQ(range.FractionOf(30), 0.5f);
    EXPECT_FLOAT_EQ(range.FractionOf(80), 1.0f);
    EXPECT_FLOAT_EQ(range.FractionOf(500), 1.0f);
    EXPECT_FLOAT_EQ(range.FractionOf(-500), 0.0f);
    EXPECT_FLOAT_EQ(range.FractionOf(NOT_A_NUMBER), 0.0f);
    EXPECT_FLOAT_EQ(range.ValueAt(0.0f), -20.0f);
    EXPECT_FLOAT_EQ(range.ValueAt(0.25f), 5.0f);
    EXPECT_FLOAT_EQ(range.ValueAt(1.0f), 80.0f);
    EXPECT_FLOAT_EQ(range.ValueAt(1.5f), 80.0f);
    EXPECT_FLOAT_EQ(range.ValueAt(-0.5f), -20.0f);
    EXPECT_FLOAT_EQ(range.ValueAt(NOT_A_NUMBER), -20.0f);

    // With a step the value at a fraction is the nearest whole step.
    SliderRange stepped(0, 10, 3);
    EXPECT_FLOAT_EQ(stepped.ValueAt(0.5f), 6.0f);
    EXPECT_FLOAT_EQ(stepped.ValueAt(0.4f), 3.0f);
    EXPECT_FLOAT_EQ(stepped.ValueAt(1.0f), 9.0f);

    // One value: every fraction gives it, and it lies at the start.
    SliderRange single(4, 4, 0);
    EXPECT_FLOAT_EQ(single.FractionOf(4), 0.0f);
    EXPECT_FLOAT_EQ(single.ValueAt(0.7f), 4.0f);
}

TEST(SliderRangeTest, TheWidestFiniteRangeStaysFinite)
{
    const float most = std::numeric_limits<float>::max();
    SliderRange range(-most, most, 0);
    EXPECT_FLOAT_EQ(range.FractionOf(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(range.FractionOf(most), 1.0f);
    EXPECT_EQ(range.ValueAt(1.0f), most);
    EXPECT_EQ(range.ValueAt(0.0f), -most);
    EXPECT_TRUE(std::isfinite(range.ValueAt(0.75f)));
    EXPECT_NEAR(range.ValueAt(0.75f) / most, 0.5f, 1e-6f);

    SliderRange stepped(-most, most, most);
    EXPECT_EQ(stepped.Fit(most), most);
    EXPECT_EQ(stepped.Fit(0.4f * most), 0.0f);
    EXPECT_EQ(stepped.Fit(-most), -most);
}
