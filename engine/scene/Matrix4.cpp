/*
 * A 4 x 4 float matrix stored column by column as GL expects: row r, column c lives at m[r + 4 *
 * c], the translation in elements 12 to 14. Each builder (translation, scale, rotations, frustum,
 * perspective, ortho) starts from identity or zero and fills in its elements, so builders replace
 * rather than compose. The product works a column at a time in vector lanes, with a shorter path
 * when both factors are affine. Out-of-range indices are answered without touching memory past the
 * sixteen elements.
 */
#include "scene/Matrix4.h"

#include "scene/Angle.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The single-precision constant the perspective builder converts with.
const float PERSPECTIVE_DEGREES_TO_RADIANS = 0.017453292f;

// One matrix column in four lanes (a compiler vector extension of GCC and
// Clang), so the product runs a column at a time.
typedef float Column __attribute__((vector_size(16)));

// memcpy copies without needing the float array to have the vector type's 16-byte alignment.
Column LoadColumn(const float* p)
{
    Column c;
    std::memcpy(&c, p, sizeof c);
    return c;
}

void StoreColumn(float* p, Column c)
{
    std::memcpy(p, &c, sizeof c);
}

// Integer lanes of the same width, so float bit patterns can be OR-ed and XOR-ed.
typedef int Lanes __attribute__((vector_size(16)));

// Lane i of c in all four lanes.
template <int i>
Column Lane(Column c)
{
    // Broadcasting one element of b's column lets one vector multiply scale a whole column of a.
    return Column{c[i], c[i], c[i], c[i]};
}

// IsAffine of both matrices from their columns: lane 3 of the first three
// columns ±0 and of the last exactly 1 (NaN fails both). A handful of vector
// operations and one branch, where sixteen float compares with early outs cost
// more than the fast path saves.
bool BothAffine(Column a0, Column a1, Column a2, Column a3, Column b0, Column b1, Column b2, Column b3)
{
    const Column one = {1.0f, 1.0f, 1.0f, 1.0f};
    // OR-ing the six columns' bits leaves lane 3 zero apart from the sign bit only if every one of
    // those lanes is ±0; -0.0f is 0x80000000, which the mask below removes.
    Lanes zeros = reinterpret_cast<Lanes>(a0) | reinterpret_cast<Lanes>(a1) | reinterpret_cast<Lanes>(a2) |
                  reinterpret_cast<Lanes>(b0) | reinterpret_cast<Lanes>(b1) | reinterpret_cast<Lanes>(b2);
    // XOR with the bits of 1.0f is zero exactly when a lane holds 1.0f, so ones[3] is zero only
    // when both last columns end in 1.
    Lanes ones = (reinterpret_cast<Lanes>(a3) ^ reinterpret_cast<Lanes>(one)) |
                 (reinterpret_cast<Lanes>(b3) ^ reinterpret_cast<Lanes>(one));
    // Masking after the OR suffices: a sign bit from one column cannot hide another column's
    // exponent or mantissa bits.
    return ((zeros[3] & 0x7fffffff) | ones[3]) == 0;
}

bool InRange(int index, int count)
{
    return index >= 0 && index < count;
}

} // namespace

Matrix4::Matrix4()
    : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
{
}

// Arguments go in storage order: m0 to m3 form the first column, not the first row.
Matrix4::Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                 float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
{
}

void Matrix4::Set(int index, float value)
{
    // Indices outside 0..15 are ignored; Get answers 0 for them.
    if (InRange(index, 16))
        m[index] = value;
}

float Matrix4::Get(int index) const
{
    return InRange(index, 16) ? m[index] : 0.0f;
}

Vector4 Matrix4::GetRow(int i) const
{
    if (!InRange(i, 4))
        return Vector4();
    // A row takes one element from each column, four apart.
    return Vector4(m[i], m[i + 4], m[i + 8], m[i + 12]);
}

Vector4 Matrix4::GetColumn(int i) const
{
    if (!InRange(i, 4))
        return Vector4();
    return Vector4(m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
}

void Matrix4::Zero()
{
    for (float& e : m)
        e = 0.0f;
}

Matrix4 Matrix4::operator+(const Matrix4& b) const
{
    Matrix4 r = *this;
    r += b;
    return r;
}

Matrix4 Matrix4::operator-(const Matrix4& b) const
{
    Matrix4 r = *this;
    r -= b;
    return r;
}

Matrix4& Matrix4::operator+=(const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] += b.m[i];
    return *this;
}

