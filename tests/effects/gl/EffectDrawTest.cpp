// What one effect's renderer puts on screen, read back by pixels: each blend,
// point sprites, flipbook frames, stretched quads, the turn of a quad, the
// back-to-front order and a texture that cannot be loaded.
#include "CaptureOutput.h"
#include "EffectWindowTest.h"

namespace {

using EffectDrawTest = EffectWindowTest;

// RED marks the top-left cell of a 2 x 2 texture and BLUE the other three, so where the red pixel
// lands on screen shows which way the picture is turned.
const GlWindow::Rgba RED{255, 0, 0, 255}, BLUE{0, 0, 255, 255};

TEST_F(EffectDrawTest, EachBlendMeetsTheBackgroundByItsFormula)
{
    // One texel, modulated by the particle colour: src = texel x colour.
    const float texel[4] = {0.4f, 0.2f, 0.8f, 0.5f}, colour[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    // The single texel holds the bytes for 0.4, 0.2, 0.8 and 0.5 times 255, rounded; 127.5 rounds
    // up to 128.
    std::string texture = WriteCells("blend", 1, 1, 4, {{102, 51, 204, 128}});
    struct Case {
        EffectBlend blend;
        // result = src.rgb x srcFactor + background x destinationFactor
        float srcFactor, destinationFactor;
    } cases[] = {
        {BLEND_ADDITIVE, texel[3], 1.0f},
        {BLEND_ALPHA, texel[3], 1.0f - texel[3]},
        {BLEND_PREMULTIPLIED, 1.0f, 1.0f - texel[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LayerSettings layer = StillParticle(Vector3(0, 0, -10), 4.0f,
                                            EffectColor{colour[0], colour[1], colour[2], colour[3]},
                                            DRAW_BILLBOARDS, c.blend);
        layer.texture = texture;
        Effect effect = BornEffect(layer);
        EffectRenderer renderer(effect);
        // A texture that fails to load draws untextured, so without this check the expected values
        // below, which multiply by the texel, would not apply.
        ASSERT_NE(renderer.Texture(0), 0u);
        renderer.Draw();
        int expected[3];
        for (int i = 0; i < 3; ++i) {
            // The texel is stored in 8 bits, so each channel is rounded first. Green: round(0.2 x
            // 255) = 51, and 51 / 255 = 0.2; times the colour's 0.5 this gives 0.1, which the
            // case's factors then blend with the background.
            float src = std::round(texel[i] * 255.0f) / 255.0f * colour[i];
            expected[i] = Channel(src * c.srcFactor + BACKGROUND[i] * c.destinationFactor);
        }
        ExpectPixel(CENTRE, CENTRE, expected[0], expected[1], expected[2]);
    }
}

TEST_F(EffectDrawTest, PointSpritesShowTheWholeTextureUprightAtTheirSize)
{
    // Top-left cell red, the rest blue.
    LayerSettings layer = StillParticle(Vector3(0, 0, -10), 2.0f, EffectColor{1, 1, 1, 1}, DRAW_POINT_SPRITES);
    layer.texture = WriteCells("corner", 2, 2, 8, {RED, BLUE, BLUE, BLUE});
    Effect effect = BornEffect(layer);
    EffectRenderer renderer(effect);
    renderer.Draw();
    Extent e = DrawnExtent();
    // The sprite is 2 units wide at a depth of 10, so its side in pixels is twice the scale at
    // that depth; two pixels of slack allow for rasterising.
    double expected = 2.0 * PixelsPerUnit(10.0);
    EXPECT_NEAR(e.Width(), expected, 2.0);
    EXPECT_NEAR(e.Height(), expected, 2.0);
    // A quarter of the side away from the centre falls in the middle of a corner cell, clear of
    // the edges between cells.
    int quarter = static_cast<int>(expected / 4);
    ExpectPixel(CENTRE - quarter, CENTRE - quarter, 255, 0, 0);
    ExpectPixel(CENTRE + quarter, CENTRE + quarter, 0, 0, 255);
}

TEST_F(EffectDrawTest, QuadsTurnCounterClockwiseByTheirRotation)
{
    // The quad is 4 units wide, so one unit from its centre is the middle of a corner cell.
    const int quarter = static_cast<int>(PixelsPerUnit(10.0));
    struct Case {
        float rotation;
        // Where the picture's red top-left corner lands: -1 or +1 in x and y
        // (y down the screen).
        int x, y;
    } cases[] = {{0.0f, -1, -1}, {90.0f, -1, 1}, {-90.0f, 1, -1}, {180.0f, 1, 1}};
    std::string texture = WriteCells("turn", 2, 2, 8, {RED, BLUE, BLUE, BLUE});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LayerSettings layer = StillParticle(Vector3(0, 0, -10), 4.0f, EffectColor{1, 1, 1, 1});
        layer.texture = texture;
        layer.rotation = c.rotation;
        Effect effect = BornEffect(layer);
        EffectRenderer renderer(effect);
        renderer.Draw();
        ExpectPixel(CENTRE + c.x * quarter, CENTRE + c.y * quarter, 255, 0, 0);
        // The corner opposite the red one must be blue, which rules out a mirrored picture as well
        // as a wrong turn.
        ExpectPixel(CENTRE - c.x * quarter, CENTRE - c.y * quarter, 0, 0, 255);
    }
}

TEST_F(EffectDrawTest, TheFlipbookShowsTheFrameOfTheParticlesAge)
{
    // Four columns and two rows of cells, each its own colour.
    std::vector<GlWindow::Rgba> cells = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255},
                                         {255, 255, 255, 255}, {128, 64, 0, 255}};
    std::string atlas = WriteCells("atlas", 4, 2, 8, cells);
    // A life of 0.8 s through eight frames: a tenth of a second each.
    struct Case {
        float age;
        int frame;
    } cases[] = {{0.05f, 0}, {0.35f, 3}, {0.45f, 4}, {0.75f, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LayerSettings layer = StillParticle(Vector3(0, 0, -10), 4.0f, EffectColor{1, 1, 1, 1});
        layer.life = 0.8f;
        layer.texture = atlas;
        layer.flipbookColumns = 4;
        layer.flipbookRows = 2;
        Effect effect = MakeEffect(layer);
        effect.Update(c.age);
        ASSERT_EQ(effect.Layer(0).Pool().Count(), 1);
        // The frame is checked in the pool before drawing, so a wrong frame is told apart from a
        // wrong atlas cell on screen.
        ASSERT_EQ(effect.Layer(0).Pool().Data(ATTRIBUTE_FRAME)[0], c.frame);
        EffectRenderer renderer(effect);
        renderer.Draw();
        // The frame number indexes the same list the atlas was written from.
        const GlWindow::Rgba& cell = cells[static_cast<size_t>(c.frame)];
        ExpectPixel(CENTRE, CENTRE, cell.r, cell.g, cell.b);
    }
}

TEST_F(EffectDrawTest, StretchedQuadsAreLongerAlongTheVelocity)
{
    struct Case {
        Vector3 velocity;
        bool wide;
    } cases[] = {{Vector3(20, 0, 0), true}, {Vector3(0, -20, 0), false}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LayerSettings layer = OneParticle(Vector3(0, 0, -10), c.velocity);
        layer.size = 1.0f;
        layer.color = EffectColor{1, 1, 1, 1};
        layer.drawMode = DRAW_STRETCHED;
        layer.stretch = 0.1f; // 1 + 0.1 x 20: three units long
        Effect effect = BornEffect(layer);
        EffectRenderer renderer(effect);
        renderer.Draw();
        Extent e = DrawnExtent();
        double unit = PixelsPerUnit(10.0);
        // Horizontal velocity stretches the width and vertical velocity stretches the height; the
        // other side keeps the particle's size of one unit.
        double along = c.wide ? e.Width() : e.Height(), across = c.wide ? e.Height() : e.Width();
        EXPECT_NEAR(along, 3.0 * unit, 3.0) << "velocity " << c.velocity.x << "," << c.velocity.y;
        EXPECT_NEAR(across, 1.0 * unit, 2.0) << "velocity " << c.velocity.x << "," << c.velocity.y;
    }
}

TEST_F(EffectDrawTest, FixedAxisQuadsLieAcrossTheirAxis)
{
    // A ring facing up, seen from above it: a square; seen edge on: nothing.
    LayerSettings layer = StillParticle(Vector3(0, 0, -10), 2.0f, EffectColor{1, 1, 1, 1}, DRAW_FIXED_AXIS);
    layer.fixedAxis = Vector3(0, 1, 0);
    Effect effect = BornEffect(layer);
    EffectRenderer renderer(effect);
    renderer.Draw();
    // The default view looks along -z, which sees a quad lying across the y axis edge on, so no
    // pixel is lit.
    EXPECT_EQ(DrawnExtent().count, 0) << "edge on";

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The eye now sits 10 units above the particle, looking down with -z as up, so the same scale
    // as at depth 10 applies.
    gluLookAt(0, 10, -10, 0, 0, -10, 0, 0, -1);
    renderer.Draw();
    Extent e = DrawnExtent();
    EXPECT_NEAR(e.Width(), 2.0 * PixelsPerUnit(10.0), 2.0);
    EXPECT_NEAR(e.Height(), 2.0 * PixelsPerUnit(10.0), 2.0);
}

TEST_F(EffectDrawTest, AlphaLayersDrawTheFarthestParticleFirst)
{
    // Two particles flying at the camera: the first, born a second earlier,
    // is nearer and red by now; the second is farther and still greenish.
    LayerSettings layer = OneParticle(Vector3(0, 0, -20), Vector3(0, 0, 10));
    layer.capacity = 2;
    layer.bursts.push_back(EffectBurst{0.8f, 1, 1, 0.0f});
    // With a life of 10 s, the colour key at 0.05 of life comes at half a second of age, so the
    // older particle is fully red while the younger one is still mostly green.
    layer.life = 10.0f;
    layer.size = 2.0f;
    layer.colorOverLife.AddColorKey(0.0f, 0, 1, 0);
    layer.colorOverLife.AddColorKey(0.05f, 1, 0, 0);
    layer.blend = BLEND_ALPHA;
    Effect effect = MakeEffect(layer);
    effect.Update(1.0f);
    ASSERT_EQ(effect.Layer(0).Pool().Count(), 2);
    ASSERT_GT(ParticlePosition(effect, 0).z, ParticlePosition(effect, 1).z) << "the first is nearer";
    EffectRenderer renderer(effect);
    renderer.Draw();
    // The red centre shows that the nearer particle was drawn last. Drawn in pool order, the
    // farther, greenish particle would have covered it.
    ExpectPixel(CENTRE, CENTRE, 255, 0, 0);
}

TEST_F(EffectDrawTest, AMissingTextureDrawsUntexturedAfterOneLine)
{
    LayerSettings layer = StillParticle(Vector3(0, 0, -10), 2.0f, EffectColor{0.0f, 1.0f, 0.5f, 1.0f});
    layer.texture = "Data/no/such/picture.png";
    Effect effect = BornEffect(layer);
    // Only stderr is captured, and only while the renderer is built, because the texture is loaded
    // in its constructor.
    CaptureOutput errors(CaptureOutput::STDERR);
    EffectRenderer renderer(effect);
    std::string text = errors.Finish();
    EXPECT_EQ(text, "Effect layer 0: cannot load the texture \"Data/no/such/picture.png\"; drawing it untextured\n");
    EXPECT_EQ(renderer.Texture(0), 0u);
    renderer.Draw();
    // Here 0.5 x 255 rounds to 128, so the pixel is the particle's colour alone, with no texel
    // multiplied in.
    ExpectPixel(CENTRE, CENTRE, 0, 255, 128);
}

} // namespace
