#pragma once

// A 4x4 float matrix in OpenGL column-major order: element k is row k % 4 of
// column k / 4, the translation sits in elements 12, 13, 14. It can be handed
// to glLoadMatrixf / glMultMatrixf as it stands.
class Matrix4 {
public:
    // The identity.
    Matrix4();
    // Sixteen values in storage (column-major) order.
    Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
            float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15);

    float m[16];
};