Matrix4& Matrix4::operator-=(const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        m[i] -= b.m[i];
    return *this;
}

Matrix4 Matrix4::operator*(const Matrix4& b) const
{
    const float* a = m;
    const float* c = b.m;
    Column a0 = LoadColumn(a), a1 = LoadColumn(a + 4), a2 = LoadColumn(a + 8), a3 = LoadColumn(a + 12);
    // Column j of the result is a's columns weighted by column j of b. All four
    // are computed before anything is stored, so no read of b waits behind a
    // store into the result.
    Column r0, r1, r2, r3;
    Column c0 = LoadColumn(c), c1 = LoadColumn(c + 4), c2 = LoadColumn(c + 8), c3 = LoadColumn(c + 12);
    if (BothAffine(a0, a1, a2, a3, c0, c1, c2, c3)) {
        // b's columns end in 0 (or 1 for the translation), so each result
        // column needs three of a's columns, plus a's translation for the
        // last: twelve multiplications by four lanes instead of sixteen. The
        // bottom lanes come out as (±0, ±0, ±0, 1) from a's own bottom row.
        r0 = a0 * Lane<0>(c0) + a1 * Lane<1>(c0) + a2 * Lane<2>(c0);
        r1 = a0 * Lane<0>(c1) + a1 * Lane<1>(c1) + a2 * Lane<2>(c1);
        r2 = a0 * Lane<0>(c2) + a1 * Lane<1>(c2) + a2 * Lane<2>(c2);
        r3 = a0 * Lane<0>(c3) + a1 * Lane<1>(c3) + a2 * Lane<2>(c3) + a3;
    } else {
        r0 = a0 * Lane<0>(c0) + a1 * Lane<1>(c0) + a2 * Lane<2>(c0) + a3 * Lane<3>(c0);
        r1 = a0 * Lane<0>(c1) + a1 * Lane<1>(c1) + a2 * Lane<2>(c1) + a3 * Lane<3>(c1);
        r2 = a0 * Lane<0>(c2) + a1 * Lane<1>(c2) + a2 * Lane<2>(c2) + a3 * Lane<3>(c2);
        r3 = a0 * Lane<0>(c3) + a1 * Lane<1>(c3) + a2 * Lane<2>(c3) + a3 * Lane<3>(c3);
    }
    Matrix4 r;
    StoreColumn(r.m, r0);
    StoreColumn(r.m + 4, r1);
    StoreColumn(r.m + 8, r2);
    StoreColumn(r.m + 12, r3);
    return r;
}

Matrix4& Matrix4::operator*=(const Matrix4& b)
{
    *this = *this * b;
    return *this;
}

Matrix4 Matrix4::operator*(float s) const
{
    Matrix4 r = *this;
    r *= s;
    return r;
}

Matrix4& Matrix4::operator*=(float s)
{
    for (float& e : m)
        e *= s;
    return *this;
}

Matrix4 Matrix4::operator/(float s) const
{
    Matrix4 r = *this;
    r /= s;
    return r;
}

Matrix4& Matrix4::operator/=(float s)
{
    // Dividing by zero leaves the matrix unchanged; dividing by one skips the work; otherwise one
    // reciprocal, then sixteen multiplications.
    if (s == 0.0f || s == 1.0f)
        return *this;
    return *this *= 1.0f / s;
}

bool Matrix4::operator==(const Matrix4& b) const
{
    // Written as !(a == b) so a NaN in either matrix makes them unequal, while +0 and -0 compare
    // equal.
    for (int i = 0; i < 16; ++i)
        if (!(m[i] == b.m[i]))
            return false;
    return true;
}

Matrix4 Matrix4::operator-() const
{
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = -m[i];
    return r;
}

Vector4 Matrix4::operator*(const Vector4& v) const
{
    Vector4 r(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
              m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
              m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
              v.w);
    // An affine matrix's bottom row (0, 0, 0, 1) gives w back unchanged, so the fourth dot product
    // is needed only otherwise.
    if (!IsAffine())
        r.w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w;
    return r;
}

