#pragma once

#include "Vector3.h"
#include "Vector4.h"

// A 4x4 float matrix in OpenGL column-major order: element k is row k % 4 of
// column k / 4, the translation sits in elements 12, 13, 14 and the bottom row
// in 3, 7, 11, 15. It can be handed to glLoadMatrixf / glMultMatrixf as it
// stands and filled by glGetFloatv. Rotation builders take degrees.
class Matrix4 {
public:
    // The identity.
    Matrix4();
    // Sixteen values in storage (column-major) order.
    Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
            float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15);

    // Element access by storage index 0..15: Set ignores any other index, Get
    // returns 0 for it.
    void Set(int index, float value);
    float Get(int index) const;
    // Row i = (m[i], m[i+4], m[i+8], m[i+12]) and column i = m[4i]..m[4i+3] for
    // i in 0..3; four zeros for any other i.
    Vector4 GetRow(int i) const;
    Vector4 GetColumn(int i) const;

    // All sixteen elements 0.
    void Zero();
    // Whether the bottom row is exactly (0, 0, 0, 1).
    bool IsAffine() const { return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f; }

    Matrix4 operator+(const Matrix4& b) const;
    Matrix4 operator-(const Matrix4& b) const;
    Matrix4& operator+=(const Matrix4& b);
    Matrix4& operator-=(const Matrix4& b);
    // The product this·b. When both have the bottom row (0, 0, 0, 1) the
    // bottom row is not computed but taken over: (0, 0, 0, 1), where a zero
    // may come out as -0 (equal to 0 in every comparison).
    Matrix4 operator*(const Matrix4& b) const;
    Matrix4& operator*=(const Matrix4& b);
    Matrix4 operator*(float s) const;
    Matrix4& operator*=(float s);
    // Dividing by exactly 0 or exactly 1 leaves the matrix as it is; anything
    // else multiplies by 1 / s.
    Matrix4 operator/(float s) const;
    Matrix4& operator/=(float s);
    // Exact element-wise comparison: +0 equals -0, a NaN element never equals.
    bool operator==(const Matrix4& b) const;
    bool operator!=(const Matrix4& b) const { return !(*this == b); }
    Matrix4 operator-() const;
    // M·v; for an affine matrix w is passed through unchanged.
    Vector4 operator*(const Vector4& v) const;

    // The upper-left 3x3 part times v, and its transpose times v.
    Vector3 Rotate(const Vector3& v) const;
    Vector3 InverseRotate(const Vector3& v) const;
    // v plus, or minus, the translation (m[12], m[13], m[14]).
    Vector3 Translate(const Vector3& v) const;
    Vector3 InverseTranslate(const Vector3& v) const;

    void Transpose();
    Matrix4 Transposed() const;

    // The inverse of a rigid transform (rotation and translation only): the
    // 3x3 part transposed and the translation rotated back. Meaningless for a
    // matrix that scales, shears or projects.
    Matrix4 AffineInverse() const;
    void AffineInvert();
    // The transpose of AffineInverse.
    Matrix4 AffineInverseTranspose() const;
    void AffineInvertTranspose();

    // The general inverse by cofactors, transposed; the identity when the
    // matrix is singular (determinant exactly 0).
    Matrix4 InverseTranspose() const;
    // The general inverse; the identity when the matrix is singular.
    Matrix4 Inverse() const;
    void Invert();

    // Builders: each replaces the whole matrix.
    void SetTranslation(const Vector3& v);
    void SetScale(const Vector3& v);
    void SetUniformScale(float s);
    // Rotation about the normalized axis (a zero axis stays zero), as glRotatef.
    void SetRotationAxis(float degrees, const Vector3& axis);
    void SetRotationX(float degrees);
    void SetRotationY(float degrees);
    void SetRotationZ(float degrees);
    // The rotation about x, then about y, then about z applied to a vector
    // (R = Rz·Ry·Rx, as glRotatef z, then y, then x).
    void SetRotationEuler(float xDegrees, float yDegrees, float zDegrees);
    // As glFrustum; the zero matrix when left = right, bottom = top or
    // near = far. A far of exactly -1 puts the far plane at infinity.
    void SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // As gluPerspective (through SetFrustum).
    void SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    // As glOrtho; the zero matrix when left = right, bottom = top or near = far.
    void SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    float m[16];
};

inline Matrix4 operator*(float s, const Matrix4& a) { return a * s; }
