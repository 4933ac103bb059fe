/*
 * Checks the Transform helpers against hand-worked matrices and against Matrix4's own builders,
 * exactly with EXPECT_EQ or within a tolerance through MatricesNear. Several tests reuse one
 * matrix from builder to builder, so each builder is expected to overwrite all sixteen elements.
 */
#include "scene/Transform.h"

#include "ExpectMatrix.h"

#include <gtest/gtest.h>

namespace {

TEST(Transform, FromRowsTakesValuesRowByRow)
{
    Matrix4 m = Transform::FromRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Matrix4's constructor lists elements column by column, so the first row 1, 2, 3, 4 lands in
    // elements 0, 4, 8 and 12.
    EXPECT_EQ(Matrix4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), m);
    EXPECT_EQ(Vector4(1, 2, 3, 4), Transform::Row(m, 0));
    EXPECT_EQ(Vector4(), Transform::Row(m, 4));
}

TEST(Transform, RotationsMatchTheMatrixBuildersWithinSinglePrecision)
{
    // Zero, negative, near-half-turn and two-full-turn angles; 2e-5 allows for single-precision
    // sine and cosine.
    const float angles[] = {0, 30, -45, 90, 179.5f, 720};
    for (float degrees : angles) {
        Matrix4 expected, actual;
        expected.SetRotationX(degrees);
        Transform::RotationX(actual, degrees);
        EXPECT_TRUE(MatricesNear(expected, actual, 2e-5f)) << "X " << degrees;
        expected.SetRotationY(degrees);
        Transform::RotationY(actual, degrees);
        EXPECT_TRUE(MatricesNear(expected, actual, 2e-5f)) << "Y " << degrees;
        expected.SetRotationZ(degrees);
        Transform::RotationZ(actual, degrees);
        EXPECT_TRUE(MatricesNear(expected, actual, 2e-5f)) << "Z " << degrees;
        // Not unit length (about 2.29), and rebuilt each pass because RotationAxis normalizes the
        // axis it is given.
        Vector3 axis(1, -2, 0.5f);
        expected.SetRotationAxis(degrees, axis);
        Transform::RotationAxis(actual, degrees, axis);
        EXPECT_TRUE(MatricesNear(expected, actual, 2e-5f)) << "axis " << degrees;
    }
}

TEST(Transform, RotationAxisNormalizesTheCallersAxis)
{
    Matrix4 m;
    Vector3 axis(0, 0, 4);
    Transform::RotationAxis(m, 90, axis);
    EXPECT_TRUE(axis.Equals(Vector3(0, 0, 1)));
    EXPECT_NEAR(1.0f, m.Get(1), 1e-6f);
    Vector3 zero;
    // A zero axis must stay zero, with no NaN from dividing by its length.
    Transform::RotationAxis(m, 90, zero);
    EXPECT_TRUE(zero.Equals(Vector3()));
}

TEST(Transform, PointsTakeTheTranslationDirectionsDoNot)
{
    Matrix4 rotate, move;
    Transform::RotationY(rotate, 90);
    Transform::Translation(move, Vector3(10, 20, 30));
    // Rotation applies first, then translation: (1, 2, 0) turns to (0, 2, -1) and moves to (10,
    // 22, 29), while the direction only turns.
    Matrix4 place = Transform::Multiply(move, rotate);

    Vector3 point(1, 2, 0);
    Transform::TransformPoint(place, point);
    EXPECT_NEAR(10.0f, point.x, 1e-5f);
    EXPECT_NEAR(22.0f, point.y, 1e-5f);
    EXPECT_NEAR(29.0f, point.z, 1e-5f);

    Vector3 direction(1, 2, 0);
    Transform::TransformDirection(place, direction);
    EXPECT_NEAR(0.0f, direction.x, 1e-6f);
    EXPECT_NEAR(2.0f, direction.y, 1e-6f);
    EXPECT_NEAR(-1.0f, direction.z, 1e-6f);
}

TEST(Transform, SimpleBuildersAndElementWiseHelpers)
{
    Matrix4 m = Transform::FromRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Transform::SetIdentity(m);
    EXPECT_EQ(Matrix4(), m);
    Transform::TranslationY(m, 5);
    EXPECT_EQ(Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1), m);
    // Each translation builder starts from identity, so the earlier y offset of 5 is gone.
    Transform::TranslationX(m, 3);
    EXPECT_EQ(Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1), m);
    Transform::TranslationZ(m, -2);
    EXPECT_EQ(Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1), m);
    Transform::Scale(m, Vector3(2, 3, 4));
    EXPECT_EQ(Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), m);

    // Doubles all sixteen elements, the corner 1 included, just as adding the matrix to itself
    // does.
    Matrix4 twice = Transform::MultiplyScalar(m, 2);
    EXPECT_EQ(twice, Transform::Add(m, m));
    EXPECT_EQ(m, Transform::Subtract(twice, m));
}

} // namespace