Vector3 Matrix4::Rotate(const Vector3& v) const
{
    // The upper 3 x 3 block only: a direction is turned but never moved by the translation.
    return Vector3(m[0] * v.x + m[4] * v.y + m[8] * v.z,
                   m[1] * v.x + m[5] * v.y + m[9] * v.z,
                   m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

Vector3 Matrix4::InverseRotate(const Vector3& v) const
{
    // Multiplies by the transposed block, which undoes Rotate when that block is a pure rotation.
    return Vector3(m[0] * v.x + m[1] * v.y + m[2] * v.z,
                   m[4] * v.x + m[5] * v.y + m[6] * v.z,
                   m[8] * v.x + m[9] * v.y + m[10] * v.z);
}

Vector3 Matrix4::Translate(const Vector3& v) const
{
    // Adds only the translation column; rotation and scale are ignored.
    return Vector3(v.x + m[12], v.y + m[13], v.z + m[14]);
}

Vector3 Matrix4::InverseTranslate(const Vector3& v) const
{
    return Vector3(v.x - m[12], v.y - m[13], v.z - m[14]);
}

void Matrix4::Transpose()
{
    *this = Transposed();
}

Matrix4 Matrix4::Transposed() const
{
    // Each row is read across, so row r of this matrix becomes column r of the result.
    return Matrix4(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13],
                   m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]);
}

Matrix4 Matrix4::AffineInverse() const
{
    // Transposes the 3 x 3 block and carries the negated translation through it, which inverts
    // only rotation plus translation. Example: translation by (5, 0, 0) gives translation (-5, 0,
    // 0).
    float tx = m[12], ty = m[13], tz = m[14];
    return Matrix4(m[0], m[4], m[8], 0.0f,
                   m[1], m[5], m[9], 0.0f,
                   m[2], m[6], m[10], 0.0f,
                   -(m[0] * tx + m[1] * ty + m[2] * tz),
                   -(m[4] * tx + m[5] * ty + m[6] * tz),
                   -(m[8] * tx + m[9] * ty + m[10] * tz),
                   1.0f);
}

void Matrix4::AffineInvert()
{
    *this = AffineInverse();
}

Matrix4 Matrix4::AffineInverseTranspose() const
{
    return AffineInverse().Transposed();
}

void Matrix4::AffineInvertTranspose()
{
    *this = AffineInverseTranspose();
}

