/*
 * Tests for Matrix4, a column-major 4x4 float matrix: range-checked element, row and column
 * access, exact equality and element-wise arithmetic, and products checked against
 * Transform::Multiply on seeded random matrices. Further tests cover general, affine and in-place
 * inverses, vector transforms, transposition and the projection builders' degenerate and
 * infinite-far cases. The helpers Sequence, Rigid and Random supply the inputs, and Random's
 * affine flag decides whether a product can take the affine path.
 */
#include "scene/Matrix4.h"
#include "scene/Transform.h"

#include "ExpectMatrix.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace {

Matrix4 Sequence()
{
    // Values 1..16 in storage order; because storage is column-major, row 1 is (2, 6, 10, 14).
    return Matrix4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

// A rigid transform: a rotation about a slanted axis, then a translation.
Matrix4 Rigid(float degrees, Vector3 axis, Vector3 translation)
{
    Matrix4 rotation, move;
    rotation.SetRotationAxis(degrees, axis);
    move.SetTranslation(translation);
    // move * rotation applies the rotation first, then the translation.
    return move * rotation;
}

Matrix4 Random(unsigned seed, bool affine)
{
    // Reseeding on every call makes the same seed give the same matrix within a run.
    std::srand(seed);
    Matrix4 r;
    for (float& e : r.m)
        e = static_cast<float>(std::rand() % 2001 - 1000) / 250.0f;
    if (affine) {
        // The bottom row in column-major storage; (0, 0, 0, 1) makes the matrix affine.
        r.m[3] = r.m[7] = r.m[11] = 0.0f;
        r.m[15] = 1.0f;
    }
    return r;
}

TEST(Matrix4, BoundedElementAccess)
{
    Matrix4 a = Sequence();
    // Writes at indices outside 0..15 are ignored, and reads there return 0.
    a.Set(16, 99.0f);
    a.Set(-1, 99.0f);
    EXPECT_EQ(Sequence(), a);
    a.Set(15, -3.0f);
    EXPECT_EQ(-3.0f, a.Get(15));
    EXPECT_EQ(0.0f, a.Get(16));
    EXPECT_EQ(0.0f, a.Get(-1));

    EXPECT_EQ(Vector4(2, 6, 10, 14), a.GetRow(1));
    // Column 3 is storage elements 12..15: 13, 14, 15 and the -3 just written.
    EXPECT_EQ(Vector4(13, 14, 15, -3), a.GetColumn(3));
    const int outside[] = {4, 7, -1, 1000};
    for (int i : outside) {
        EXPECT_EQ(Vector4(), a.GetRow(i)) << i;
        EXPECT_EQ(Vector4(), a.GetColumn(i)) << i;
    }
}

TEST(Matrix4, DivisionByZeroOrOneLeavesTheMatrixAsItIs)
{
    Matrix4 a = Sequence();
    // Division by 0 or -0 returns the matrix unchanged instead of filling it with infinities.
    EXPECT_EQ(a, a / 0.0f);
    EXPECT_EQ(a, a / -0.0f);
    EXPECT_EQ(a, a / 1.0f);
    a /= 0.0f;
    EXPECT_EQ(Sequence(), a);
    EXPECT_EQ(Sequence() * 0.5f, Sequence() / 2.0f);
}

TEST(Matrix4, EqualityIsExactWithSignedZerosEqualAndNanUnequal)
{
    Matrix4 a = Sequence(), b = Sequence();
    a.Zero();
    b.Zero();
    // -0.0 equals 0.0 under IEEE comparison, while denorm_min does not; a NaN makes a matrix
    // unequal to itself.
    b.Set(7, -0.0f);
    EXPECT_TRUE(a == b);
    b.Set(7, std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(a != b);
    Matrix4 n;
    n.Set(9, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
}

TEST(Matrix4, ElementWiseArithmetic)
{
    Matrix4 a = Sequence();
    Matrix4 twice = a + a;
    EXPECT_EQ(a * 2.0f, twice);
    EXPECT_EQ(2.0f * a, twice);
    EXPECT_EQ(a, twice - a);
    Matrix4 zero;
    zero.Zero();
    EXPECT_EQ(zero, a + -a);
    Matrix4 c = a;
    c += a;
    c -= a;
    c *= 3.0f;
    EXPECT_EQ(a * 3.0f, c);
}

TEST(Matrix4, AffineAndFullProductsAgree)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        Matrix4 a = Random(seed, true), b = Random(seed + 100, true);
        ASSERT_TRUE(a.IsAffine() && b.IsAffine());
        Matrix4 product = a * b;
        // Elements up to 4 in size round differently along the two paths, hence the 1e-4
        // tolerance.
        EXPECT_TRUE(MatricesNear(Transform::Multiply(a, b), product, 1e-4f)) << "seed " << seed;
        EXPECT_TRUE(product.IsAffine());
        // One operand with a projective bottom row takes the full path.
        Matrix4 p = Random(seed + 200, false);
        EXPECT_TRUE(MatricesNear(Transform::Multiply(a, p), a * p, 1e-4f)) << "seed " << seed;
        EXPECT_TRUE(MatricesNear(Transform::Multiply(p, a), p * a, 1e-4f)) << "seed " << seed;
    }
    // Column-major: translating after scaling moves by the unscaled amount.
    Matrix4 scale, move;
    scale.SetUniformScale(2.0f);
    move.SetTranslation(Vector3(1, 2, 3));
    // move * scale scales first, so the translation column stays (1, 2, 3); scale * move scales
    // the translation to (2, 4, 6).
    EXPECT_EQ(Matrix4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1), move * scale);
    EXPECT_EQ(Matrix4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1), scale * move);
    Matrix4 c = move;
    c *= scale;
    EXPECT_EQ(move * scale, c);
}

