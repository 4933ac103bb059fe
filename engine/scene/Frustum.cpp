/*
 * Extracts the six view planes from the product of the projection and modelview matrices, and
 * answers culling queries for points, spheres, cubes, boxes and box shadows. Extract or
 * ExtractFrom must run after the view is set and before any query, since every query reads the
 * planes they store. The matrices and their product are kept for the getters.
 */
#include "scene/Frustum.h"

#include <GL/glew.h>
#include <cmath>
#include <cstring>

Frustum::Frustum()
{
    std::memset(planes, 0, sizeof planes);
    std::memset(projection, 0, sizeof projection);
    std::memset(modelview, 0, sizeof modelview);
    std::memset(clip, 0, sizeof clip);
}

void Frustum::Extract()
{
    float p[16];
    float mv[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    ExtractFrom(p, mv);
}

void Frustum::ExtractFrom(const float* projectionMatrix, const float* modelviewMatrix)
{
    std::memcpy(projection, projectionMatrix, sizeof projection);
    std::memcpy(modelview, modelviewMatrix, sizeof modelview);

    // clip = projection · modelview in column-major terms.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += modelview[4 * i + k] * projection[4 * k + j];
            clip[4 * i + j] = sum;
        }

    const float* c = clip;
    // Each plane is the clip-space w row plus or minus one of the x, y, z rows. For example, w − x
    // is positive while clip x is below w, which is the right edge.
    SetPlane(RIGHT, c[3] - c[0], c[7] - c[4], c[11] - c[8], c[15] - c[12]);
    SetPlane(LEFT, c[3] + c[0], c[7] + c[4], c[11] + c[8], c[15] + c[12]);
    SetPlane(BOTTOM, c[3] + c[1], c[7] + c[5], c[11] + c[9], c[15] + c[13]);
    SetPlane(TOP, c[3] - c[1], c[7] - c[5], c[11] - c[9], c[15] - c[13]);
    SetPlane(FAR, c[3] - c[2], c[7] - c[6], c[11] - c[10], c[15] - c[14]);
    SetPlane(NEAR, c[3] + c[2], c[7] + c[6], c[11] + c[10], c[15] + c[14]);
}

void Frustum::SetPlane(int plane, float a, float b, float c, float d)
{
    // No guard: a degenerate projection gives infinite planes.
    float scale = 1.0f / std::sqrt(a * a + b * b + c * c);
    planes[plane][0] = a * scale;
    planes[plane][1] = b * scale;
    planes[plane][2] = c * scale;
    planes[plane][3] = d * scale;
}

float Frustum::Distance(int plane, float x, float y, float z) const
{
    const float* p = planes[plane];
    return p[0] * x + p[1] * y + p[2] * z + p[3];
}

bool Frustum::PointVisible(float x, float y, float z) const
{
    for (int i = 0; i < 6; ++i)
        if (Distance(i, x, y, z) <= 0.0f)
            return false;
    return true;
}

bool Frustum::SphereVisible(float x, float y, float z, float radius) const
{
    for (int i = 0; i < 6; ++i)
        if (Distance(i, x, y, z) <= -radius)
            return false;
    return true;
}

bool Frustum::CubeVisible(float x, float y, float z, float halfSize) const
{
    const float h = halfSize;
    for (int i = 0; i < 6; ++i) {
        bool anyInside = false;
        for (int corner = 0; corner < 8 && !anyInside; ++corner) {
            // Bits 0, 1 and 2 of the corner index pick the high or low x, y and z; the loop stops
            // at the first corner inside this plane.
            float cx = corner & 1 ? x + h : x - h;
            float cy = corner & 2 ? y + h : y - h;
            float cz = corner & 4 ? z + h : z - h;
            anyInside = Distance(i, cx, cy, cz) > 0.0f;
        }
        if (!anyInside)
            return false;
    }
    return true;
}

int Frustum::BoxVisibility(float x1, float y1, float z1, float x2, float y2, float z2) const
{
    bool intersects = false;
    for (int i = 0; i < 6; ++i) {
        int inside = 0;
        int outside = 0;
        for (int corner = 0; corner < 8; ++corner) {
            float cx = corner & 1 ? x2 : x1;
            float cy = corner & 2 ? y2 : y1;
            float cz = corner & 4 ? z2 : z1;
            if (Distance(i, cx, cy, cz) >= 0.0f)
                ++inside;
            else
                ++outside;
            // Once the box is known to cross some plane, one inside corner is
            // all this plane has to show.
            if (intersects && inside > 0)
                break;
        }
        // All eight corners behind this plane settle it, whatever the other planes say.
        if (inside == 0)
            return BOX_OUTSIDE;
        if (outside > 0)
            intersects = true;
    }
    return intersects ? BOX_INTERSECTS : BOX_INSIDE;
}

bool Frustum::ShadowMayReach(float x1, float y1, float z1, float x2, float y2, float z2, const Vector3& light) const
{
    const float xs[2] = {x1, x2}, ys[2] = {y1, y2}, zs[2] = {z1, z2};
    for (int p = 0; p < 6; ++p) {
        const float* plane = planes[p];
        bool hidden = true;
        for (int corner = 0; corner < 8 && hidden; ++corner) {
            const float x = xs[corner & 1], y = ys[(corner >> 1) & 1], z = zs[corner >> 2];
            // Distance of the corner, and how it changes along (corner − light).
            const float along = plane[0] * (x - light.x) + plane[1] * (y - light.y) + plane[2] * (z - light.z);
            hidden = Distance(p, x, y, z) < 0.0f && along <= 0.0f;
        }
        if (hidden)
            return false;
    }
    return true;
}
