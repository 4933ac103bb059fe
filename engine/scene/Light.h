#pragma once

#include "Matrix4.h"

// A light for the fixed-function lighting: its position and colours, plus the
// projection and view of a virtual camera at the light looking at the world
// origin, for the shadow techniques. Every light drives GL_LIGHT0: enabling
// one loads its values there.
class Light {
public:
    // Position (20, 190, 20, 1), a dim diffuse, a bright ambient.
    Light();
    // Each array holds four values: x, y, z, w or r, g, b, a.
    Light(const float position[4], const float diffuse[4], const float ambient[4], const float specular[4]);

    void Set(const float position[4], const float diffuse[4], const float ambient[4], const float specular[4]);
    // Loads the light into GL_LIGHT0 (the position goes through the current
    // modelview matrix) and switches lighting on.
    void Enable();
    // Switches lighting off altogether.
    void Disable();
    bool IsEnabled() const { return enabled; }

    const float* GetPosition() const { return position; }
    // Moves the light, in GL_LIGHT0 as well, and tells the 3D object manager
    // that shadow volumes must be rebuilt.
    void SetPosition(float x, float y, float z, float w);
    const float* GetDiffuse() const { return diffuse; }
    const float* GetAmbient() const { return ambient; }
    const float* GetSpecular() const { return specular; }

    // gluPerspective(45, 1, 1, 500) and gluLookAt(light, origin, +y).
    Matrix4 GetProjection() const { return projection; }
    Matrix4 GetView() const { return view; }

private:
    void ComputeMatrices();

    float position[4] = {20.0f, 190.0f, 20.0f, 1.0f};
    float diffuse[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    float ambient[4] = {0.6f, 0.6f, 0.6f, 0.6f};
    float specular[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    Matrix4 projection;
    Matrix4 view;
    bool enabled = false;
};

// The matrix gluLookAt multiplies with: eye at `eye`, looking at `centre`.
Matrix4 LookAtMatrix(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX,
                     float upY, float upZ);
