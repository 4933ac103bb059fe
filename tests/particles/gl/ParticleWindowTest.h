#pragma once

#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "render/ShaderManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// For the particle drawing tests: a Size x Size window with the built-in
// shaders for the suite, and for each test a fresh Utils (frame time 0 until
// it is updated, so nothing moves), a 45 degree perspective, an identity
// modelview and a black frame without lighting.
template <int Size>
class ParticleWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GlWindow::Open(Size, Size);
        CaptureOutput quiet;
        suiteManagers.emplace({MANAGER_SHADER_MANAGER});
        Managers::shaderManager->LoadBuiltinShaders();
    }
    static void TearDownTestSuite() { suiteManagers.reset(); }
    void SetUp() override
    {
        testManagers.emplace({MANAGER_UTILS});
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 1500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDepthFunc(GL_LEQUAL);
    }
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        testManagers.reset();
    }

    inline static std::optional<TestManagers> suiteManagers;
    std::optional<TestManagers> testManagers;
};

// A colour value 0..1 as the 0..255 the frame holds.
inline int Channel(float value)
{
    return static_cast<int>(std::lround(value * 255.0f));
}

// The pixel at (x, y), counted from the top left, within 2 of (r, g, b).
inline void ExpectPixel(int x, int y, int r, int g, int b)
{
    GlWindow::Rgba p = GlWindow::ReadPixel(x, y);
    EXPECT_NEAR(p.r, r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p.g, g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p.b, b, 2) << "at " << x << "," << y;
}

// The box around the pixels with some red in a size x size window, counted
// from the top left, and how many such pixels there are.
struct Extent {
    int count = 0, minX, minY, maxX = -1, maxY = -1;
    explicit Extent(int size) : minX(size), minY(size) {}
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

inline Extent LitExtent(int size)
{
    Extent e(size);
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (pixels[static_cast<size_t>(y * size + x)].r > 0) {
                ++e.count;
                e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
                e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
            }
    return e;
}
