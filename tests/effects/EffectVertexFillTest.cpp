// The vertex fill: pool arrays to one interleaved vertex array, checked by
// the numbers without GL.
#include "effects/EffectVertexFill.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// A view matrix that changes nothing, so expected corners and depths can be read straight from
// world positions, with the camera at the origin looking along -z.
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One particle's values as the tests set them; MakePool copies them into the matching pool
// attributes and leaves every other attribute 0.
struct ParticleSetup {
    Vector3 position;
    float size = 1.0f;
    Vector3 previous;
    // When false, MakePool stores the position as the previous position too, so any interpolation
    // fraction passed to Fill lands on the position itself.
    bool hasPrevious = false;
    Vector3 velocity;
    float rotation = 0.0f;
    float frame = 0.0f;
    EffectColor colour;
};

// A pool holding the given particles (every other value 0).
ParticlePool MakePool(const std::vector<ParticleSetup>& setups, int capacity = -1)
{
    // A negative capacity sizes the pool to the setups exactly; the empty-pool check passes 5 so
    // the pool has room but holds nothing.
    ParticlePool pool(capacity < 0 ? static_cast<int>(setups.size()) : capacity);
    for (const ParticleSetup& s : setups) {
        int i = pool.Add();
        // Every attribute is zeroed before the listed ones are written, so the ones not listed
        // (age, start colours and the like) are 0 whatever Add leaves in the slot.
        for (int a = 0; a < ATTRIBUTE_COUNT; ++a)
            pool.Data(static_cast<ParticleAttribute>(a))[i] = 0.0f;
        // A pool slot always has a previous position; without one, the particle stands still
        // between steps.
        Vector3 previous = s.hasPrevious ? s.previous : s.position;
        const std::pair<ParticleAttribute, float> values[] = {
            {ATTRIBUTE_POSITION_X, s.position.x}, {ATTRIBUTE_POSITION_Y, s.position.y},
            {ATTRIBUTE_POSITION_Z, s.position.z}, {ATTRIBUTE_PREVIOUS_X, previous.x},
            {ATTRIBUTE_PREVIOUS_Y, previous.y},   {ATTRIBUTE_PREVIOUS_Z, previous.z},
            {ATTRIBUTE_VELOCITY_X, s.velocity.x}, {ATTRIBUTE_VELOCITY_Y, s.velocity.y},
            {ATTRIBUTE_VELOCITY_Z, s.velocity.z}, {ATTRIBUTE_SIZE, s.size},
            {ATTRIBUTE_ROTATION, s.rotation},     {ATTRIBUTE_FRAME, s.frame},
            {ATTRIBUTE_RED, s.colour.r},          {ATTRIBUTE_GREEN, s.colour.g},
            {ATTRIBUTE_BLUE, s.colour.b},         {ATTRIBUTE_ALPHA, s.colour.a}};
        for (const auto& value : values)
            pool.Data(value.first)[i] = value.second;
    }
    return pool;
}

// Additive blending is the default because an additive fill keeps the pool's order (see the
// sorting test), so tests not about sorting find particle i's vertices at the i-th place.
LayerSettings Layer(EffectDrawMode mode, EffectBlend blend = BLEND_ADDITIVE, int capacity = 8)
{
    LayerSettings settings;
    settings.drawMode = mode;
    settings.blend = blend;
    settings.capacity = capacity;
    return settings;
}

