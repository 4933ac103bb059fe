#pragma once

#include "../EffectFixtures.h"
#include "GlWindow.h"
#include "effects/EffectRenderer.h"
#include "render/image/PngWriter.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// For the effect drawing tests: a SIZE x SIZE window, and for each test a 45
// degree perspective, an identity modelview (the camera at the origin looking
// along -z), depth testing on and a frame cleared to BACKGROUND.
const int SIZE = 128;
const int CENTRE = SIZE / 2;
const float BACKGROUND[3] = {0.2f, 0.2f, 0.2f};

class EffectWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GlWindow::Open(SIZE, SIZE); }
    void SetUp() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(BACKGROUND[0], BACKGROUND[1], BACKGROUND[2], 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
};

// Pixels per world unit at `distance` in front of the camera.
inline double PixelsPerUnit(double distance)
{
    return (SIZE / 2.0) / (distance * std::tan(22.5 * 3.14159265358979 / 180.0));
}

// A layer of one still particle of `size` at `at`, in `colour`, living long.
inline LayerSettings StillParticle(const Vector3& at, float size, EffectColor colour,
                                   EffectDrawMode mode = DRAW_BILLBOARDS, EffectBlend blend = BLEND_ALPHA)
{
    LayerSettings layer = OneParticle(at, Vector3());
    layer.size = size;
    layer.color = colour;
    layer.drawMode = mode;
    layer.blend = blend;
    return layer;
}

// The effect after its first step (its particles born, drawn where they
// were born).
inline Effect BornEffect(const LayerSettings& layer)
{
    Effect effect = MakeEffect(layer);
    effect.Update(effect.StepSeconds());
    return effect;
}

// Writes a PNG of `columns` x `rows` cells of `cellSize` texels, cell i (rows
// from the top) filled with colours[i] (RGBA bytes), under the test's temp
// folder; returns its path.
inline std::string WriteCells(const std::string& name, int columns, int rows, int cellSize,
                              const std::vector<GlWindow::Rgba>& colours)
{
    int width = columns * cellSize, height = rows * cellSize;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const GlWindow::Rgba& c = colours[static_cast<size_t>((y / cellSize) * columns + x / cellSize)];
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::string path = ::testing::TempDir() + "effect_" + name + ".png";
    std::string message;
    EXPECT_TRUE(WritePng(path, width, height, 4, pixels.data(), message)) << message;
    return path;
}

// The pixel at (x, y), counted from the top left, within 2 of (r, g, b) in
// 0..255.
inline void ExpectPixel(int x, int y, int r, int g, int b)
{
    GlWindow::Rgba p = GlWindow::ReadPixel(x, y);
    EXPECT_NEAR(p.r, r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p.g, g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p.b, b, 2) << "at " << x << "," << y;
}

inline int Channel(float value)
{
    return static_cast<int>(std::lround(std::min(1.0f, value) * 255.0f));
}

// The box around the pixels that differ from the background.
struct Extent {
    int count = 0, minX = SIZE, minY = SIZE, maxX = -1, maxY = -1;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

// Only columns fromX to toX - 1 count.
inline Extent DrawnExtent(int fromX = 0, int toX = SIZE)
{
    Extent e;
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    int background = Channel(BACKGROUND[0]);
    for (int y = 0; y < SIZE; ++y)
        for (int x = fromX; x < toX; ++x) {
            const GlWindow::Rgba& p = pixels[static_cast<size_t>(y * SIZE + x)];
            if (std::abs(p.r - background) > 8 || std::abs(p.g - background) > 8 || std::abs(p.b - background) > 8) {
                ++e.count;
                e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
                e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
            }
        }
    return e;
}
