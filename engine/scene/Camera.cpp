/*
 * Moves a first-person camera from mouse and keyboard input and hands its view to OpenGL. Update
 * recomputes the sideways vector. MouseLook then turns the look-at point about the eye, and
 * Keyboard moves the eye and the look-at point together. Apply afterwards loads the view with
 * gluLookAt and extracts the frustum from the resulting matrices. Input and frame time come from
 * the global managers: without the graphics core or the event manager the turn does nothing, and
 * without Utils the move does nothing.
 */
#include "scene/Camera.h"

#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#include <cmath>

namespace {

// Radians of turn per pixel of mouse travel.
const float MOUSE_SENSITIVITY = 0.005f;

float FrameTime()
{
    // Zero without Utils, so Keyboard then moves nothing.
    return Managers::utils ? static_cast<float>(Managers::utils->GetFrameTime()) : 0.0f;
}

} // namespace

void Camera::Set(float px, float py, float pz, float vx, float vy, float vz, float ux, float uy, float uz)
{
    position = Vector3(px, py, pz);
    view = Vector3(vx, vy, vz);
    up = Vector3(ux, uy, uz);
}

void Camera::Update()
{
    Update(FrameTime());
}

void Camera::Update(float frameTime)
{
    // Taken before MouseLook turns the view, so A and D in this frame move along the facing the
    // frame started with.
    strafe = Normalize(Cross(view - position, up));
    MouseLook();
    Keyboard(frameTime);
}

void Camera::MouseLook()
{
    GraphicsCore* graphics = Managers::graphicsCore;
    EventManager* events = Managers::eventManager;
    if (!graphics || !events)
        return;

    int centreX = graphics->GetWidth() / 2;
    int centreY = graphics->GetHeight() / 2;
    int mouseX = events->GetMouseX();
    int mouseY = events->GetMouseY();
    if (mouseX == centreX && mouseY == centreY)
        return;

    // Putting the mouse back at the centre means the next reading measures only new travel.
    events->WarpMouse(static_cast<Uint16>(centreX), static_cast<Uint16>(centreY));

    // Example: with the centre at 400 and the mouse at 410, the offset is −10 pixels, a yaw of
    // −0.05 radians.
    float yaw = MOUSE_SENSITIVITY * static_cast<float>(centreX - mouseX);
    float pitch = MOUSE_SENSITIVITY * static_cast<float>(centreY - mouseY);
    Vector3 axis = Normalize(Cross(view - position, up));
    // Pitch turns about the sideways axis; yaw then turns about the world vertical rather than the
    // up vector.
    TurnView(pitch, axis);
    TurnView(yaw, Vector3(0.0f, 1.0f, 0.0f));
}

void Camera::Keyboard()
{
    Keyboard(FrameTime());
}

void Camera::Keyboard(float frameTime)
{
    float d = speed * frameTime;

    // SDL's own key state, up to date with every event SDL has read: the event
    // manager's table takes one event per frame and would lag behind a moving
    // mouse.
    const Uint8* keys = SDL_GetKeyState(nullptr);
    if (keys[SDLK_w])
        Move(d);
    if (keys[SDLK_s])
        Move(-d);
    if (keys[SDLK_a])
        Strafe(-d);
    if (keys[SDLK_d])
        Strafe(d);
}

void Camera::Move(float d)
{
    position += direction * d;
    view += direction * d;
}

void Camera::Strafe(float d)
{
    position.x += strafe.x * d;
    position.z += strafe.z * d;
    view.x += strafe.x * d;
    view.z += strafe.z * d;
}

void Camera::TurnView(float angle, const Vector3& axis)
{
    Vector3 v = view - position;
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;

    // The axis-angle rotation matrix applied to the eye-to-look-at offset; for a unit axis it
    // keeps the offset's length.
    Vector3 n((c + t * x * x) * v.x + (t * x * y - z * s) * v.y + (t * x * z + y * s) * v.z,
              (t * x * y + z * s) * v.x + (c + t * y * y) * v.y + (t * y * z - x * s) * v.z,
              (t * x * z - y * s) * v.x + (t * y * z + x * s) * v.y + (c + t * z * z) * v.z);

    direction = Normalize(n);
    // The look-at point keeps its distance from the eye.
    view = position + n;
}

void Camera::Apply()
{
    gluLookAt(position.x, position.y, position.z, view.x, view.y, view.z, up.x, up.y, up.z);
    frustum.Extract();
}

void Camera::InverseViewMatrix(Matrix4& out) const
{
    Matrix4 modelview;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    out = modelview.AffineInverse();
}
