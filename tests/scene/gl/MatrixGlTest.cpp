// The matrix builders against the matrices OpenGL itself builds, read back
// with glGetFloatv.
#include "scene/Matrix4.h"
#include "scene/Transform.h"

#include "../ExpectMatrix.h"
#include "GlWindow.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `build` on a fresh modelview (or projection) identity and returns what
// OpenGL made of it.
Matrix4 BuiltByGl(GLenum mode, const std::function<void()>& build)
{
    // Opens the window on each call, then builds on a pushed identity of the chosen stack and
    // reads it back before popping, so no test leaves a matrix behind.
    GlWindow::Open();
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
    build();
    Matrix4 result;
    // Any mode other than GL_PROJECTION reads the modelview matrix.
    glGetFloatv(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, result.m);
    glPopMatrix();
    // The current mode is left at GL_MODELVIEW whatever mode was passed.
    glMatrixMode(GL_MODELVIEW);
    // The build must raise no GL error, or the read-back would be meaningless.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    return result;
}

// An angle in degrees about an axis that need not be of unit length.
struct Rotation {
    float degrees;
    float x, y, z;
};

// The cases cover a zero angle, the coordinate axes, negative angles, angles past 180, a full
// turn, axes of any length including a tiny one, and a negative axis; the builders must scale the
// axis as glRotatef does.
const Rotation ROTATIONS[] = {
    {0, 1, 0, 0},   {90, 1, 0, 0},  {-30, 0, 1, 0},   {45, 0, 0, 1},      {200, 0, 0, 1},
    {37, 1, 2, 3},  {-123, -4, 0.5f, 2}, {360, 0, 1, 1}, {10, 0.001f, 0, 0}, {75, 0, 0, -9},
};

TEST(MatrixGl, RotationAboutAnAxisEqualsGlRotate)
{
    for (const Rotation& r : ROTATIONS) {
        Matrix4 expected = BuiltByGl(GL_MODELVIEW, [&] { glRotatef(r.degrees, r.x, r.y, r.z); });
        Matrix4 m;
        m.SetRotationAxis(r.degrees, Vector3(r.x, r.y, r.z));
        EXPECT_TRUE(MatricesNear(expected, m, 1e-5f)) << r.degrees << " about " << r.x << " " << r.y << " " << r.z;
        Vector3 axis(r.x, r.y, r.z);
        Transform::RotationAxis(m, r.degrees, axis);
        // The Transform helper is held to 2e-5, looser than the member builder's 1e-5.
        EXPECT_TRUE(MatricesNear(expected, m, 2e-5f)) << "helper " << r.degrees;
    }
}

TEST(MatrixGl, RotationsAboutTheCoordinateAxesEqualGlRotate)
{
    // Zero, negative, past 180 and fractional angles.
    const float angles[] = {0, 15, 90, -135, 270.5f};
    for (float degrees : angles) {
        Matrix4 m, helper;
        m.SetRotationX(degrees);
        Transform::RotationX(helper, degrees);
        Matrix4 gl = BuiltByGl(GL_MODELVIEW, [&] { glRotatef(degrees, 1, 0, 0); });
        // Member builders must match within 1e-6, the Transform helpers within 2e-5.
        EXPECT_TRUE(MatricesNear(gl, m, 1e-6f)) << "X " << degrees;
        EXPECT_TRUE(MatricesNear(gl, helper, 2e-5f)) << "X " << degrees;

        m.SetRotationY(degrees);
        Transform::RotationY(helper, degrees);
        gl = BuiltByGl(GL_MODELVIEW, [&] { glRotatef(degrees, 0, 1, 0); });
        EXPECT_TRUE(MatricesNear(gl, m, 1e-6f)) << "Y " << degrees;
        EXPECT_TRUE(MatricesNear(gl, helper, 2e-5f)) << "Y " << degrees;

        m.SetRotationZ(degrees);
        Transform::RotationZ(helper, degrees);
        gl = BuiltByGl(GL_MODELVIEW, [&] { glRotatef(degrees, 0, 0, 1); });
        EXPECT_TRUE(MatricesNear(gl, m, 1e-6f)) << "Z " << degrees;
        EXPECT_TRUE(MatricesNear(gl, helper, 2e-5f)) << "Z " << degrees;
    }
}