TEST(Matrix4, InverseTimesMatrixIsTheIdentity)
{
    Matrix4 perspective;
    perspective.SetPerspective(60, 1.5f, 0.5f, 200);
    const Matrix4 cases[] = {
        Rigid(37, Vector3(1, 2, 3), Vector3(10, -4, 7)),
        Random(1, true),
        Random(2, false),
        Random(3, false),
        perspective,
        Matrix4(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1),
    };
    for (const Matrix4& m : cases) {
        EXPECT_TRUE(MatricesNear(Matrix4(), m.Inverse() * m, 1e-4f));
        EXPECT_TRUE(MatricesNear(Matrix4(), m * m.Inverse(), 1e-4f));
        // Exact equality: InverseTranspose must give the same bits as transposing Inverse.
        EXPECT_EQ(m.Inverse().Transposed(), m.InverseTranspose());
        Matrix4 inverted = m;
        inverted.Invert();
        EXPECT_EQ(m.Inverse(), inverted);
    }
    // Inverting powers of two is exact, so the diagonal 1/2, 1/4, 1/8 is checked with zero
    // tolerance.
    EXPECT_TRUE(MatricesNear(Matrix4(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1),
                             cases[5].Inverse(), 0.0f));
}

TEST(Matrix4, SingularMatrixInvertsToTheIdentity)
{
    Matrix4 zero;
    zero.Zero();
    Matrix4 flat;
    flat.SetScale(Vector3(1, 0, 1));
    // All three are singular: the zero matrix, Sequence (rows in arithmetic progression) and a
    // scale with y = 0.
    const Matrix4 cases[] = {zero, Sequence(), flat};
    for (const Matrix4& m : cases) {
        EXPECT_EQ(Matrix4(), m.Inverse());
        EXPECT_EQ(Matrix4(), m.InverseTranspose());
    }
}

TEST(Matrix4, AffineInverseOfARigidTransform)
{
    Matrix4 m = Rigid(-70, Vector3(0.3f, -1, 0.2f), Vector3(-5, 12, 3));
    EXPECT_TRUE(MatricesNear(m.Inverse(), m.AffineInverse(), 1e-5f));
    EXPECT_EQ(m.AffineInverse().Transposed(), m.AffineInverseTranspose());
    Matrix4 inPlace = m;
    inPlace.AffineInvert();
    EXPECT_EQ(m.AffineInverse(), inPlace);
    inPlace = m;
    inPlace.AffineInvertTranspose();
    EXPECT_EQ(m.AffineInverseTranspose(), inPlace);
    // Element 12 comes from the inverse's bottom row, which is zero for a rigid transform.
    EXPECT_EQ(0.0f, m.AffineInverseTranspose().Get(12));
}