// The position of one filled vertex; billboard-like modes give four per particle, so particle p's
// corners are 4p to 4p + 3.
Vector3 Corner(const EffectVertexFill& fill, int index)
{
    const EffectVertex& v = fill.Vertices()[index];
    return Vector3(v.x, v.y, v.z);
}

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Size 2 at (5, 5, 0) gives half-extents of 1, so unrotated corners run from 4 to 6 in x and y.
// For the turned view, bottom-left (5, 4, 1) is the centre minus 1 along the camera's right (-z)
// and minus 1 along up.
TEST(EffectVertexFill, BillboardCornersFaceTheCameraAndTurnCounterClockwise)
{
    // A camera turned a quarter about y (looking along -x): its right is -z.
    const float turned[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    struct Case {
        const float* view;
        float rotation;
        Vector3 bottomLeft, bottomRight, topRight;
    } cases[] = {
        {IDENTITY, 0.0f, Vector3(4, 4, 0), Vector3(6, 4, 0), Vector3(6, 6, 0)},
        // A quarter turn counter-clockwise: the picture's bottom-left corner
        // goes to the bottom right.
        {IDENTITY, 90.0f, Vector3(6, 4, 0), Vector3(6, 6, 0), Vector3(4, 6, 0)},
        {turned, 0.0f, Vector3(5, 4, 1), Vector3(5, 4, -1), Vector3(5, 6, -1)},
    };
    for (const Case& c : cases) {
        ParticleSetup setup;
        setup.position = Vector3(5, 5, 0);
        setup.size = 2.0f;
        setup.rotation = c.rotation;
        EffectVertexFill fill(Layer(DRAW_BILLBOARDS));
        ASSERT_EQ(fill.Fill(MakePool({setup}), 1.0f, c.view), 4);
        ExpectNear(Corner(fill, 0), c.bottomLeft, "bottom left");
        ExpectNear(Corner(fill, 1), c.bottomRight, "bottom right");
        ExpectNear(Corner(fill, 2), c.topRight, "top right");
        // The top-left corner is not given: it must close the parallelogram, bottom-left plus
        // top-right minus bottom-right.
        ExpectNear(Corner(fill, 3), Corner(fill, 0) + Corner(fill, 2) - Corner(fill, 1), "top left");
    }
}

TEST(EffectVertexFill, ParticlesSitBetweenTheirLastTwoSteps)
{
    ParticleSetup setup;
    setup.previous = Vector3(0, 0, 0);
    setup.hasPrevious = true;
    setup.position = Vector3(4, -8, 2);
    setup.size = 0.0f;
    EffectVertexFill fill(Layer(DRAW_POINT_SPRITES));
    // Between previous (0, 0, 0) and position (4, -8, 2) at fraction 0.25: (1, -2, 0.5). A point
    // sprite is one vertex, so vertex 0 is the particle's drawn centre.
    ASSERT_EQ(fill.Fill(MakePool({setup}), 0.25f, IDENTITY), 1);
    ExpectNear(Corner(fill, 0), Vector3(1, -2, 0.5f), "a quarter of the way");
}

// Two rows by four columns make cells 0.25 wide in s and 0.5 tall in t, with t growing downwards.
// Frame 6 is row 6 / 4 = 1, column 6 % 4 = 2, so s 0.5 to 0.75 and t 0.5 to 1. Frame 99 clamps to
// the last cell, 7; -5 and NaN go to cell 0.
TEST(EffectVertexFill, FlipbookFrameChoosesItsCellCountedFromTheTopLeft)
{
    LayerSettings settings = Layer(DRAW_BILLBOARDS);
    settings.flipbookRows = 2;
    settings.flipbookColumns = 4;
    struct Case {
        float frame;
        float s0, s1, tTop, tBottom;
    } cases[] = {
        {0, 0.0f, 0.25f, 0.0f, 0.5f},
        {6, 0.5f, 0.75f, 0.5f, 1.0f},
        {3, 0.75f, 1.0f, 0.0f, 0.5f},
        // Frames past the grid, or not numbers, stay on it.
        {99, 0.75f, 1.0f, 0.5f, 1.0f},
        {-5, 0.0f, 0.25f, 0.0f, 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.25f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        ParticleSetup setup;
        setup.frame = c.frame;
        EffectVertexFill fill(settings);
        ASSERT_EQ(fill.Fill(MakePool({setup}), 1.0f, IDENTITY), 4);
        const EffectVertex* v = fill.Vertices();
        SCOPED_TRACE(c.frame);
        // Bottom-left, bottom-right, top-right, top-left.
        EXPECT_FLOAT_EQ(v[0].s, c.s0);
        EXPECT_FLOAT_EQ(v[0].t, c.tBottom);
        EXPECT_FLOAT_EQ(v[1].s, c.s1);
        EXPECT_FLOAT_EQ(v[1].t, c.tBottom);
        EXPECT_FLOAT_EQ(v[2].s, c.s1);
        EXPECT_FLOAT_EQ(v[2].t, c.tTop);
        EXPECT_FLOAT_EQ(v[3].s, c.s0);
        EXPECT_FLOAT_EQ(v[3].t, c.tTop);
    }
}

// Size 1 with speed 10 and stretch 0.1 makes the quad 1 + 0.1 × 10 = 2 long along the velocity, so
// x runs -1 to 1 while the width, 1, lies across it in y. A zero velocity keeps the unstretched
// square.
TEST(EffectVertexFill, StretchedQuadsRunAlongTheVelocityAndFixedAxisQuadsLieAcrossTheAxis)
{
    LayerSettings stretched = Layer(DRAW_STRETCHED);
    stretched.stretch = 0.1f;
    ParticleSetup moving;
    moving.size = 1.0f;
    moving.velocity = Vector3(10, 0, 0); // long: 1 + 0.1 x 10 = 2 along x
    ParticleSetup still;
    still.position = Vector3(0, 3, 0);
    ParticleSetup rising;
    rising.position = Vector3(0, -5, 0);
    rising.velocity = Vector3(0, 10, 0);
    EffectVertexFill fill(stretched);
    ASSERT_EQ(fill.Fill(MakePool({moving, still, rising}), 1.0f, IDENTITY), 12);
    // The picture's top is at the front, along +x; its width along y.
    ExpectNear(Corner(fill, 0), Vector3(-1, 0.5f, 0), "bottom left");
    ExpectNear(Corner(fill, 1), Vector3(-1, -0.5f, 0), "bottom right");
    ExpectNear(Corner(fill, 2), Vector3(1, -0.5f, 0), "top right");
    // A still particle is a plain square.
    ExpectNear(Corner(fill, 4), Vector3(-0.5f, 2.5f, 0), "still bottom left");
    ExpectNear(Corner(fill, 6), Vector3(0.5f, 3.5f, 0), "still top right");
    // Rising: long along y, as wide as the size along x.
    ExpectNear(Corner(fill, 8), Vector3(-0.5f, -6, 0), "rising bottom left");
    ExpectNear(Corner(fill, 10), Vector3(0.5f, -4, 0), "rising top right");

    // The axis (0, 5, 0) acts as its direction alone: the quad lies flat in the x-z plane, across
    // the axis, with size 2 giving corners at ±1.
    LayerSettings ring = Layer(DRAW_FIXED_AXIS);
    ring.fixedAxis = Vector3(0, 5, 0); // any length
    ParticleSetup flat;
    flat.size = 2.0f;
    EffectVertexFill ground(ring);
    ASSERT_EQ(ground.Fill(MakePool({flat}), 1.0f, IDENTITY), 4);
    ExpectNear(Corner(ground, 0), Vector3(-1, 0, 1), "ring bottom left");
    ExpectNear(Corner(ground, 2), Vector3(1, 0, -1), "ring top right");
}

// Under the identity view the depths -5, -20, -1, -20 sort farthest first: 1 and 3 tie at -20 and
// keep pool order, then 0 at -5, then 2 at -1. Additive blending skips sorting.
TEST(EffectVertexFill, BlendedLayersFillFarthestFirstAndAdditiveKeepsThePoolOrder)
{
    // Each particle's x is its pool index, its size 10 + the index: a point
    // sprite's size must travel with its vertex.
    std::vector<ParticleSetup> setups(4);
    const float depths[4] = {-5, -20, -1, -20};
    for (int i = 0; i < 4; ++i) {
        setups[i].position = Vector3(static_cast<float>(i), 0, depths[i]);
        setups[i].size = 10.0f + i;
    }
    ParticlePool pool = MakePool(setups);
    struct Case {
        EffectBlend blend;
        float order[4];
    } cases[] = {
        {BLEND_ALPHA, {1, 3, 0, 2}},
        {BLEND_PREMULTIPLIED, {1, 3, 0, 2}},
        {BLEND_ADDITIVE, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EffectVertexFill fill(Layer(DRAW_POINT_SPRITES, c.blend));
        ASSERT_EQ(fill.Fill(pool, 1.0f, IDENTITY), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(fill.Vertices()[i].x, c.order[i]) << "blend " << c.blend << ", vertex " << i;
            // Sizes is a separate array beside the vertices; it must be reordered with them, which
            // the size 10 + pool index makes visible.
            EXPECT_EQ(fill.Sizes()[i], 10.0f + c.order[i]) << "blend " << c.blend << ", vertex " << i;
        }
    }
}

// With alpha 0.5, premultiplied blending turns (1, 0.5, 0.2) into (0.5, 0.25, 0.1) and leaves
// alpha at 0.5; plain alpha blending leaves the colour alone. Every vertex of a particle must
// carry the same colour.
TEST(EffectVertexFill, PremultipliedColoursAreMultipliedByTheirAlpha)
{
    ParticleSetup setup;
    setup.colour = EffectColor{1.0f, 0.5f, 0.2f, 0.5f};
    for (EffectDrawMode mode : {DRAW_POINT_SPRITES, DRAW_BILLBOARDS}) {
        for (EffectBlend blend : {BLEND_ALPHA, BLEND_PREMULTIPLIED}) {
            EffectVertexFill fill(Layer(mode, blend));
            int count = fill.Fill(MakePool({setup}), 1.0f, IDENTITY);
            ASSERT_EQ(count, fill.VerticesPerParticle());
            float scale = blend == BLEND_PREMULTIPLIED ? 0.5f : 1.0f;
            for (int i = 0; i < count; ++i) {
                const EffectVertex& v = fill.Vertices()[i];
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", blend " << blend << ", vertex " << i);
                EXPECT_FLOAT_EQ(v.r, 1.0f * scale);
                EXPECT_FLOAT_EQ(v.g, 0.5f * scale);
                EXPECT_FLOAT_EQ(v.b, 0.2f * scale);
                EXPECT_FLOAT_EQ(v.a, 0.5f);
            }
        }
    }
}

// Each particle's quad in a fill of many is the very quad it fills alone:
// sorting moves whole particles, every value of one staying with it, and a
// particle left out shifts no other's values.
TEST(EffectVertexFill, QuadsOfManyParticlesAreTheirOwnQuadsInDrawingOrder)
{
    // Particle 2's NaN depth makes its drawn position not a number, so Fill leaves it out: four
    // particles, 16 vertices.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float depths[5] = {-5, -20, nan, -1, -20};
    std::vector<ParticleSetup> setups(5);
    for (int i = 0; i < 5; ++i) {
        ParticleSetup& s = setups[i];
        s.previous = Vector3(-1.0f * i, 1.0f - i, depths[i] - 2.0f);
        s.hasPrevious = true;
        // At fraction 0.5 the previous and current positions average to x = 0 and z = depth for
        // every particle, which is why the sort follows the depths alone.
        s.position = Vector3(1.0f * i, 2.0f * i, depths[i] + 2.0f);
        s.size = 1.0f + i;
        s.rotation = 15.0f * i;
        s.frame = static_cast<float>(i % 4);
        s.velocity = Vector3(1.0f + i, 2.0f * i, 0.5f);
        s.colour = EffectColor{0.1f * i, 0.2f + 0.1f * i, 0.9f - 0.1f * i, 0.2f * (i + 1)};
    }
    ParticlePool pool = MakePool(setups);
    // A view turned a little about y, moved back.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // A rotation of 0.3 radians about y with an offset, so the view applied to each corner is not
    // the identity and the comparison with a lone fill covers the transform too.
    const float view[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 1, -2, -3, 1};
    struct Case {
        EffectBlend blend;
        std::vector<int> order;
    } cases[] = {
        // Drawn at x = 0 and the depths above: 1 and 4 tie and keep the
        // pool's order.
        {BLEND_ALPHA, {1, 4, 0, 3}},
        {BLEND_PREMULTIPLIED, {1, 4, 0, 3}},
        {BLEND_ADDITIVE, {0, 1, 3, 4}},
    };
    for (EffectDrawMode mode : {DRAW_BILLBOARDS, DRAW_STRETCHED, DRAW_FIXED_AXIS}) {
        for (const Case& test : cases) {
            LayerSettings settings = Layer(mode, test.blend, 5);
            settings.flipbookRows = 2;
            settings.flipbookColumns = 2;
            settings.stretch = 0.2f;
            settings.fixedAxis = Vector3(1, 1, 0);
            EffectVertexFill fill(settings);
            ASSERT_EQ(fill.Fill(pool, 0.5f, view), 16);
            float sizeSum = 0.0f;
            for (size_t k = 0; k < test.order.size(); ++k) {
                int p = test.order[k];
                sizeSum += setups[p].size;
                // Each drawn particle is filled again by itself with the same settings and view;
                // exact equality of every vertex value shows that sorting and skipping move whole
                // particles without changing any value.
                EffectVertexFill alone(settings);
                ASSERT_EQ(alone.Fill(MakePool({setups[p]}), 0.5f, view), 4);
                for (int corner = 0; corner < 4; ++corner) {
                    const EffectVertex& a = fill.Vertices()[4 * k + corner];
                    const EffectVertex& b = alone.Vertices()[corner];
                    SCOPED_TRACE(testing::Message() << "mode " << mode << ", blend " << test.blend << ", quad " << k
                                                    << ", corner " << corner);
                    EXPECT_EQ(a.x, b.x);
                    EXPECT_EQ(a.y, b.y);
                    EXPECT_EQ(a.z, b.z);
                    EXPECT_EQ(a.s, b.s);
                    EXPECT_EQ(a.t, b.t);
                    EXPECT_EQ(a.r, b.r);
                    EXPECT_EQ(a.g, b.g);
                    EXPECT_EQ(a.b, b.b);
                    EXPECT_EQ(a.a, b.a);
                }
            }
            // PointSize is the mean size of the particles actually filled: sizes 1, 2, 4 and 5 of
            // particles 0, 1, 3 and 4 give 12 / 4 = 3, with the skipped particle 2 not counted.
            EXPECT_FLOAT_EQ(fill.PointSize(), sizeSum / 4.0f);
        }
    }
}

TEST(EffectVertexFill, PointSpritesKeepTheirSizesAndTheirMeanAndOddParticlesAreLeftOut)
{
    std::vector<ParticleSetup> setups(6);
    setups[0].size = 1.0f;
    setups[1].size = 5.0f;
    setups[2].position = Vector3(std::numeric_limits<float>::infinity(), 0, 0);
    setups[3].size = -4.0f;
    setups[4].size = std::numeric_limits<float>::quiet_NaN();
    // The pool holds all six, but the fill's capacity of 5 means only five are considered, so this
    // one is never reached.
    setups[5].size = 100.0f; // beyond the fill's capacity of 5
    EffectVertexFill fill(Layer(DRAW_POINT_SPRITES, BLEND_ADDITIVE, 5));
    // Of the first five, the infinite position is dropped, while the negative and NaN sizes are
    // kept with size 0: sizes 1, 5, 0, 0, whose mean is 6 / 4 = 1.5.
    EXPECT_EQ(fill.Fill(MakePool(setups), 1.0f, IDENTITY), 4);
    const float sizes[4] = {1.0f, 5.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fill.Sizes()[i], sizes[i]) << "vertex " << i;
    EXPECT_FLOAT_EQ(fill.PointSize(), 1.5f);

    // An empty pool fills nothing.
    EXPECT_EQ(fill.Fill(MakePool({}, 5), 1.0f, IDENTITY), 0);
    // An empty fill reports a point size of 0 rather than dividing by a count of zero.
    EXPECT_EQ(fill.PointSize(), 0.0f);
}

TEST(EffectVertexFill, LitLayersGetNormalsFacingTheCameraOrBentTowardsEachCorner)
{
    // The camera at the origin looking along -z: back towards it is +z.
    const Vector3 back(0, 0, 1);
    struct Case {
        const char* name;
        EffectDrawMode mode;
        Vector3 velocity;
        Vector3 axis;
    } cases[] = {
        {"billboard", DRAW_BILLBOARDS, Vector3(), Vector3(0, 1, 0)},
        {"stretched", DRAW_STRETCHED, Vector3(3, 1, 0), Vector3(0, 1, 0)},
        // Quads facing away from the camera and turned aside from it: the
        // normals still come out on the camera's side.
        {"fixed axis away", DRAW_FIXED_AXIS, Vector3(), Vector3(0, 0, -1)},
        {"fixed axis aside", DRAW_FIXED_AXIS, Vector3(), Vector3(1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSetup setup;
        setup.position = Vector3(1, 2, -10);
        setup.size = 2.0f;
        setup.rotation = 30.0f;
        setup.velocity = c.velocity;
        LayerSettings layer = Layer(c.mode);
        layer.fixedAxis = c.axis;
        layer.lit = true;
        EffectVertexFill facing(layer);
        layer.normals = NORMALS_SPHERICAL;
        EffectVertexFill spherical(layer);
        ASSERT_EQ(facing.Fill(MakePool({setup}), 1.0f, IDENTITY), 4);
        ASSERT_EQ(spherical.Fill(MakePool({setup}), 1.0f, IDENTITY), 4);
        // The quad's face on the camera's side.
        Vector3 face = Normalize(Cross(Corner(facing, 1) - Corner(facing, 0), Corner(facing, 3) - Corner(facing, 0)));
        if (Dot(face, back) < 0.0f)
            face = -face;
        for (int k = 0; k < 4; ++k) {
            const float* f = facing.Normals() + 3 * k;
            ExpectNear(Vector3(f[0], f[1], f[2]), face, "facing");
            const float* n = spherical.Normals() + 3 * k;
            Vector3 normal(n[0], n[1], n[2]);
            EXPECT_NEAR(Length(normal), 1.0f, 1e-5f);
            // The corner direction lies in the quad's plane, perpendicular to the face, so a unit
            // normal 45 degrees from both is their even blend, (face + outward) / √2.
            EXPECT_NEAR(Dot(normal, face), 0.70710678f, 1e-4f) << "45 degrees from the face";
            Vector3 outward = Normalize(Corner(spherical, k) - setup.position);
            EXPECT_NEAR(Dot(normal, outward), 0.70710678f, 1e-4f) << "out towards corner " << k;
        }
    }
    // Point sprites face the camera; an unlit layer has no normals.
    ParticleSetup setup;
    setup.position = Vector3(0, 0, -5);
    LayerSettings sprites = Layer(DRAW_POINT_SPRITES);
    sprites.lit = true;
    sprites.normals = NORMALS_SPHERICAL;
    EffectVertexFill lit(sprites);
    ASSERT_EQ(lit.Fill(MakePool({setup}), 1.0f, IDENTITY), 1);
    ExpectNear(Vector3(lit.Normals()[0], lit.Normals()[1], lit.Normals()[2]), back, "sprite");
    // Without lighting no normal array is kept at all.
    EXPECT_EQ(EffectVertexFill(Layer(DRAW_BILLBOARDS)).Normals(), nullptr);
}

} // namespace
