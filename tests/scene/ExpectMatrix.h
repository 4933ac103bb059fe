/*
 * Test helper giving gtest a predicate that compares two 16-float column-major matrices element by
 * element. It reports the index and both values of the first element whose difference exceeds the
 * tolerance.
 */
#pragma once

#include "scene/Matrix4.h"

#include <gtest/gtest.h>
#include <string>

// Element-by-element comparison of two column-major matrices within a tolerance,
// naming the first element that differs.
inline ::testing::AssertionResult MatricesNear(const float* expected, const float* actual, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        float diff = expected[i] - actual[i];
        // Written as a negated range check so a NaN difference fails instead of passing.
        if (!(diff <= tolerance && diff >= -tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": expected " << expected[i] << ", got "
                                                 << actual[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatricesNear(const Matrix4& expected, const Matrix4& actual, float tolerance)
{
    return MatricesNear(expected.m, actual.m, tolerance);
}
