/*
 * Builds 4x4 matrices and applies them to vectors. Each builder starts from the identity Matrix4()
 * and overwrites only the elements its transform changes. The rotation builders take their sine
 * and cosine from the local AngleOf. Multiply computes the product element by element, while the
 * other arithmetic helpers forward to Matrix4's own operators and GetRow.
 */
#include "scene/Transform.h"

#include <cmath>

namespace {

// Degrees to radians, in single precision.
const float DEGREES_TO_RADIANS = 0.017453292f;

struct SinCos {
    float s;
    float c;
};

SinCos AngleOf(float degrees)
{
    float radians = degrees * DEGREES_TO_RADIANS;
    return {std::sin(radians), std::cos(radians)};
}

} // namespace

namespace Transform {

Matrix4 FromRows(float r00, float r01, float r02, float r03, float r10, float r11, float r12, float r13,
                 float r20, float r21, float r22, float r23, float r30, float r31, float r32, float r33)
{
    // The second argument, r01, lands in element 4, which is row 0, column 1 in column-major
    // storage.
    return Matrix4(r00, r10, r20, r30, r01, r11, r21, r31, r02, r12, r22, r32, r03, r13, r23, r33);
}

void SetIdentity(Matrix4& m)
{
    m = Matrix4();
}

void Translation(Matrix4& m, const Vector3& v)
{
    m = Matrix4();
    m.m[12] = v.x;
    m.m[13] = v.y;
    m.m[14] = v.z;
}

void TranslationX(Matrix4& m, float x)
{
    m = Matrix4();
    m.m[12] = x;
}

void TranslationY(Matrix4& m, float y)
{
    m = Matrix4();
    m.m[13] = y;
}

void TranslationZ(Matrix4& m, float z)
{
    m = Matrix4();
    m.m[14] = z;
}

void RotationAxis(Matrix4& m, float degrees, Vector3& axis)
{
    axis.NormalizeInPlace();
    SinCos a = AngleOf(degrees);
    float t = 1.0f - a.c;
    float x = axis.x, y = axis.y, z = axis.z;
    // Each line of four values is one column, so element 1 is t·x·y + s·z: row 1 of column 0.
    m = Matrix4(t * x * x + a.c, t * x * y + a.s * z, t * x * z - a.s * y, 0.0f,
                t * x * y - a.s * z, t * y * y + a.c, t * y * z + a.s * x, 0.0f,
                t * x * z + a.s * y, t * y * z - a.s * x, t * z * z + a.c, 0.0f,
                0.0f, 0.0f, 0.0f, 1.0f);
}

void RotationX(Matrix4& m, float degrees)
{
    SinCos a = AngleOf(degrees);
    m = Matrix4();
    // Elements 5, 6, 9 and 10 form the y-z block; 90 degrees turns (0,1,0) into about (0,0,1).
    m.m[5] = a.c;
    m.m[6] = a.s;
    m.m[9] = -a.s;
    m.m[10] = a.c;
}

void RotationY(Matrix4& m, float degrees)
{
    SinCos a = AngleOf(degrees);
    m = Matrix4();
    m.m[0] = a.c;
    m.m[2] = -a.s;
    m.m[8] = a.s;
    m.m[10] = a.c;
}

void RotationZ(Matrix4& m, float degrees)
{
    SinCos a = AngleOf(degrees);
    m = Matrix4();
    m.m[0] = a.c;
    m.m[1] = a.s;
    m.m[4] = -a.s;
    m.m[5] = a.c;
}

void Scale(Matrix4& m, const Vector3& v)
{
    m = Matrix4();
    m.m[0] = v.x;
    m.m[5] = v.y;
    m.m[10] = v.z;
}

void TransformPoint(const Matrix4& m, Vector3& v)
{
    const float* e = m.m;
    // The whole result is built before v is assigned, so y and z still use the old x. The fourth
    // row is never read, so there is no divide by w.
    v = Vector3(e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12],
                e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13],
                e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14]);
}

void TransformDirection(const Matrix4& m, Vector3& v)
{
    v = m.Rotate(v);
}

Matrix4 Add(const Matrix4& a, const Matrix4& b)
{
    return a + b;
}

Matrix4 Subtract(const Matrix4& a, const Matrix4& b)
{
    return a - b;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * k + row] * b.m[4 * col + k];
            r.m[4 * col + row] = sum;
        }
    return r;
}

Matrix4 MultiplyScalar(const Matrix4& a, float s)
{
    return a * s;
}

Vector4 Row(const Matrix4& m, int i)
{
    return m.GetRow(i);
}

} // namespace Transform