TEST(Matrix4, VectorProducts)
{
    Matrix4 m = Rigid(90, Vector3(0, 0, 1), Vector3(1, 2, 3));
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0); adding (1, 2, 3) gives (1, 3, 3).
    Vector4 p = m * Vector4(1, 0, 0, 1);
    EXPECT_NEAR(1.0f, p.x, 1e-6f);
    EXPECT_NEAR(3.0f, p.y, 1e-6f);
    EXPECT_NEAR(3.0f, p.z, 1e-6f);
    EXPECT_EQ(1.0f, p.w);
    // Affine: w passes through even when it is not 1.
    EXPECT_EQ(0.0f, (m * Vector4(1, 1, 1, 0)).w);
    EXPECT_EQ(7.5f, (m * Vector4(1, 1, 1, 7.5f)).w);
    // Projective: w is computed.
    Matrix4 perspective;
    perspective.SetPerspective(90, 1, 1, 100);
    // For this perspective, w comes out as -z, here 5.
    EXPECT_EQ(5.0f, (perspective * Vector4(0, 0, -5, 1)).w);

    Vector3 r = m.Rotate(Vector3(1, 0, 0));
    EXPECT_NEAR(0.0f, r.x, 1e-6f);
    EXPECT_NEAR(1.0f, r.y, 1e-6f);
    Vector3 back = m.InverseRotate(r);
    EXPECT_NEAR(1.0f, back.x, 1e-6f);
    EXPECT_NEAR(0.0f, back.y, 1e-6f);
    // Translate adds (1, 2, 3) and InverseTranslate subtracts it, without rotating.
    EXPECT_TRUE(m.Translate(Vector3(1, 1, 1)).Equals(Vector3(2, 3, 4)));
    EXPECT_TRUE(m.InverseTranslate(Vector3(1, 1, 1)).Equals(Vector3(0, -1, -2)));
}

TEST(Matrix4, TransposeExchangesRowsAndColumns)
{
    Matrix4 t = Sequence().Transposed();
    EXPECT_EQ(Sequence().GetRow(2), t.GetColumn(2));
    t.Transpose();
    EXPECT_EQ(Sequence(), t);
}

TEST(Matrix4, DegenerateProjectionsAreTheZeroMatrix)
{
    Matrix4 zero;
    zero.Zero();
    struct Box {
        float l, r, b, t, n, f;
    } boxes[] = {{1, 1, -1, 1, 1, 10}, {-1, 1, 2, 2, 1, 10}, {-1, 1, -1, 1, 3, 3}};
    for (const Box& k : boxes) {
        Matrix4 m;
        m.SetFrustum(k.l, k.r, k.b, k.t, k.n, k.f);
        EXPECT_EQ(zero, m);
        m = Matrix4();
        m.SetOrtho(k.l, k.r, k.b, k.t, k.n, k.f);
        EXPECT_EQ(zero, m);
    }
}

TEST(Matrix4, FarMinusOneMeansAnInfiniteFarPlane)
{
    Matrix4 m;
    // Far = -1 selects the infinite form: element 10 is -0.999 and element 14 is -2 * near *
    // 0.999, which is -3.996.
    m.SetFrustum(-1, 1, -1, 1, 2, -1);
    EXPECT_EQ(-0.999f, m.Get(10));
    EXPECT_EQ(-2.0f * 2.0f * 0.999f, m.Get(14));
    EXPECT_EQ(-1.0f, m.Get(11));
    EXPECT_EQ(0.0f, m.Get(15));
}

TEST(Matrix4, BuildersStartFromTheIdentity)
{
    Matrix4 m = Sequence();
    m.SetTranslation(Vector3(4, 5, 6));
    EXPECT_EQ(Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1), m);
    m = Sequence();
    m.SetScale(Vector3(2, 3, 4));
    EXPECT_EQ(Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), m);
    m = Sequence();
    m.SetRotationX(0);
    EXPECT_EQ(Matrix4(), m);
    // A zero axis stays zero: only the cosine terms remain.
    m.SetRotationAxis(90, Vector3());
    EXPECT_NEAR(0.0f, m.Get(0), 1e-7f);
    EXPECT_EQ(0.0f, m.Get(1));
    EXPECT_EQ(1.0f, m.Get(15));
}

} // namespace
