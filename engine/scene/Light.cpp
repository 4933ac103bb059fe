/*
 * Keeps each light's GL values and its shadow-camera matrices side by side: Set and SetPosition
 * store new values and recompute the projection and view through ComputeMatrices, while Enable,
 * Disable and SetPosition push into the single GL_LIGHT0 slot. LookAtMatrix aims the view from the
 * light's position at the origin.
 */
#include "scene/Light.h"

#include "core/Managers.h"
#include "scene/GameObject3DManager.h"
#include "scene/Vector3.h"

#include <GL/glew.h>
#include <cstring>

Light::Light()
{
    // The member defaults already hold a position, so the matrices are valid before any Set.
    ComputeMatrices();
}

Light::Light(const float position[4], const float diffuse[4], const float ambient[4], const float specular[4])
{
    Set(position, diffuse, ambient, specular);
}

void Light::Set(const float position[4], const float diffuse[4], const float ambient[4], const float specular[4])
{
    std::memcpy(this->position, position, sizeof this->position);
    std::memcpy(this->diffuse, diffuse, sizeof this->diffuse);
    std::memcpy(this->ambient, ambient, sizeof this->ambient);
    std::memcpy(this->specular, specular, sizeof this->specular);
    // Set touches no GL state; Enable must run again to load the new values into GL_LIGHT0.
    enabled = false;
    ComputeMatrices();
}

void Light::Enable()
{
    enabled = true;
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void Light::Disable()
{
    enabled = false;
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

void Light::SetPosition(float x, float y, float z, float w)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    position[3] = w;
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    // Without a 3D object manager the move still reaches GL_LIGHT0 and the matrices; only the
    // rebuild notice is skipped.
    if (Managers::gameObject3DManager)
        Managers::gameObject3DManager->SetLightsChanged(true);
    ComputeMatrices();
}

// With the Matrix4 builders rather than the GL stack, so a light can be made
// and moved without a GL context; the matrices are the same.
void Light::ComputeMatrices()
{
    projection.SetPerspective(45.0f, 1.0f, 1.0f, 500.0f);
    view = LookAtMatrix(position[0], position[1], position[2], 0, 0, 0, 0, 1, 0);
}

Matrix4 LookAtMatrix(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX,
                     float upY, float upZ)
{
    Vector3 forward = Normalize(Vector3(centreX - eyeX, centreY - eyeY, centreZ - eyeZ));
    Vector3 side = Normalize(Cross(forward, Vector3(upX, upY, upZ)));
    // Recomputed from side and forward so all three axes are perpendicular. Example: eye (0, 0,
    // 5), centre at the origin, up +y gives forward (0, 0, -1), side (1, 0, 0), up (0, 1, 0).
    Vector3 up = Cross(side, forward);
    // Rows side, up, -forward, then the eye moved to the origin.
    Matrix4 rotation(side.x, up.x, -forward.x, 0, side.y, up.y, -forward.y, 0, side.z, up.z, -forward.z, 0, 0, 0, 0,
                     1);
    Matrix4 translation;
    translation.SetTranslation(Vector3(-eyeX, -eyeY, -eyeZ));
    // Translation applies first: for that eye the origin lands at (0, 0, -5), straight ahead.
    return rotation * translation;
}
