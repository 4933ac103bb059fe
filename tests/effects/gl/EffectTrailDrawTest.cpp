// Trails and ribbons on screen, read back by pixels: a trail's strip, its
// width and its colour fading along its length to the head at the particle,
// ribbons of a moving effect and of a beam, and one draw call a layer.
#include "EffectWindowTest.h"

namespace {

using EffectTrailDrawTest = EffectWindowTest;

// The world x at the centre of pixel column `x`, at `distance` in front of
// the camera.
double WorldX(int x, double distance)
{
    return (x + 0.5 - CENTRE) / PixelsPerUnit(distance);
}

int PixelX(double worldX, double distance)
{
    return static_cast<int>(std::floor(CENTRE + worldX * PixelsPerUnit(distance)));
}

void ExpectPixelNear(int x, int y, int r, int g, int b, int tolerance)
{
    GlWindow::Rgba p = GlWindow::ReadPixel(x, y);
    EXPECT_NEAR(p.r, r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tolerance) << "at " << x << "," << y;
}

TEST_F(EffectTrailDrawTest, ATrailIsAStripOfItsWidthFadingFromTheHeadAtTheParticle)
{
    // From x = -3 at 6 units a second, a point every step: after 30 steps
    // the particle is at 0 and drawn at the step before (x = -0.1); the
    // trail runs back to -3, red at the head and fading out to the tail.
    LayerSettings layer = OneParticle(Vector3(-3, 0, -10), Vector3(6, 0, 0));
    layer.size = 1.0f;
    layer.color = EffectColor{1, 0, 0, 1};
    layer.drawMode = DRAW_TRAILS;
    layer.trailPoints = 40;
    layer.trailInterval = 0.0f;
    layer.trailColor.AddAlphaKey(0, 1);
    layer.trailColor.AddAlphaKey(1, 0);
    Effect effect = MakeEffect(layer);
    effect.Update(30 * effect.StepSeconds());
    ASSERT_EQ(effect.BlendFactor(), 0.0f);
    EffectRenderer renderer(effect);
    renderer.Draw();
    EXPECT_EQ(renderer.DrawCallCount(), 1);

    const double head = -0.1, tail = -3.0, unit = PixelsPerUnit(10.0);
    Extent e = DrawnExtent();
    EXPECT_NEAR(e.Height(), unit, 2.0);
    EXPECT_NEAR(e.maxX, PixelX(head, 10.0), 1.0) << "the head at the particle";
    // The last few pixels of the tail are too faint to tell from the
    // background.
    EXPECT_NEAR(e.minX, PixelX(tail, 10.0), 4.0);
    for (double along : {0.1, 0.5, 0.8}) {
        SCOPED_TRACE(along);
        int x = PixelX(head + (tail - head) * along, 10.0);
        double alpha = 1.0 - (head - WorldX(x, 10.0)) / (head - tail);
        ExpectPixelNear(x, CENTRE, Channel(static_cast<float>(alpha + (1 - alpha) * BACKGROUND[0])),
                        Channel(static_cast<float>((1 - alpha) * BACKGROUND[1])),
                        Channel(static_cast<float>((1 - alpha) * BACKGROUND[2])), 4);
    }
    // Nothing ahead of the head.
    ExpectPixel(PixelX(head, 10.0) + 3, CENTRE, Channel(BACKGROUND[0]), Channel(BACKGROUND[1]),
                Channel(BACKGROUND[2]));
}

TEST_F(EffectTrailDrawTest, TrailWidthFollowsItsCurveAndHeadsAreASecondDrawCall)
{
    // Still particles standing apart: nothing to trail. Rising ones: a
    // trail each, narrowing to nothing at the tail, and with heads a quad of
    // the particle's size at each head.
    LayerSettings layer = OneParticle(Vector3(0, -2, -10), Vector3(0, 6, 0));
    layer.size = 2.0f;
    layer.color = EffectColor{1, 1, 1, 1};
    layer.drawMode = DRAW_TRAILS;
    layer.trailInterval = 0.0f;
    layer.trailPoints = 32;
    layer.trailWidth = Curve({{0, 0.5f}, {1, 0}});
    for (bool heads : {false, true}) {
        SCOPED_TRACE(heads);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        layer.trailHeads = heads;
        Effect effect = MakeEffect(layer);
        effect.Update(30 * effect.StepSeconds());
        EffectRenderer renderer(effect);
        renderer.Draw();
        EXPECT_EQ(renderer.DrawCallCount(), heads ? 2 : 1);
        // Head at y = 0.9 (-2 + 29 steps of 0.1), tail at -2.
        const double unit = PixelsPerUnit(10.0);
        Extent e = DrawnExtent();
        EXPECT_NEAR(e.Width(), (heads ? 2.0 : 1.0) * unit, 2.0);
        EXPECT_NEAR(e.minY, CENTRE - (0.9 + (heads ? 1.0 : 0.0)) * unit, 2.0);
        // Halfway down, half the width of the head: a quarter of the size.
        int y = static_cast<int>(CENTRE + 0.55 * unit);
        int across = 0;
        for (int x = 0; x < SIZE; ++x)
            across += GlWindow::ReadPixel(x, y).r > 128;
        EXPECT_NEAR(across, 0.5 * unit, 2.0);
    }
}

// A ribbon coloured red at its head and blue at its tail.
LayerSettings RedToBlueRibbon()
{
    LayerSettings layer;
    layer.size = 1.0f;
    layer.speed = 0.0f;
    layer.life = 10.0f;
    layer.color = EffectColor{1, 1, 1, 1};
    layer.drawMode = DRAW_RIBBON;
    layer.trailColor.AddColorKey(0, 1, 0, 0);
    layer.trailColor.AddColorKey(1, 0, 0, 1);
    return layer;
}

// A band along y = 0 from `left` to `right` (within `tolerance` pixels), red
// at its right end, blue at its left, a mix halfway.
void ExpectRedRightBlueLeft(double left, double right, double tolerance)
{
    const double unit = PixelsPerUnit(10.0);
    Extent e = DrawnExtent();
    EXPECT_NEAR(e.minX, PixelX(left, 10.0), tolerance);
    EXPECT_NEAR(e.maxX, PixelX(right, 10.0), tolerance);
    EXPECT_LT(e.Height(), 2.0 * unit);
    GlWindow::Rgba l = GlWindow::ReadPixel(PixelX(left + 0.3, 10.0), CENTRE);
    GlWindow::Rgba r = GlWindow::ReadPixel(PixelX(right - 0.3, 10.0), CENTRE);
    GlWindow::Rgba m = GlWindow::ReadPixel(PixelX((left + right) / 2, 10.0), CENTRE);
    EXPECT_GT(l.b, 200);
    EXPECT_LT(l.r, 50);
    EXPECT_GT(r.r, 200);
    EXPECT_LT(r.b, 50);
    EXPECT_NEAR(m.r, 128, 30);
    EXPECT_NEAR(m.b, 128, 30);
}

TEST_F(EffectTrailDrawTest, ARibbonFollowsAMovingEffectFromItsOldestToItsNewestParticle)
{
    // A sword swing: still particles left behind by an effect moving from
    // x = -3 to 3 in a second.
    LayerSettings layer = RedToBlueRibbon();
    layer.capacity = 100;
    layer.rate = 30.0f;
    Effect effect = MakeEffect(layer);
    for (int frame = 1; frame <= 60; ++frame) {
        effect.SetPosition(Vector3(-3.0f + 6.0f * frame / 60.0f, 0, -10));
        effect.Update(1.0f / 60.0f);
    }
    ASSERT_EQ(effect.ParticleCount(), 30);
    EffectRenderer renderer(effect);
    renderer.Draw();
    EXPECT_EQ(renderer.DrawCallCount(), 1);
    // Births every other step, the first in step 2 at -2.8, the last at 3.
    ExpectRedRightBlueLeft(-2.8, 3.0, 2.0);
}

TEST_F(EffectTrailDrawTest, ABeamJoinsItsParticlesAlongItsLineThroughTheTurbulence)
{
    LayerSettings layer = RedToBlueRibbon();
    layer.capacity = 80;
    layer.rate = 0.0f;
    layer.bursts.push_back(EffectBurst{0.0f, 80, 1, 0.0f});
    layer.shape.kind = SHAPE_LINE;
    layer.shape.center = Vector3(-4, 0, -10);
    layer.shape.lineEnd = Vector3(8, 0, 0);
    layer.size = 0.5f;
    layer.forces.push_back(EffectForce::Turbulence(3.0f, 1.0f));
    layer.ribbonOrder = RIBBON_ALONG_LINE;
    Effect effect = MakeEffect(layer);
    effect.Update(0.3f);
    EffectRenderer renderer(effect);
    renderer.Draw();
    EXPECT_EQ(renderer.DrawCallCount(), 1);
    // The ends of the line, give or take the gaps of random births and the
    // turbulence.
    ExpectRedRightBlueLeft(-4.0, 4.0, 5.0);
}

} // namespace
