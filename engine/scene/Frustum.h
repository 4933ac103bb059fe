#pragma once

#include "Vector3.h"

// The six clip planes of the current view, taken from the OpenGL projection
// and modelview matrices, and visibility queries against them. Each plane is
// (a, b, c, d) with a unit normal (a, b, c) pointing into the view volume, so
// a·x + b·y + c·z + d is a point's distance inside that plane.
class Frustum {
public:
    enum Plane { RIGHT = 0, LEFT = 1, BOTTOM = 2, TOP = 3, FAR = 4, NEAR = 5 };
    enum BoxResult { BOX_OUTSIDE = 0, BOX_INTERSECTS = 1, BOX_INSIDE = 2 };

    // All seventy-two floats 0 (every query answers as for a degenerate view).
    Frustum();

    // Reads GL_PROJECTION_MATRIX and GL_MODELVIEW_MATRIX and extracts the
    // planes from them. Needs a current GL context.
    void Extract();
    // The same from matrices given in OpenGL (column-major) order.
    void ExtractFrom(const float* projectionMatrix, const float* modelviewMatrix);

    // False as soon as the point is on or behind a plane (distance <= 0).
    bool PointVisible(float x, float y, float z) const;
    // False as soon as the sphere lies wholly behind a plane (distance <= -radius).
    bool SphereVisible(float x, float y, float z, float radius) const;
    // False when all eight corners of the cube (centre ± halfSize) are on or
    // behind one plane.
    bool CubeVisible(float x, float y, float z, float halfSize) const;
    // BOX_OUTSIDE when every corner of the box is behind one plane, BOX_INSIDE
    // when every corner is inside every plane, else BOX_INTERSECTS. Unlike
    // PointVisible, a corner exactly on a plane counts as inside it.
    int BoxVisibility(float x1, float y1, float z1, float x2, float y2, float z2) const;
    // Whether the shadow of the box, thrown away from a point light at
    // `light`, may reach into the view: false only when one plane has every
    // corner behind it and no corner moving towards it as it is pushed away
    // from the light (so the box and everything behind it from the light
    // lie behind that plane).
    bool ShadowMayReach(float x1, float y1, float z1, float x2, float y2, float z2, const Vector3& light) const;

    // Plane i as (a, b, c, d); i in 0..5.
    const float* GetPlane(int i) const { return planes[i]; }
    const float* GetProjection() const { return projection; }
    const float* GetModelview() const { return modelview; }
    const float* GetClip() const { return clip; }

private:
    float Distance(int plane, float x, float y, float z) const;
    void SetPlane(int plane, float a, float b, float c, float d);

    float planes[6][4];
    float projection[16];
    float modelview[16];
    float clip[16];
};
