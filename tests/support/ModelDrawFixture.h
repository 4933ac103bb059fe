#pragma once

#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <optional>

// For tests that load and draw model objects: a Size x Size window with the
// Utils (texture loading) and the Camera (culling) in the registry for the
// whole suite.
template <int Size>
class ModelDrawFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GlWindow::Open(Size, Size);
        managers.emplace({MANAGER_UTILS, MANAGER_CAMERA});
    }
    static void TearDownTestSuite() { managers.reset(); }
    inline static std::optional<TestManagers> managers;

    // How many pixels of the window (or of a part of it) pass `test`.
    static int Count(bool (*test)(const GlWindow::Rgba&), int x = 0, int y = 0, int width = Size,
                     int height = Size)
    {
        int count = 0;
        for (const GlWindow::Rgba& p : GlWindow::ReadPixels(x, y, width, height))
            count += test(p);
        return count;
    }

    // Anything but black.
    static bool Lit(const GlWindow::Rgba& p) { return p.r > 0 || p.g > 0 || p.b > 0; }

    // The camera at (0, 0, 10) looking down -z with a 45 degree view, applied,
    // and a black frame without lighting or blending.
    static void LookDownZ()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 1500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Managers::camera->Set(0, 0, 10, 0, 0, 0, 0, 1, 0);
        Managers::camera->Apply();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDepthFunc(GL_LEQUAL);
    }

    // A white light of no ambient or specular part at world (x, y, z), loaded
    // into GL_LIGHT0 through the camera's view; lighting stays as it was.
    static void PutLight(float x, float y, float z)
    {
        const float position[4] = {x, y, z, 1}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
        GLboolean lighting = glIsEnabled(GL_LIGHTING);
        Light light(position, white, none, none);
        light.Enable();
        if (!lighting)
            glDisable(GL_LIGHTING);
    }
};