TEST(MatrixGl, EulerRotationIsZThenYThenXInGlOrder)
{
    const Vector3 angles[] = {Vector3(10, 20, 30), Vector3(-80, 45, 170), Vector3(0, 90, 0)};
    for (const Vector3& a : angles) {
        // glRotatef right-multiplies, so the GL result is Rz * Ry * Rx: a vertex is turned about x
        // first, then y, then z.
        Matrix4 gl = BuiltByGl(GL_MODELVIEW, [&] {
            glRotatef(a.z, 0, 0, 1);
            glRotatef(a.y, 0, 1, 0);
            glRotatef(a.x, 1, 0, 0);
        });
        Matrix4 m;
        m.SetRotationEuler(a.x, a.y, a.z);
        EXPECT_TRUE(MatricesNear(gl, m, 1e-5f)) << a.x << " " << a.y << " " << a.z;
    }
}

TEST(MatrixGl, ProjectionsEqualGlFrustumGlOrthoAndGluPerspective)
{
    struct Box {
        float l, r, b, t, n, f;
    } boxes[] = {{-1, 1, -1, 1, 1, 100}, {-2, 3, -0.5f, 4, 0.1f, 1500}, {10, 20, 5, 6, 2, 3}};
    for (const Box& k : boxes) {
        Matrix4 m;
        m.SetFrustum(k.l, k.r, k.b, k.t, k.n, k.f);
        Matrix4 gl = BuiltByGl(GL_PROJECTION, [&] { glFrustum(k.l, k.r, k.b, k.t, k.n, k.f); });
        EXPECT_TRUE(MatricesNear(gl, m, 1e-5f)) << "frustum " << k.l << " " << k.r;

        m.SetOrtho(k.l, k.r, k.b, k.t, k.n, k.f);
        gl = BuiltByGl(GL_PROJECTION, [&] { glOrtho(k.l, k.r, k.b, k.t, k.n, k.f); });
        EXPECT_TRUE(MatricesNear(gl, m, 1e-5f)) << "ortho " << k.l << " " << k.r;
    }
    // Ortho with near > far and negative depths as glOrtho allows them.
    Matrix4 m;
    // Top 0 and bottom 600 flip y as in window rows, and near 1 with far -1 reverses depth.
    m.SetOrtho(0, 800, 600, 0, 1, -1);
    Matrix4 gl = BuiltByGl(GL_PROJECTION, [] { glOrtho(0, 800, 600, 0, 1, -1); });
    EXPECT_TRUE(MatricesNear(gl, m, 1e-6f));

    struct Perspective {
        float fovy, aspect, n, f;
    } perspectives[] = {{45, 4.0f / 3.0f, 1, 1500}, {90, 1, 0.5f, 100}, {30, 0.5f, 10, 20}, {120, 2.5f, 0.01f, 1e4f}};
    for (const Perspective& p : perspectives) {
        m.SetPerspective(p.fovy, p.aspect, p.n, p.f);
        gl = BuiltByGl(GL_PROJECTION, [&] { gluPerspective(p.fovy, p.aspect, p.n, p.f); });
        // The builder's single-precision degree constant costs a few ulps.
        EXPECT_TRUE(MatricesNear(gl, m, 2e-4f * (1 + gl.m[0] + gl.m[5]))) << "perspective " << p.fovy;
    }
}

TEST(MatrixGl, ProductEqualsGlMultMatrix)
{
    Matrix4 a, b;
    // A rotation with a translation in column-major slots 12 and 14, and a perspective: the two do
    // not commute, so both orders and a square are checked.
    a.SetRotationAxis(33, Vector3(1, 1, 0));
    a.m[12] = 4;
    a.m[14] = -2;
    b.SetPerspective(60, 1.5f, 1, 50);
    const Matrix4* pairs[][2] = {{&a, &b}, {&b, &a}, {&a, &a}};
    for (auto& pair : pairs) {
        Matrix4 gl = BuiltByGl(GL_MODELVIEW, [&] {
            // Each glMultMatrixf right-multiplies, so the identity times A times B equals A * B.
            glMultMatrixf(pair[0]->m);
            glMultMatrixf(pair[1]->m);
        });
        EXPECT_TRUE(MatricesNear(gl, *pair[0] * *pair[1], 1e-5f));
        EXPECT_TRUE(MatricesNear(gl, Transform::Multiply(*pair[0], *pair[1]), 1e-5f));
    }
}

} // namespace