Matrix4 Matrix4::InverseTranspose() const
{
    // Fills d with the cofactor matrix, the inverse transposed times the determinant, from
    // products of element pairs, then divides by the determinant.
    const float* s = m;
    float pair[12];
    Matrix4 r;
    float* d = r.m;

    // Cofactors of the first two columns from the 2x2 minors of the last two.
    pair[0] = s[10] * s[15];
    pair[1] = s[11] * s[14];
    pair[2] = s[9] * s[15];
    pair[3] = s[11] * s[13];
    pair[4] = s[9] * s[14];
    pair[5] = s[10] * s[13];
    pair[6] = s[8] * s[15];
    pair[7] = s[11] * s[12];
    pair[8] = s[8] * s[14];
    pair[9] = s[10] * s[12];
    pair[10] = s[8] * s[13];
    pair[11] = s[9] * s[12];

    d[0] = pair[0] * s[5] + pair[3] * s[6] + pair[4] * s[7] - (pair[1] * s[5] + pair[2] * s[6] + pair[5] * s[7]);
    d[1] = pair[1] * s[4] + pair[6] * s[6] + pair[9] * s[7] - (pair[0] * s[4] + pair[7] * s[6] + pair[8] * s[7]);
    d[2] = pair[2] * s[4] + pair[7] * s[5] + pair[10] * s[7] - (pair[3] * s[4] + pair[6] * s[5] + pair[11] * s[7]);
    d[3] = pair[5] * s[4] + pair[8] * s[5] + pair[11] * s[6] - (pair[4] * s[4] + pair[9] * s[5] + pair[10] * s[6]);
    d[4] = pair[1] * s[1] + pair[2] * s[2] + pair[5] * s[3] - (pair[0] * s[1] + pair[3] * s[2] + pair[4] * s[3]);
    d[5] = pair[0] * s[0] + pair[7] * s[2] + pair[8] * s[3] - (pair[1] * s[0] + pair[6] * s[2] + pair[9] * s[3]);
    d[6] = pair[3] * s[0] + pair[6] * s[1] + pair[11] * s[3] - (pair[2] * s[0] + pair[7] * s[1] + pair[10] * s[3]);
    d[7] = pair[4] * s[0] + pair[9] * s[1] + pair[10] * s[2] - (pair[5] * s[0] + pair[8] * s[1] + pair[11] * s[2]);

    // Cofactors of the last two columns from the 2x2 minors of the first two.
    pair[0] = s[2] * s[7];
    pair[1] = s[3] * s[6];
    pair[2] = s[1] * s[7];
    pair[3] = s[3] * s[5];
    pair[4] = s[1] * s[6];
    pair[5] = s[2] * s[5];
    pair[6] = s[0] * s[7];
    pair[7] = s[3] * s[4];
    pair[8] = s[0] * s[6];
    pair[9] = s[2] * s[4];
    pair[10] = s[0] * s[5];
    pair[11] = s[1] * s[4];

    d[8] = pair[0] * s[13] + pair[3] * s[14] + pair[4] * s[15] - (pair[1] * s[13] + pair[2] * s[14] + pair[5] * s[15]);
    d[9] = pair[1] * s[12] + pair[6] * s[14] + pair[9] * s[15] - (pair[0] * s[12] + pair[7] * s[14] + pair[8] * s[15]);
    d[10] = pair[2] * s[12] + pair[7] * s[13] + pair[10] * s[15] - (pair[3] * s[12] + pair[6] * s[13] + pair[11] * s[15]);
    d[11] = pair[5] * s[12] + pair[8] * s[13] + pair[11] * s[14] - (pair[4] * s[12] + pair[9] * s[13] + pair[10] * s[14]);
    d[12] = pair[2] * s[10] + pair[5] * s[11] + pair[1] * s[9] - (pair[4] * s[11] + pair[0] * s[9] + pair[3] * s[10]);
    d[13] = pair[8] * s[11] + pair[0] * s[8] + pair[7] * s[10] - (pair[6] * s[10] + pair[9] * s[11] + pair[1] * s[8]);
    d[14] = pair[6] * s[9] + pair[11] * s[11] + pair[3] * s[8] - (pair[10] * s[11] + pair[2] * s[8] + pair[7] * s[9]);
    d[15] = pair[10] * s[10] + pair[4] * s[8] + pair[9] * s[9] - (pair[8] * s[9] + pair[11] * s[10] + pair[5] * s[8]);

    // Expansion along the first column: its elements times their cofactors, which d[0] to d[3]
    // already hold. For the identity, d is the identity and the determinant 1.
    float determinant = s[0] * d[0] + s[1] * d[1] + s[2] * d[2] + s[3] * d[3];
    // A singular matrix answers identity instead of dividing.
    if (determinant == 0.0f)
        return Matrix4();
    return r / determinant;
}

Matrix4 Matrix4::Inverse() const
{
    // Transposing the cofactor result back gives the inverse itself; a singular matrix still
    // yields identity.
    return InverseTranspose().Transposed();
}

void Matrix4::Invert()
{
    *this = Inverse();
}

void Matrix4::SetTranslation(const Vector3& v)
{
    *this = Matrix4();
    // The builder reset to identity first, replacing earlier contents; combine builders with
    // operator*.
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
}

void Matrix4::SetScale(const Vector3& v)
{
    *this = Matrix4();
    m[0] = v.x;
    m[5] = v.y;
    m[10] = v.z;
}

void Matrix4::SetUniformScale(float s)
{
    SetScale(Vector3(s, s, s));
}

