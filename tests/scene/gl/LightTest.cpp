// Lights read back from GL_LIGHT0, and their matrices against GLU's.
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"
#include "scene/LightManager.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

namespace {

// GL stores GL_LIGHT0's position in eye space when it is set, so the read-back equals the given
// position only because callers keep the modelview at the identity.
void ExpectLight0(const float* position, const float* diffuse, const float* ambient, const float* specular)
{
    GLfloat value[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, value); // eye space: the modelview is the identity here
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(value[i], position[i]) << "position " << i;
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, value);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(value[i], diffuse[i]) << "diffuse " << i;
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, value);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(value[i], ambient[i]) << "ambient " << i;
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, value);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(value[i], specular[i]) << "specular " << i;
}

} // namespace

TEST(LightTest, EachEnabledLightTakesOverLightZero)
{
    GlWindow::Open(64, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LightManager lights;
    // With no lights, the position for light 1 falls back to (0, 100, 0).
    EXPECT_EQ(lights.GetLightPosition(1), Vector3(0, 100, 0));
    lights.EnableLight(1); // nothing to enable
    EXPECT_EQ(lights.GetLight(1), nullptr);

    const float position[4] = {-5, 40, 7, 1}, diffuse[4] = {1, 0, 0, 1}, ambient[4] = {0, 0.5f, 0, 1},
                specular[4] = {0, 0, 1, 1};
    // The first light takes the default values, read back through its getters; the second gets
    // distinct colours so a reload of GL_LIGHT0 shows.
    auto* first = new Light();
    auto* second = new Light(position, diffuse, ambient, specular);
    lights.AddLight(first);
    lights.AddLight(second);
    // Lights are numbered from 1 in the order added; light 1 now reports the default Light
    // position (20, 190, 20).
    EXPECT_EQ(lights.GetLightPosition(1), Vector3(20, 190, 20));

    // The window starts with lighting on.
    glDisable(GL_LIGHTING);
    // Switched off first so the checks show EnableLight turning lighting and GL_LIGHT0 back on.
    glDisable(GL_LIGHT0);
    lights.EnableLight(1);
    ExpectLight0(first->GetPosition(), first->GetDiffuse(), first->GetAmbient(), first->GetSpecular());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // Enabling light 2 overwrites GL_LIGHT0: every light is loaded into the one GL light.
    lights.EnableLight(2);
    ExpectLight0(position, diffuse, ambient, specular);

    // Disabling any light switches lighting off, the later one included.
    lights.DisableLight(1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(second->IsEnabled());

    // Distinct entries so any write by GetLightView for the missing light 3 would show.
    Matrix4 untouched(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix4 out = untouched;
    lights.GetLightView(3, out);
    EXPECT_TRUE(out == untouched);
}

TEST(LightTest, MovingALightReloadsLightZeroAndTellsTheObjectManager)
{
    GlWindow::Open(64, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The game object manager has to exist for the light to report its change to it.
    TestManagers managers{MANAGER_GAME_OBJECT_3D_MANAGER};
    Light light;
    light.Enable();
    EXPECT_FALSE(Managers::gameObject3DManager->GetLightsChanged());
    // A w of 0 is read back unchanged, since the modelview is the identity.
    light.SetPosition(3, 4, -5, 0);
    EXPECT_TRUE(Managers::gameObject3DManager->GetLightsChanged());
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    const float expected[4] = {3, 4, -5, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(position[i], expected[i]) << i;
    // The light's view looks from its position at the origin with +y up.
    EXPECT_TRUE(light.GetView() == LookAtMatrix(3, 4, -5, 0, 0, 0, 0, 1, 0));
}

TEST(LightTest, MatricesEqualWhatGluBuilds)
{
    GlWindow::Open(64, 64);
    // The first case is the default Light position.
    const float positions[][3] = {{20, 190, 20}, {-100, 30, 7}, {0.5f, 300, -40}};
    for (const auto& p : positions) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << "," << p[2]);
        Light light;
        light.SetPosition(p[0], p[1], p[2], 1);
        GLfloat expected[16];
        glMatrixMode(GL_MODELVIEW);
        // Push and pop keep the caller's modelview; the expected projection is built on the
        // modelview stack only to read it back.
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 500.0);
        glGetFloatv(GL_MODELVIEW_MATRIX, expected);
        Matrix4 projection = light.GetProjection();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(projection.m[i], expected[i], 1e-5f) << "projection " << i;
        glLoadIdentity();
        gluLookAt(p[0], p[1], p[2], 0, 0, 0, 0, 1, 0);
        glGetFloatv(GL_MODELVIEW_MATRIX, expected);
        glPopMatrix();
        Matrix4 view = light.GetView();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(view.m[i], expected[i], 1e-4f) << "view " << i;
    }
}
