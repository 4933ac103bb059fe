// The camera applied in a real GL context: gluLookAt from the default
// viewpoint under the window's gluPerspective, then the frustum extraction.
#include "scene/Camera.h"
#include "scene/Frustum.h"

#include "../ExpectMatrix.h"
#include "GlWindow.h"

#include <GL/glew.h>
#include <algorithm>
#include <GL/glu.h>
#include <gtest/gtest.h>

namespace {

// The eye and target these tests take as the default Camera's viewpoint; every plane distance and
// visibility case below is derived from these two points, so they must match what a default Camera
// applies.
const Vector3 EYE(150, 110, 150);
const Vector3 TARGET(1, 5, 1);

// SetUp loads the projection first and an identity modelview second, then calls camera.Apply, so
// gluLookAt lands on the identity and the frustum is extracted from exactly these two GL matrices.
class FrustumGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlWindow::Open();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A 45 degree vertical field, aspect 4:3, near 1 and far 1500: the near and far distances
        // checked in PlanesSitWhereThePerspectivePutsThem.
        gluPerspective(45.0, 4.0 / 3.0, 1.0, 1500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        camera.Apply();
    }

    // Plane equation (a, b, c, d) evaluated at (x, y, z, 1); the tests treat a positive value as
    // the inside of the plane, as TARGET gives for NEAR and FAR.
    float Distance(int plane, const Vector3& p) const
    {
        const float* q = camera.GetFrustum().GetPlane(plane);
        return q[0] * p.x + q[1] * p.y + q[2] * p.z + q[3];
    }

    Camera camera;
};

TEST_F(FrustumGl, ExtractionReadsTheGlMatrices)
{
    Matrix4 projection, modelview;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    const Frustum& f = camera.GetFrustum();
    // Tolerance 0: the frustum must hold the very floats GL returns, while the clip product may
    // round differently and gets 1e-4.
    EXPECT_TRUE(MatricesNear(projection.m, f.GetProjection(), 0.0f));
    EXPECT_TRUE(MatricesNear(modelview.m, f.GetModelview(), 0.0f));
    EXPECT_TRUE(MatricesNear((projection * modelview).m, f.GetClip(), 1e-4f));
    // gluLookAt maps the eye to the origin.
    Vector4 eye = modelview * Vector4(EYE.x, EYE.y, EYE.z, 1);
    EXPECT_NEAR(0.0f, Length(Vector3(eye.x, eye.y, eye.z)), 1e-3f);
}

TEST_F(FrustumGl, PlanesSitWhereThePerspectivePutsThem)
{
    // Unit view direction; the target lies about 235 units ahead of the eye.
    Vector3 forward = Normalize(TARGET - EYE);
    // The four side planes meet in the eye; near and far lie 1 and 1500 ahead.
    for (int plane : {Frustum::RIGHT, Frustum::LEFT, Frustum::BOTTOM, Frustum::TOP})
        EXPECT_NEAR(0.0f, Distance(plane, EYE), 1e-2f) << plane;
    EXPECT_NEAR(0.0f, Distance(Frustum::NEAR, EYE + forward * 1.0f), 1e-3f);
    // A wider tolerance than the near plane's, since floats lose precision at 1500 units.
    EXPECT_NEAR(0.0f, Distance(Frustum::FAR, EYE + forward * 1500.0f), 0.5f);
    EXPECT_GT(Distance(Frustum::NEAR, TARGET), 0.0f);
    EXPECT_GT(Distance(Frustum::FAR, TARGET), 0.0f);
}

TEST_F(FrustumGl, BoxVisibilityAndPoints)
{
    const Frustum& f = camera.GetFrustum();
    // A point 20 units behind the eye; a box of half-size 5 around it lies wholly behind the near
    // plane.
    Vector3 behind = EYE + Normalize(EYE - TARGET) * 20.0f;
    // Forward crossed with +y gives the camera's right, so TARGET minus side is to the left; at
    // the target's depth the view is only about 130 units wide to each side, so farLeft, 1000
    // units away, lies well outside.
    Vector3 side = Normalize(Cross(TARGET - EYE, Vector3(0, 1, 0)));
    Vector3 farLeft = TARGET - side * 1000.0f;

    EXPECT_EQ(Frustum::BOX_OUTSIDE,
              f.BoxVisibility(behind.x - 5, behind.y - 5, behind.z - 5, behind.x + 5, behind.y + 5, behind.z + 5));
    // From the target out past the left plane.
    EXPECT_EQ(Frustum::BOX_INTERSECTS, f.BoxVisibility(std::min(TARGET.x, farLeft.x), TARGET.y - 1,
                                                       std::min(TARGET.z, farLeft.z), std::max(TARGET.x, farLeft.x),
                                                       TARGET.y + 1, std::max(TARGET.z, farLeft.z)));
    // A 4-unit box around the target fits well inside the view.
    EXPECT_EQ(Frustum::BOX_INSIDE,
              f.BoxVisibility(TARGET.x - 2, TARGET.y - 2, TARGET.z - 2, TARGET.x + 2, TARGET.y + 2, TARGET.z + 2));

    EXPECT_TRUE(f.PointVisible(TARGET.x, TARGET.y, TARGET.z));
    // The eye lies one unit behind the near plane, so it is not visible.
    EXPECT_FALSE(f.PointVisible(EYE.x, EYE.y, EYE.z));
    EXPECT_FALSE(f.PointVisible(behind.x, behind.y, behind.z));
    EXPECT_FALSE(f.PointVisible(farLeft.x, farLeft.y, farLeft.z));
    // A sphere of radius 1000 centred at farLeft reaches back to the target and so touches the
    // view.
    EXPECT_TRUE(f.SphereVisible(farLeft.x, farLeft.y, farLeft.z, 1000.0f));
    EXPECT_FALSE(f.SphereVisible(behind.x, behind.y, behind.z, 5.0f));
    EXPECT_TRUE(f.CubeVisible(TARGET.x, TARGET.y, TARGET.z, 0.5f));
    EXPECT_FALSE(f.CubeVisible(behind.x, behind.y, behind.z, 5.0f));
}

TEST_F(FrustumGl, InverseViewMatrixUndoesTheLookAt)
{
    Matrix4 modelview, inverse;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    camera.InverseViewMatrix(inverse);
    // The default Matrix4 is taken as the identity here.
    EXPECT_TRUE(MatricesNear(Matrix4(), inverse * modelview, 1e-4f));
    // The inverse view carries the origin to the eye.
    EXPECT_NEAR(EYE.x, inverse.m[12], 1e-3f);
    EXPECT_NEAR(EYE.y, inverse.m[13], 1e-3f);
    EXPECT_NEAR(EYE.z, inverse.m[14], 1e-3f);
}

} // namespace
