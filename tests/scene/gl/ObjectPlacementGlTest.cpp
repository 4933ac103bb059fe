// The matrix a placement puts on the modelview places the model where its
// world box says it is.
#include "scene/Matrix4.h"
#include "scene/ObjectPlacement.h"

#include "GlWindow.h"

#include <GL/glew.h>
#include <algorithm>
#include <gtest/gtest.h>

// Nonuniform scale, a 30 degree turn and an offset, so the corners' axis-aligned box differs from
// a simple scaled box.
TEST(ObjectPlacementGl, TheBoxCornersItPlacesSpanTheWorldBox)
{
    GlWindow::Open();
    const Vector3 boxMin(-1, 0, 2), boxMax(3, 1, 4);
    ObjectPlacement placement;
    placement.SetModelBox(boxMin, boxMax);
    placement.SetScale({2, 3, 0.5f});
    placement.SetRotationAngle(30);
    placement.SetPosition({5, -2, 7});

    glMatrixMode(GL_MODELVIEW);
    // The placement's matrix is built on a pushed identity and popped afterwards, leaving the
    // caller's modelview untouched.
    glPushMatrix();
    glLoadIdentity();
    placement.Apply();
    Matrix4 modelview;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    glPopMatrix();
    // Stops before the matrix is used if Apply raised a GL error.
    ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    // The corners as OpenGL places them span exactly the world box.
    Vector3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner choose max or min for x, y and z, covering all eight corners
        // once.
        Vector4 p = modelview * Vector4(corner & 1 ? boxMax.x : boxMin.x, corner & 2 ? boxMax.y : boxMin.y,
                                        corner & 4 ? boxMax.z : boxMin.z, 1);
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const Vector3 got[2] = {low, high};
    // The placement's own world box must be the tight box of the transformed corners, to within
    // 1e-4 each way.
    const Vector3 want[2] = {placement.worldBoundsMin, placement.worldBoundsMax};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << i;
        EXPECT_NEAR(got[i].z, want[i].z, 1e-4f) << i;
    }
}