void Matrix4::SetRotationAxis(float degrees, const Vector3& axis)
{
    *this = Matrix4();
    // The axis is normalized, so its length does not matter; the elements follow the axis-angle
    // formula with t = 1 - cos.
    Vector3 u = axis.Normalized();
    SinCos a = AngleOf(degrees);
    float t = 1.0f - a.c;
    m[0] = t * u.x * u.x + a.c;
    m[1] = t * u.x * u.y + a.s * u.z;
    m[2] = t * u.x * u.z - a.s * u.y;
    m[4] = t * u.x * u.y - a.s * u.z;
    m[5] = t * u.y * u.y + a.c;
    m[6] = t * u.y * u.z + a.s * u.x;
    m[8] = t * u.x * u.z + a.s * u.y;
    m[9] = t * u.y * u.z - a.s * u.x;
    m[10] = t * u.z * u.z + a.c;
}

void Matrix4::SetRotationX(float degrees)
{
    *this = Matrix4();
    SinCos a = AngleOf(degrees);
    // At 90 degrees column 1, the image of +y, becomes (0, 0, 1).
    m[5] = a.c;
    m[6] = a.s;
    m[9] = -a.s;
    m[10] = a.c;
}

void Matrix4::SetRotationY(float degrees)
{
    *this = Matrix4();
    SinCos a = AngleOf(degrees);
    // At 90 degrees +z maps to +x: column 2 is (sin, 0, cos).
    m[0] = a.c;
    m[2] = -a.s;
    m[8] = a.s;
    m[10] = a.c;
}

void Matrix4::SetRotationZ(float degrees)
{
    *this = Matrix4();
    SinCos a = AngleOf(degrees);
    // At 90 degrees +x maps to +y.
    m[0] = a.c;
    m[1] = a.s;
    m[4] = -a.s;
    m[5] = a.c;
}

void Matrix4::SetRotationEuler(float xDegrees, float yDegrees, float zDegrees)
{
    *this = Matrix4();
    SinCos x = AngleOf(xDegrees), y = AngleOf(yDegrees), z = AngleOf(zDegrees);
    // RotationZ * RotationY * RotationX written out: a point turns about x first, then y, then z.
    m[0] = y.c * z.c;
    m[1] = y.c * z.s;
    m[2] = -y.s;
    m[4] = x.s * y.s * z.c - x.c * z.s;
    m[5] = x.s * y.s * z.s + x.c * z.c;
    m[6] = x.s * y.c;
    m[8] = x.c * y.s * z.c + x.s * z.s;
    m[9] = x.c * y.s * z.s - x.s * z.c;
    m[10] = x.c * y.c;
}

void Matrix4::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Zero();
    // A flat frustum is left as the zero matrix instead of dividing by zero.
    if (left == right || bottom == top || zNear == zFar)
        return;
    m[0] = 2.0f * zNear / (right - left);
    m[5] = 2.0f * zNear / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    // Copies -z into w for the perspective divide.
    m[11] = -1.0f;
    // A zFar of exactly -1 selects the infinite form; with zNear 1 that gives m[14] = -1.998.
    if (zFar == -1.0f) {
        // Far plane at infinity, kept just short of it so depth stays finite.
        m[10] = -0.999f;
        m[14] = -2.0f * zNear * 0.999f;
    } else {
        // With Light's zNear 1 and zFar 500: m[10] = -501/499 ≈ -1.004, m[14] = -1000/499 ≈
        // -2.004.
        m[10] = -(zFar + zNear) / (zFar - zNear);
        m[14] = -2.0f * zFar * zNear / (zFar - zNear);
    }
}

void Matrix4::SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    // Half the vertical angle sets the top edge at the near plane: 45 degrees with zNear 1 gives
    // ymax = tan 22.5° ≈ 0.414, so m[0] = m[5] ≈ 2.414 at aspect 1.
    float ymax = std::tan(fovyDegrees * PERSPECTIVE_DEGREES_TO_RADIANS * 0.5f) * zNear;
    SetFrustum(-ymax * aspect, ymax * aspect, -ymax, ymax, zNear, zFar);
}

void Matrix4::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    if (left == right || bottom == top || zNear == zFar) {
        // A flat box would divide by zero; answer as SetFrustum does.
        Zero();
        return;
    }
    *this = Matrix4();
    // Maps the box onto the -1..1 cube; z is negated because the view looks down -z.
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (zFar - zNear);
    // Example: left 0 and right 800 give m[0] = 0.0025 and m[12] = -1, so x = 0 lands at -1 and x
    // = 800 at 1.
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(zFar + zNear) / (zFar - zNear);
}
