// Point sprites drawn each at its own size by the sprite vertex program,
// against camera-facing quads of the same particles; the mean-size way
// taken when the program cannot be built; the program and its enable left as
// the caller had them.
#include "CaptureOutput.h"
#include "EffectWindowTest.h"

namespace {

using EffectSpriteSizeTest = EffectWindowTest;

const std::string MEAN_SIZE_LINE = "Effect point sprites: no vertex program for their sizes; drawing each layer's "
                                   "sprites at the mean size of its particles\n";

// Two white particles 15 units ahead flying right at 6 units a second, the
// second born a second after the first: after Update(TWO_APART) the older
// is right of the centre and the younger left of it.
const float TWO_APART = 1.05f;
LayerSettings TwoParticles(EffectDrawMode mode)
{
    LayerSettings layer = OneParticle(Vector3(-3, 0, -15), Vector3(6, 0, 0));
    layer.capacity = 2;
    layer.bursts.push_back(EffectBurst{1.0f, 1, 1, 0.0f});
    layer.color = EffectColor{1, 1, 1, 1};
    layer.drawMode = mode;
    return layer;
}

struct Widths {
    int older, younger;
};

// Random start sizes far apart: 2.4 for the older, 0.7 for the younger.
const std::uint64_t APART_SEED = 2;

// The covered widths of the two particles of `layer`, drawn by a renderer
// made with `source`.
Widths DrawnWidths(const LayerSettings& layer, std::uint64_t seed = 1)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Effect effect = MakeEffect(layer, seed);
    effect.Update(TWO_APART);
    EXPECT_EQ(effect.Layer(0).Pool().Count(), 2);
    EXPECT_GT(ParticlePosition(effect, 0).x, 1.0f);
    EXPECT_LT(ParticlePosition(effect, 1).x, -1.0f);
    EffectRenderer renderer(effect);
    renderer.Draw();
    Extent older = DrawnExtent(CENTRE, SIZE), younger = DrawnExtent(0, CENTRE);
    return Widths{older.count > 0 ? older.Width() : 0, younger.count > 0 ? younger.Width() : 0};
}

TEST_F(EffectSpriteSizeTest, EachSpriteCoversThePixelsOfAQuadOfItsSize)
{
    struct Case {
        const char* name;
        ValueRange size;
        Curve sizeOverLife;
        std::uint64_t seed;
    } cases[] = {
        {"random start size", ValueRange(0.5f, 3.0f), Curve(), APART_SEED},
        // Halfway through its life the older one is 1.25 across, the younger 2.
        {"size over life", ValueRange(2.0f), Curve({{0.0f, 1.0f}, {1.0f, 0.25f}}), 1},
        // The older one has shrunk to nothing: no quad, and no one-pixel dot.
        {"shrunk to nothing", ValueRange(2.0f), Curve({{0.0f, 1.0f}, {0.5f, 0.0f}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSettings sprites = TwoParticles(DRAW_POINT_SPRITES);
        sprites.size = c.size;
        sprites.sizeOverLife = c.sizeOverLife;
        sprites.life = c.sizeOverLife.IsEmpty() ? 1000.0f : 2.0f;
        LayerSettings quads = sprites;
        quads.drawMode = DRAW_BILLBOARDS;
        Widths expected = DrawnWidths(quads, c.seed);
        ASSERT_GT(std::abs(expected.older - expected.younger), 5) << "sizes too close to tell apart";
        Widths drawn = DrawnWidths(sprites, c.seed);
        EXPECT_NEAR(drawn.older, expected.older, 2);
        EXPECT_NEAR(drawn.younger, expected.younger, 2);
    }
    // The curve shrinks the older one: its quad is the narrower.
    LayerSettings shrinking = TwoParticles(DRAW_POINT_SPRITES);
    shrinking.size = 2.0f;
    shrinking.sizeOverLife = Curve({{0.0f, 1.0f}, {1.0f, 0.25f}});
    shrinking.life = 2.0f;
    Widths drawn = DrawnWidths(shrinking);
    EXPECT_NEAR(drawn.older, 1.25 * PixelsPerUnit(15.0), 2.0);
    EXPECT_NEAR(drawn.younger, 2.0 * PixelsPerUnit(15.0), 2.0);
}

TEST_F(EffectSpriteSizeTest, WithoutTheProgramSpritesShareTheMeanSizeAfterOneLine)
{
    LayerSettings layer = TwoParticles(DRAW_POINT_SPRITES);
    layer.size = ValueRange(0.5f, 3.0f);
    Effect effect = MakeEffect(layer, APART_SEED);
    effect.Update(TWO_APART);
    const float* sizes = effect.Layer(0).Pool().Data(ATTRIBUTE_SIZE);
    double mean = 0.5 * (sizes[0] + sizes[1]) * PixelsPerUnit(15.0);
    ASSERT_GT(std::fabs(sizes[0] - sizes[1]) * PixelsPerUnit(15.0), 5.0);
    struct Case {
        const char* name;
        const char* source;
    } cases[] = {{"no source", nullptr}, {"a source that does not compile", "void main() { nonsense }"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        CaptureOutput output;
        EffectRenderer renderer(effect, c.source);
        renderer.Draw();
        renderer.Draw();
        EXPECT_EQ(output.Finish(), MEAN_SIZE_LINE);
        EXPECT_FALSE(renderer.SpritesSizedEach());
        EXPECT_NEAR(DrawnExtent(CENTRE, SIZE).Width(), mean, 2.0);
        EXPECT_NEAR(DrawnExtent(0, CENTRE).Width(), mean, 2.0);
    }
    // The built-in program builds here, silently; quads need no program.
    CaptureOutput output;
    EffectRenderer sized(effect);
    Effect quadEffect = BornEffect(TwoParticles(DRAW_BILLBOARDS));
    EffectRenderer quads(quadEffect, nullptr);
    EXPECT_EQ(output.Finish(), "");
    EXPECT_TRUE(sized.SpritesSizedEach());
}

TEST_F(EffectSpriteSizeTest, NoProgramStaysBoundAndThePointSizeEnableIsKept)
{
    // A sprite layer between two quad layers: the quads after it must be
    // drawn without the sprite program.
    LayerSettings sprites = StillParticle(Vector3(0, 0, -10), 2.0f, EffectColor{1, 0, 0, 1}, DRAW_POINT_SPRITES);
    LayerSettings before = StillParticle(Vector3(-3, 0, -10), 2.0f, EffectColor{0, 0, 1, 1});
    LayerSettings after = StillParticle(Vector3(3, 0, -10), 2.0f, EffectColor{0, 1, 0, 1});
    EffectSettings settings;
    settings.layers = {before, sprites, after};
    Effect effect(settings);
    effect.Update(effect.StepSeconds());
    EffectRenderer renderer(effect);
    ASSERT_TRUE(renderer.SpritesSizedEach());
    int offset = static_cast<int>(3 * PixelsPerUnit(10));
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "point size enable on" : "point size enable off");
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (enabled)
            glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        else
            glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        glUseProgramObjectARB(0);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        renderer.Draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
        EXPECT_EQ(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE_ARB), enabled ? GL_TRUE : GL_FALSE);
        ExpectPixel(CENTRE - offset, CENTRE, 0, 0, 255);
        ExpectPixel(CENTRE, CENTRE, 255, 0, 0);
        ExpectPixel(CENTRE + offset, CENTRE, 0, 255, 0);
    }
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
}

} // namespace
