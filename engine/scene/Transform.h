#pragma once

#include "Matrix4.h"
#include "Vector3.h"
#include "Vector4.h"

// The lighter matrix helpers the model objects and the shadow-volume builder
// place vertices with. They work on Matrix4 storage (column-major, translation
// in elements 12, 13, 14) and convert degrees with the single-precision
// constant 0.017453292, so their rotations can differ from Matrix4's in the
// last bits.
namespace Transform {

// Sixteen values given ROW by row (values 1-4 are row 0 and land in elements
// 0, 4, 8, 12), unlike the Matrix4 constructor, which takes storage order.
Matrix4 FromRows(float r00, float r01, float r02, float r03, float r10, float r11, float r12, float r13,
                 float r20, float r21, float r22, float r23, float r30, float r31, float r32, float r33);

void SetIdentity(Matrix4& m);
// Identity with elements 12, 13, 14 (or just the one named) set.
void Translation(Matrix4& m, const Vector3& v);
void TranslationX(Matrix4& m, float x);
void TranslationY(Matrix4& m, float y);
void TranslationZ(Matrix4& m, float z);
// Rotation about the axis as glRotatef builds it. The caller's axis is
// normalized in place (a zero axis is left as it is).
void RotationAxis(Matrix4& m, float degrees, Vector3& axis);
void RotationX(Matrix4& m, float degrees);
void RotationY(Matrix4& m, float degrees);
void RotationZ(Matrix4& m, float degrees);
// Identity with the diagonal (v.x, v.y, v.z, 1).
void Scale(Matrix4& m, const Vector3& v);

// v replaced by M·(v, 1), translation included.
void TransformPoint(const Matrix4& m, Vector3& v);
// v replaced by the upper-left 3x3 part times v.
void TransformDirection(const Matrix4& m, Vector3& v);

Matrix4 Add(const Matrix4& a, const Matrix4& b);
Matrix4 Subtract(const Matrix4& a, const Matrix4& b);
// The full product a·b.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
Matrix4 MultiplyScalar(const Matrix4& a, float s);
// As Matrix4::GetRow: four zeros outside 0..3.
Vector4 Row(const Matrix4& m, int i);

} // namespace Transform
