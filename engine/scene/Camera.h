#pragma once

#include "Frustum.h"
#include "Matrix4.h"
#include "Vector3.h"

// The engine's 3D viewpoint: an eye position, a look-at point and an up vector
// for gluLookAt, with first-person movement (W, S, A, D and mouse look).
// Applying it also extracts the view frustum that 3D objects are culled
// against. Construction makes no GL call: the camera exists before the window.
class Camera {
public:
    Camera() = default;

    void SetPosition(float x, float y, float z) { position = Vector3(x, y, z); }
    void SetView(float x, float y, float z) { view = Vector3(x, y, z); }
    void Set(float px, float py, float pz, float vx, float vy, float vz, float ux, float uy, float uz);
    // World units per second.
    void SetSpeed(float s) { speed = s; }
    float GetSpeed() const { return speed; }

    const Vector3& GetPosition() const { return position; }
    const Vector3& GetView() const { return view; }
    const Vector3& GetUp() const { return up; }
    const Vector3& GetDirection() const { return direction; }
    const Vector3& GetStrafe() const { return strafe; }
    Frustum& GetFrustum() { return frustum; }
    const Frustum& GetFrustum() const { return frustum; }

    // Once per frame before Apply: recomputes the sideways vector, then runs
    // MouseLook and Keyboard with the frame time of Utils.
    void Update();
    // The same with the frame time given, in seconds.
    void Update(float frameTime);
    // Turns the view by how far the mouse (as of the event manager's last
    // Poll) sits from the window centre, then warps it back to the centre. A
    // mouse exactly at the centre changes nothing and is not warped. Pitch is
    // not limited.
    void MouseLook();
    // Moves by speed · frame time of Utils: W forwards, S backwards, A and D
    // sideways. All four keys are read every call, so opposite keys cancel.
    void Keyboard();
    // The same with the frame time given, in seconds.
    void Keyboard(float frameTime);
    // Eye and look-at point along the view direction. The direction is set
    // only by a turn, so before the first turn this moves nothing.
    void Move(float d);
    // Eye and look-at point along the sideways vector, keeping their height.
    void Strafe(float d);
    // Rotates the look-at point about the eye by angle (radians) around axis
    // (a unit vector) and takes the new view direction from it.
    void TurnView(float angle, const Vector3& axis);

    // gluLookAt on the current (modelview) matrix, then the frustum extraction.
    void Apply();
    // The inverse of the current GL modelview matrix, read back and taken as a
    // rigid transform.
    void InverseViewMatrix(Matrix4& out) const;

private:
    Vector3 direction{0.0f, 0.0f, 0.0f};
    Vector3 position{150.0f, 110.0f, 150.0f};
    Vector3 view{1.0f, 5.0f, 1.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 strafe{0.0f, 0.0f, 0.0f};
    float speed = 200.0f;
    Frustum frustum;
};
