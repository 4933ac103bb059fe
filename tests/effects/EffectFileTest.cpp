/*
 * Tests the effect file reader and writer: every setting written out and read back is bit-equal, a
 * tree kept from a read writes the same text again with its comments and order, the shipped files
 * match the gallery's code, bad input gets one message with file, line and column, counts past
 * their caps are refused, texture paths follow the file's folder, and the documented examples
 * read. Differ walks two EffectSettings field by field and keeps only the first difference, as a
 * path and both values, so a failing check names one field; Difference wraps it and gives an empty
 * string when the two are equal. Several tests open Data/Effects and docs/effects.md by relative
 * path, so they must run from the source tree.
 */
#include "effects/EffectFile.h"

#include "GalleryEffects.h"
#include "models/xml/XmlNodeEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first value in which two effects differ (bit for bit), by its path;
// empty when they are equal.
class Differ {
public:
    // Empty until a difference is found; every check tests it first, so once set it keeps the
    // earliest difference in walk order and later checks add nothing.
    std::string first;

    // Floats are compared by their bytes, not with ==, so 0.0 and -0.0 count as different and a
    // NaN matches the same NaN bits; a round trip has to keep every bit of each value.
    void F(const std::string& path, float a, float b)
    {
        // The && stops at a non-empty first, so after one difference no more bytes are compared
        // and no more strings are built.
        if (first.empty() && std::memcmp(&a, &b, sizeof a) != 0)
            first = path + ": " + std::to_string(a) + " != " + std::to_string(b);
    }
    // Takes sizes, enums, bools and seeds alike; they are compared as T and only printed through
    // long long, so the largest unsigned 64-bit seed may print as a negative number while its
    // comparison stays exact.
    template <typename T>
    void I(const std::string& path, T a, T b)
    {
        if (first.empty() && a != b)
            first = path + ": " + std::to_string(static_cast<long long>(a)) + " != " +
                    std::to_string(static_cast<long long>(b));
    }
    // Strings are quoted in the message so a difference in leading or trailing spaces can be seen.
    void S(const std::string& path, const std::string& a, const std::string& b)
    {
        if (first.empty() && a != b)
            first = path + ": \"" + a + "\" != \"" + b + "\"";
    }
    // A vector is split into its parts so the message says which of x, y or z differs.
    void V(const std::string& path, const Vector3& a, const Vector3& b)
    {
        F(path + ".x", a.x, b.x);
        F(path + ".y", a.y, b.y);
        F(path + ".z", a.z, b.z);
    }
    // Colours are checked channel by channel, giving paths such as "color.low.g".
    void C(const std::string& path, const EffectColor& a, const EffectColor& b)
    {
        F(path + ".r", a.r, b.r);
        F(path + ".g", a.g, b.g);
        F(path + ".b", a.b, b.b);
        F(path + ".a", a.a, b.a);
    }
    // The key counts are compared first; the loop then pairs keys only up to the shorter count, so
    // curves of different lengths are reported by their counts and never read past an end.
    void Curves(const std::string& path, const Curve& a, const Curve& b)
    {
        I(path + " keys", a.KeyCount(), b.KeyCount());
        for (int i = 0; i < a.KeyCount() && i < b.KeyCount(); ++i) {
            F(path + " time", a.Key(i).time, b.Key(i).time);
            F(path + " value", a.Key(i).value, b.Key(i).value);
        }
    }
    // A gradient is compared as its four channel curves, each with its own path.
    void Gradients(const std::string& path, const Gradient& a, const Gradient& b)
    {
        Curves(path + ".red", a.Red(), b.Red());
        Curves(path + ".green", a.Green(), b.Green());
        Curves(path + ".blue", a.Blue(), b.Blue());
        Curves(path + ".alpha", a.Alpha(), b.Alpha());
    }
    // p is a prefix such as "layer 0 " with its space included, so paths read "layer 0 rate"; the
    // fields are visited in a fixed order, which decides which difference is reported first.
    void Layer(const std::string& p, const LayerSettings& a, const LayerSettings& b)
    {
        I(p + "capacity", a.capacity, b.capacity);
        F(p + "rate", a.rate, b.rate);
        // As with curves, the list sizes come first and the elements are compared pairwise up to
        // the shorter list.
        I(p + "bursts", a.bursts.size(), b.bursts.size());
        for (size_t i = 0; i < a.bursts.size() && i < b.bursts.size(); ++i) {
            F(p + "burst.time", a.bursts[i].time, b.bursts[i].time);
            I(p + "burst.count", a.bursts[i].count, b.bursts[i].count);
            I(p + "burst.cycles", a.bursts[i].cycles, b.bursts[i].cycles);
            F(p + "burst.interval", a.bursts[i].interval, b.bursts[i].interval);
        }
        F(p + "duration", a.duration, b.duration);
        I(p + "looping", a.looping, b.looping);
        F(p + "startDelay", a.startDelay, b.startDelay);
        const EmitterShape& s = a.shape;
        const EmitterShape& t = b.shape;
        I(p + "shape.kind", s.kind, t.kind);
        I(p + "shape.emitFrom", s.emitFrom, t.emitFrom);
        V(p + "shape.center", s.center, t.center);
        V(p + "shape.halfSize", s.halfSize, t.halfSize);
        F(p + "shape.radius", s.radius, t.radius);
        F(p + "shape.innerRadius", s.innerRadius, t.innerRadius);
        F(p + "shape.height", s.height, t.height);
        F(p + "shape.coneAngle", s.coneAngle, t.coneAngle);
        V(p + "shape.lineEnd", s.lineEnd, t.lineEnd);
        I(p + "shape.direction", s.direction, t.direction);
        V(p + "shape.fixedDirection", s.fixedDirection, t.fixedDirection);
        F(p + "shape.spreadAngle", s.spreadAngle, t.spreadAngle);
        // Pointers to members walk the five ValueRange fields in one loop; all five share the
        // paths "range.low" and "range.high", so the values in the message tell which range it is.
        const ValueRange LayerSettings::*ranges[] = {&LayerSettings::life, &LayerSettings::speed, &LayerSettings::size,
                                                     &LayerSettings::rotation, &LayerSettings::rotationSpeed};
        for (auto range : ranges) {
            F(p + "range.low", (a.*range).low, (b.*range).low);
            F(p + "range.high", (a.*range).high, (b.*range).high);
        }
        // A colour range is two colours, each compared channel by channel.
        C(p + "color.low", a.color.low, b.color.low);
        C(p + "color.high", a.color.high, b.color.high);
        Curves(p + "sizeOverLife", a.sizeOverLife, b.sizeOverLife);
        Curves(p + "speedOverLife", a.speedOverLife, b.speedOverLife);
        Curves(p + "rotationSpeedOverLife", a.rotationSpeedOverLife, b.rotationSpeedOverLife);
        Gradients(p + "colorOverLife", a.colorOverLife, b.colorOverLife);
        // Forces are compared by kind and then every numeric field, whatever the kind uses.
        I(p + "forces", a.forces.size(), b.forces.size());
        for (size_t i = 0; i < a.forces.size() && i < b.forces.size(); ++i) {
            I(p + "force.kind", a.forces[i].kind, b.forces[i].kind);
            V(p + "force.vector", a.forces[i].vector, b.forces[i].vector);
            V(p + "force.point", a.forces[i].point, b.forces[i].point);
            F(p + "force.strength", a.forces[i].strength, b.forces[i].strength);
            F(p + "force.radius", a.forces[i].radius, b.forces[i].radius);
            F(p + "force.frequency", a.forces[i].frequency, b.forces[i].frequency);
        }
        // Colliders are compared on every field, including the height grid's size, bounds and each
        // height sample in turn.
        I(p + "colliders", a.colliders.size(), b.colliders.size());
        for (size_t i = 0; i < a.colliders.size() && i < b.colliders.size(); ++i) {
            const EffectCollider& c = a.colliders[i];
            const EffectCollider& d = b.colliders[i];
            I(p + "collider.kind", c.kind, d.kind);
            V(p + "collider.point", c.point, d.point);
            V(p + "collider.normal", c.normal, d.normal);
            V(p + "collider.halfSize", c.halfSize, d.halfSize);
            V(p + "collider.axis", c.axis, d.axis);
            F(p + "collider.angle", c.angle, d.angle);
            F(p + "collider.radius", c.radius, d.radius);
            I(p + "grid.columns", c.grid.columns, d.grid.columns);
            I(p + "grid.rows", c.grid.rows, d.grid.rows);
            F(p + "grid.minX", c.grid.minX, d.grid.minX);
            F(p + "grid.minZ", c.grid.minZ, d.grid.minZ);
            F(p + "grid.width", c.grid.width, d.grid.width);
            F(p + "grid.depth", c.grid.depth, d.grid.depth);
            I(p + "grid.heights", c.grid.heights.size(), d.grid.heights.size());
            for (size_t k = 0; k < c.grid.heights.size() && k < d.grid.heights.size(); ++k)
                F(p + "grid.height", c.grid.heights[k], d.grid.heights[k]);
        }
        I(p + "collisionResponse", a.collisionResponse, b.collisionResponse);
        F(p + "restitution", a.restitution, b.restitution);
        F(p + "friction", a.friction, b.friction);
        // The event kinds are a bit mask and are compared as one integer.
        I(p + "eventKinds", a.eventKinds, b.eventKinds);
        I(p + "eventCapacity", a.eventCapacity, b.eventCapacity);
        I(p + "subEmitters", a.subEmitters.size(), b.subEmitters.size());
        for (size_t i = 0; i < a.subEmitters.size() && i < b.subEmitters.size(); ++i) {
            const EffectSubEmitter& c = a.subEmitters[i];
            const EffectSubEmitter& d = b.subEmitters[i];
            I(p + "sub.event", c.event, d.event);
            I(p + "sub.childLayer", c.childLayer, d.childLayer);
            I(p + "sub.minCount", c.minCount, d.minCount);
            I(p + "sub.maxCount", c.maxCount, d.maxCount);
            F(p + "sub.inheritVelocity", c.inheritVelocity, d.inheritVelocity);
            I(p + "sub.color", c.color, d.color);
            I(p + "sub.maxPerEvent", c.maxPerEvent, d.maxPerEvent);
            I(p + "sub.maxPerStep", c.maxPerStep, d.maxPerStep);
        }
        I(p + "computed", a.computed, b.computed);
        I(p + "computedReuseStarts", a.computedReuseStarts, b.computedReuseStarts);
        I(p + "drawMode", a.drawMode, b.drawMode);
        I(p + "blend", a.blend, b.blend);
        S(p + "texture", a.texture, b.texture);
        F(p + "stretch", a.stretch, b.stretch);
        V(p + "fixedAxis", a.fixedAxis, b.fixedAxis);
        I(p + "flipbookRows", a.flipbookRows, b.flipbookRows);
        I(p + "flipbookColumns", a.flipbookColumns, b.flipbookColumns);
        I(p + "flipbookMode", a.flipbookMode, b.flipbookMode);
        F(p + "flipbookFramesPerSecond", a.flipbookFramesPerSecond, b.flipbookFramesPerSecond);
        I(p + "flipbookRandomStart", a.flipbookRandomStart, b.flipbookRandomStart);
        I(p + "soft", a.soft, b.soft);
        F(p + "softDistance", a.softDistance, b.softDistance);
        I(p + "lit", a.lit, b.lit);
        I(p + "normals", a.normals, b.normals);
        I(p + "trailPoints", a.trailPoints, b.trailPoints);
        I(p + "trailSpacing", a.trailSpacing, b.trailSpacing);
        F(p + "trailInterval", a.trailInterval, b.trailInterval);
        Curves(p + "trailWidth", a.trailWidth, b.trailWidth);
        Gradients(p + "trailColor", a.trailColor, b.trailColor);
        I(p + "trailHeads", a.trailHeads, b.trailHeads);
        I(p + "ribbonOrder", a.ribbonOrder, b.ribbonOrder);
    }
    // Top-level settings come first, then each layer under the prefix "layer i ", with i its index
    // in the list.
    void Effect(const EffectSettings& a, const EffectSettings& b)
    {
        I("seed", a.seed, b.seed);
        I("stepsPerSecond", a.stepsPerSecond, b.stepsPerSecond);
        F("prewarmSeconds", a.prewarmSeconds, b.prewarmSeconds);
        I("culling", a.culling, b.culling);
        F("catchUpSeconds", a.catchUpSeconds, b.catchUpSeconds);
        V("position", a.position, b.position);
        // The layer count is compared before the layers, so extra or missing layers are reported
        // as a count.
        I("layers", a.layers.size(), b.layers.size());
        for (size_t i = 0; i < a.layers.size() && i < b.layers.size(); ++i)
            Layer("layer " + std::to_string(i) + " ", a.layers[i], b.layers[i]);
    }
};

// Gives "" when the two are equal, so EXPECT_EQ(Difference(...), "") prints the first differing
// field and both its values when it fails.
std::string Difference(const EffectSettings& a, const EffectSettings& b)
{
    Differ differ;
    differ.Effect(a, b);
    return differ.first;
}

// An effect with every setting away from its default (values that need all
// nine digits of a float among them).
EffectSettings EveryFeature()
{
    // Every field is set away from its default, so a writer that leaves out a field or a reader
    // that ignores one shows up as a difference.
    EffectSettings e;
    // The largest unsigned 64-bit value, 20 digits long; a double keeps only about 16 digits, so
    // the seed has to be written and read as an integer to come back equal.
    e.seed = 18446744073709551615ull;
    e.stepsPerSecond = 120;
    e.prewarmSeconds = 0.1f;
    e.culling = CULLING_PAUSE_WHEN_HIDDEN;
    e.catchUpSeconds = 2.5f;
    // 1.0f / 3.0f is 0.333333343 as a float; written with six digits as 0.333333 it would read
    // back as a different float, so this needs all nine digits, and 1e-7 needs an exponent.
    e.position = Vector3(1.0f / 3.0f, -2.0f, 1e-7f);
    LayerSettings a;
    a.capacity = 77;
    // Eight significant digits, another value that short float output would round.
    a.rate = 12.345678f;
    // Two bursts, one with several cycles and an interval, so both the list and each field are
    // walked.
    a.bursts = {EffectBurst{0.5f, 10, 3, 0.25f}, EffectBurst{1.0f, 4, 1, 0.0f}};
    a.duration = -1.0f;
    a.looping = false;
    a.startDelay = 0.75f;
    a.shape.kind = SHAPE_CONE;
    a.shape.emitFrom = EMIT_FROM_SURFACE;
    a.shape.center = Vector3(0.1f, 0.2f, 0.3f);
    a.shape.halfSize = Vector3(1, 2, 3);
    a.shape.radius = 2.0f;
    a.shape.innerRadius = 0.5f;
    a.shape.height = 3.0f;
    a.shape.coneAngle = 30.0f;
    a.shape.lineEnd = Vector3(0, 0, 4);
    a.shape.direction = DIRECTION_CONE;
    a.shape.fixedDirection = Vector3(1, 0, 0);
    a.shape.spreadAngle = 45.0f;
    a.life = ValueRange(1.0f, 2.0f);
    a.speed = 3.0f;
    a.size = ValueRange(0.25f, 0.5f);
    a.rotation = ValueRange(-10.0f, 10.0f);
    a.rotationSpeed = 90.0f;
    a.color = ColorRange(EffectColor{1.0f, 0.5f, 0.0f, 1.0f}, EffectColor{0.1f, 0.2f, 0.3f, 0.4f});
    // Two keys share the time 0.5; the reader refuses only a key earlier than the one before it,
    // so equal times read, and their order must survive the round trip.
    a.sizeOverLife = Curve({{0.0f, 1.0f}, {0.5f, 2.0f}, {0.5f, 3.0f}, {1.0f, 0.0f}});
    a.speedOverLife = Curve(0.5f);
    a.rotationSpeedOverLife = Curve({{0.25f, -1.0f}, {1.0f, 1.0f}});
    a.colorOverLife.AddColorKey(0.0f, 1.0f, 0.9f, 0.8f);
    a.colorOverLife.AddColorKey(1.0f, 0.1f, 0.2f, 0.3f);
    a.colorOverLife.AddAlphaKey(0.3f, 0.7f);
    // One force of each of the seven kinds made by EffectForce, so each kind's fields are written
    // and read.
    a.forces = {EffectForce::Gravity(Vector3(0, -9.81f, 0)), EffectForce::Drag(0.2f),
                EffectForce::Constant(Vector3(1, 0, 0)),      EffectForce::Turbulence(1.5f, 0.3f),
                EffectForce::Vortex(Vector3(1, 2, 3), Vector3(0, 1, 0), 180.0f),
                EffectForce::Attractor(Vector3(0, 5, 0), -2.0f, 7.0f), EffectForce::SpeedLimit(4.0f)};
    // Three columns by two rows, so the heights list holds six numbers; the reader wants exactly
    // columns times rows of them.
    HeightGrid grid;
    grid.columns = 3;
    grid.rows = 2;
    grid.minX = -1.0f;
    grid.minZ = -2.0f;
    grid.width = 4.0f;
    grid.depth = 5.0f;
    // 1e-3 and the negative sample check small and signed heights.
    grid.heights = {0.0f, 0.1f, 0.2f, -0.3f, 1e-3f, 7.0f};
    // One collider of each of the four kinds, the last carrying the height grid.
    a.colliders = {EffectCollider::Plane(Vector3(0, -1, 0), Vector3(0, 1, 1)),
                   EffectCollider::Box(Vector3(1, 1, 1), Vector3(0.5f, 1, 2), Vector3(1, 0, 0), 30.0f),
                   EffectCollider::Sphere(Vector3(2, 0, 0), 1.5f), EffectCollider::Ground(grid)};
    a.collisionResponse = COLLISION_STICK;
    a.restitution = 0.25f;
    a.friction = 0.125f;
    // Two flags combined, so the mask has more than one bit set.
    a.eventKinds = EVENT_MASK_BIRTH | EVENT_MASK_COLLISION;
    a.eventCapacity = 64;
    EffectSubEmitter link;
    link.event = EVENT_COLLISION;
    // Index 1 is layer b, the second layer; naming a layer's own index would be refused by the
    // reader, as the bad-file cases show.
    link.childLayer = 1;
    link.minCount = 2;
    link.maxCount = 5;
    link.inheritVelocity = 0.5f;
    link.color = SUB_COLOR_MULTIPLY;
    link.maxPerEvent = 8;
    link.maxPerStep = 100;
    a.subEmitters = {link};
    a.computed = true;
    a.computedReuseStarts = true;
    a.drawMode = DRAW_TRAILS;
    a.blend = BLEND_PREMULTIPLIED;
    // The reader reports a texture that cannot be found, so this file must exist under
    // Data/Effects/Textures when the test runs.
    a.texture = "Data/Effects/Textures/spark.png";
    a.stretch = 0.3f;
    a.fixedAxis = Vector3(0, 0, 1);
    a.flipbookRows = 2;
    a.flipbookColumns = 3;
    a.flipbookMode = FLIPBOOK_BY_RATE;
    a.flipbookFramesPerSecond = 24.0f;
    a.flipbookRandomStart = true;
    a.soft = true;
    a.softDistance = 0.5f;
    a.lit = true;
    a.normals = NORMALS_SPHERICAL;
    a.trailPoints = 32;
    a.trailSpacing = TRAIL_BY_DISTANCE;
    a.trailInterval = 0.2f;
    a.trailWidth = Curve({{0.0f, 1.0f}, {1.0f, 0.0f}});
    a.trailColor.AddAlphaKey(0.0f, 1.0f);
    a.trailColor.AddAlphaKey(1.0f, 0.0f);
    a.trailHeads = true;
    a.ribbonOrder = RIBBON_ALONG_LINE;
    // The second layer keeps nearly all defaults, so default values are checked beside changed
    // ones within one effect and give the sub-emitter a layer to name.
    LayerSettings b;
    b.rate = 0.0f;
    b.color = EffectColor{1.0f, 0.0f, 0.2f, 1.0f};
    e.layers = {a, b};
    return e;
}

// Given to the reader as the file's name: it begins every error message, and textures are looked
// for in its folder, Data/Effects.
const char* const EFFECT_FILE = "Data/Effects/test.xml";

// Gives "(read)" when the text reads, so a case expected to fail shows a plain mismatch in
// EXPECT_EQ rather than an empty error.
std::string ReadError(const std::string& text)
{
    EffectSettings settings;
    std::string error;
    if (ReadEffectText(text, EFFECT_FILE, settings, error))
        return "(read)";
    return error;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; on failure it reports the error and the text, and still returns the settings.
EffectSettings MustRead(const std::string& text)
{
    EffectSettings settings;
    std::string error;
    EXPECT_TRUE(ReadEffectText(text, EFFECT_FILE, settings, error)) << error << "\n" << text;
    return settings;
}

TEST(EffectFile, EveryFeatureComesBackBitEqual)
{
    const EffectSettings effect = EveryFeature();
    // The writer takes the file name too, since it writes texture paths relative to that file's
    // folder.
    const std::string text = EffectToText(effect, EFFECT_FILE);
    EXPECT_EQ(Difference(MustRead(text), effect), "") << text;
    // Written into the tree it was read from, nothing changes.
    XmlNode tree;
    EffectSettings read;
    std::string error;
    // Passing a tree keeps the parsed document; writing the same settings into it must give back
    // the very text it was read from.
    ASSERT_TRUE(ReadEffectText(text, EFFECT_FILE, read, error, &tree)) << error;
    EXPECT_EQ(EffectToText(read, EFFECT_FILE, &tree), text);
    // And the defaults come back as defaults from a file that gives none.
    EffectSettings plain;
    // One default layer is added because a file with no <layer> is refused; nothing else is set,
    // so the writer may leave out every default field.
    plain.layers.emplace_back();
    EXPECT_EQ(Difference(MustRead(EffectToText(plain, EFFECT_FILE)), plain), "");
}

// The gallery's effects that are shipped as files: the first page's six and
// three of the second page's (lightning, the sword swing and the ground
// smoke are shown only there). The shipped explosion's flash is soft, so it
// does not cut a straight line where it meets the ground.
std::vector<GalleryEffect> ShippedGalleryEffects()
{
    // The gallery's first page, plus the three world effects that are shipped as files, picked by
    // name.
    std::vector<GalleryEffect> shipped = MakeGalleryEffects();
    for (GalleryEffect& world : MakeWorldEffects())
        if (world.name == "explosion" || world.name == "rain" || world.name == "fireworks")
            shipped.push_back(std::move(world));
    // The shipped explosion differs from the gallery's code only in a soft flash; this edit makes
    // the two compare equal.
    for (GalleryEffect& effect : shipped)
        if (effect.name == "explosion") {
            effect.settings.layers[0].soft = true;
            effect.settings.layers[0].softDistance = 0.5f;
        }
    return shipped;
}

TEST(EffectFile, ShippedFilesAreTheGalleryEffectsAndComeBackEqual)
{
    for (const GalleryEffect& gallery : ShippedGalleryEffects()) {
        SCOPED_TRACE(gallery.name);
        const std::string fileName = "Data/Effects/" + gallery.name + ".xml";
        EffectSettings read;
        std::string error;
        // Read from disk by its relative path, so the working directory must be the source tree.
        ASSERT_TRUE(ReadEffectFile(fileName, read, error)) << error;
        EXPECT_EQ(Difference(read, gallery.settings), "");
        // Written again without a tree, the writer's own layout must read back to the same
        // settings.
        const std::string written = EffectToText(read, fileName);
        EffectSettings again;
        ASSERT_TRUE(ReadEffectText(written, fileName, again, error)) << error;
        EXPECT_EQ(Difference(again, gallery.settings), "");
    }
}

// Every file in Data/Effects, by name, sorted.
std::vector<std::string> ShippedFiles()
{
    // Only regular .xml files are taken, by name without folder or extension, so fire.xml gives
    // "fire".
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("Data/Effects"))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            names.push_back(entry.path().stem().string());
    // Sorted because directory_iterator gives no set order, which keeps the test's order the same
    // on every run.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EffectFile, TheLibraryHasItsEffects)
{
    const std::vector<std::string> names = ShippedFiles();
    // std::count serves as a flag here: zero means the file is missing and the check fails with
    // its name.
    for (const char* wanted : {"dust", "explosion", "fire", "fireworks", "fountain", "magic_trail", "mist",
                               "portal", "rain", "smoke", "snow", "sparks", "vortex"})
        EXPECT_TRUE(std::count(names.begin(), names.end(), wanted)) << "no Data/Effects/" << wanted << ".xml";
}

// Every shipped file reads, comes back bit-equal from what the writer makes
// of it, and written into the tree it was read from is the same text again
// (its names, comments and layout kept).
TEST(EffectFile, EveryShippedFileComesBackEqual)
{
    // Each shipped file is checked three ways: it reads, its written form reads back equal, and
    // its tree writes the same text.
    for (const std::string& name : ShippedFiles()) {
        SCOPED_TRACE(name);
        const std::string fileName = "Data/Effects/" + name + ".xml";
        // Opened in binary mode so line endings reach the reader unchanged; the text is later
        // compared with the writer's output byte for byte.
        std::ifstream in(fileName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EffectSettings read;
        std::string error;
        XmlNode tree;
        ASSERT_TRUE(ReadEffectText(text.str(), fileName, read, error, &tree)) << error;
        EffectSettings again;
        // Written without a tree, the text uses the writer's own layout; Difference then shows
        // whether that form keeps every value.
        ASSERT_TRUE(ReadEffectText(EffectToText(read, fileName), fileName, again, error)) << error;
        EXPECT_EQ(Difference(again, read), "");
        // Written into the tree from the read, names, comments and layout must come out exactly as
        // in the file.
        EXPECT_EQ(EffectToText(read, fileName, &tree), text.str());
    }
}

// Writes the shipped files from the gallery's code (run by hand with
// MORVA_WRITE_EFFECT_FILES=1 after changing the gallery; comments added to
// the files by hand stay).
TEST(EffectFile, WriteShippedFilesWhenAsked)
{
    // Skipped unless the variable is set, so an ordinary test run never changes the shipped files.
    if (!std::getenv("MORVA_WRITE_EFFECT_FILES"))
        GTEST_SKIP();
    for (const GalleryEffect& gallery : ShippedGalleryEffects()) {
        const std::string fileName = "Data/Effects/" + gallery.name + ".xml";
        EffectSettings old;
        std::string error;
        XmlNode tree;
        // The old file is read only for its tree and its result is not checked; a missing or
        // broken file still leads on to the write below.
        ReadEffectFile(fileName, old, error, &tree);
        // Writing into the old tree keeps comments added by hand to the files.
        ASSERT_TRUE(WriteEffectFile(fileName, gallery.settings, error, &tree)) << error;
    }
}

// A file written by hand, with comments, tabs and its own order of children; the writer must
// change only the values that changed.
TEST(EffectFile, HandEditedFileKeepsCommentsAndOrder)
{
    const std::string file = "<?xml version=\"1.0\"?>\n"
                             "<!-- a torch -->\n"
                             "<effect seed=\"5\" version=\"1\">\n"
                             "\t<layer name=\"flame\" rate=\"20\" capacity=\"100\">\n"
                             "\t\t<!-- keep the draw first -->\n"
                             "\t\t<draw blend=\"additive\"/>\n"
                             "\t\t<life value=\"1\"/>\n"
                             "\t\t<sizeOverLife>\n"
                             "\t\t\t<key time=\"0\" value=\"1\"/>\n"
                             "\t\t\t<!-- fades -->\n"
                             "\t\t\t<key time=\"1\" value=\"0\"/>\n"
                             "\t\t</sizeOverLife>\n"
                             "\t</layer>\n"
                             "</effect>\n";
    XmlNode tree;
    EffectSettings effect;
    std::string error;
    ASSERT_TRUE(ReadEffectText(file, EFFECT_FILE, effect, error, &tree)) << error;
    // Rate and life are already in the file and change in place; speed is not in it and has to be
    // added.
    effect.layers[0].rate = 25.0f;
    effect.layers[0].life = 2.0f;
    effect.layers[0].speed = 4.0f;
    const std::string written = EffectToText(effect, EFFECT_FILE, &tree);
    // The new <speed> is appended at the end of the layer after the existing children, indented
    // with the file's own tabs, while the comments and the draw-first order stay.
    EXPECT_EQ(written, "<?xml version=\"1.0\"?>\n"
                       "<!-- a torch -->\n"
                       "<effect seed=\"5\" version=\"1\">\n"
                       "\t<layer name=\"flame\" rate=\"25\" capacity=\"100\">\n"
                       "\t\t<!-- keep the draw first -->\n"
                       "\t\t<draw blend=\"additive\"/>\n"
                       "\t\t<life value=\"2\"/>\n"
                       "\t\t<sizeOverLife>\n"
                       "\t\t\t<key time=\"0\" value=\"1\"/>\n"
                       "\t\t\t<!-- fades -->\n"
                       "\t\t\t<key time=\"1\" value=\"0\"/>\n"
                       "\t\t</sizeOverLife>\n"
                       "\t\t<speed value=\"4\"/>\n"
                       "\t</layer>\n"
                       "</effect>\n");
    // The edited text also reads back to exactly the settings it was written from.
    EXPECT_EQ(Difference(MustRead(written), effect), "");
}

std::string Effect(const std::string& layers)
{
    return "<effect version=\"1\">\n" + layers + "</effect>\n";
}

TEST(EffectFile, BadFilesGetOneMessageWithTheirPlace)
{
    struct Case {
        std::string text;
        const char* message;
    };
    // Each case expects one message of file:line:column, both counted from 1; in "  <layer
    // rate=...", "  <layer " is nine characters, so the attribute is at column 10.
    const Case cases[] = {
        {"<effect version=\"1\"><layer/>", "Data/Effects/test.xml:1:29: not well-formed XML: "},
        {"<effects version=\"1\"/>", "Data/Effects/test.xml:1:1: the root element is <effects>, not <effect>"},
        {"<effect><layer/></effect>", "Data/Effects/test.xml:1:1: <effect> needs \"version\""},
        {"<effect version=\"2\"><layer/></effect>",
         "Data/Effects/test.xml:1:9: unsupported version \"2\" (this reader reads version 1)"},
        {"<effect version=\"1\"/>", "Data/Effects/test.xml:1:1: <effect> has no <layer>"},
        {Effect("  <layer>\n    <sahpe kind=\"disc\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:5: unknown element <sahpe> in <layer>"},
        {Effect("  <layer rat=\"3\"/>\n"), "Data/Effects/test.xml:2:10: unknown attribute \"rat\" in <layer>"},
        {Effect("  <layer rate=\"fast\"/>\n"), "Data/Effects/test.xml:2:10: \"rate\" is not a number: \"fast\""},
        {Effect("  <layer rate=\"nan\"/>\n"), "Data/Effects/test.xml:2:10: \"rate\" is not a number: \"nan\""},
        {Effect("  <layer rate=\"-1\"/>\n"), "Data/Effects/test.xml:2:10: \"rate\" is out of range (at least 0): -1"},
        {Effect("  <layer rate=\"1\" rate=\"2\"/>\n"), "Data/Effects/test.xml:2:10: attribute \"rate\" given twice"},
        {Effect("  <layer>\n    <shape\n      coneAngle=\"95\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:4:7: \"coneAngle\" is out of range (from 0 to 89): 95"},
        {Effect("  <layer>\n    <shape kind=\"blob\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:12: \"kind\" must be point, box, sphere, hemisphere, disc, ring, cone or line: "
         "\"blob\""},
        {Effect("  <layer>\n    <sizeOverLife>\n      <key time=\"0.5\" value=\"1\"/>\n      <key time=\"0.25\" "
                "value=\"2\"/>\n    </sizeOverLife>\n  </layer>\n"),
         "Data/Effects/test.xml:5:12: curve keys are not in time order: 0.25 after 0.5"},
        {Effect("  <layer>\n    <colorOverLife><alphaKey time=\"1\" alpha=\"1\"/><alphaKey time=\"0\" "
                "alpha=\"0\"/></colorOverLife>\n  </layer>\n"),
         "Data/Effects/test.xml:3:60: curve keys are not in time order: 0 after 1"},
        {Effect("  <layer>\n    <draw texture=\"Textures/missing.png\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:11: texture \"Textures/missing.png\" not found (looked for "
         "\"Data/Effects/Textures/missing.png\")"},
        {Effect("  <layer name=\"a\">\n    <subEmitter layer=\"b\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:17: sub-emitter names the layer \"b\", which does not exist"},
        {Effect("  <layer name=\"a\">\n    <subEmitter layer=\"a\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:17: sub-emitter names its own layer \"a\""},
        {Effect("  <layer name=\"a\"><subEmitter layer=\"b\"/></layer>\n"
                "  <layer name=\"b\"><subEmitter layer=\"c\"/></layer>\n"
                "  <layer name=\"c\"><subEmitter layer=\"a\"/></layer>\n"),
         "Data/Effects/test.xml:4:31: sub-emitter starts a cycle: a -> b -> c -> a"},
        {Effect("  <layer name=\"a\"/>\n  <layer name=\"a\"/>\n"),
         "Data/Effects/test.xml:3:10: two layers are named \"a\""},
        {Effect("  <layer>\n    <subEmitter/>\n  </layer>\n"), "Data/Effects/test.xml:3:5: <subEmitter> needs \"layer\""},
        {Effect("  <layer>\n    <force/>\n  </layer>\n"), "Data/Effects/test.xml:3:5: <force> needs \"kind\""},
        {Effect("  <layer>\n    <life value=\"1\"/>\n    <life value=\"2\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:4:5: <life> given twice in <layer>"},
        {Effect("  <layer>\n    <color value=\"#ff00\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:12: \"value\" is not a colour (#rrggbbaa or 4 numbers): \"#ff00\""},
        {Effect("  <layer>\n    <shape center=\"1 2\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:12: \"center\" needs 3 numbers: \"1 2\""},
        {Effect("  <layer looping=\"yes\"/>\n"), "Data/Effects/test.xml:2:10: \"looping\" must be true or false: \"yes\""},
        // Counts that would make the reader or the effect allocate without bound.
        {Effect("  <layer capacity=\"2000000000\"/>\n"),
         "Data/Effects/test.xml:2:10: \"capacity\" is out of range (from 0 to 1000000): 2000000000"},
        {Effect("  <layer capacity=\"99999999999999999999999\"/>\n"),
         "Data/Effects/test.xml:2:10: \"capacity\" is out of range (from 0 to 1000000): 99999999999999999999999"},
        {Effect("  <layer>\n    <collider kind=\"heightGrid\" columns=\"60000\" rows=\"60000\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:49: a height grid of 60000 x 60000 samples is more than 65536"},
        {Effect("  <layer>\n    <collider kind=\"heightGrid\" columns=\"2\" rows=\"2\" heights=\"1 2 3\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:54: \"heights\" needs 4 numbers: \"1 2 3\""},
        {Effect("  <layer>\n    <trail points=\"100000\"/>\n  </layer>\n"),
         "Data/Effects/test.xml:3:12: \"points\" is out of range (from 2 to 256): 100000"},
        {"<effect version=\"1\" prewarm=\"1e9\"><layer/></effect>",
         "Data/Effects/test.xml:1:21: \"prewarm\" is out of range (from 0 to 3600): 1e9"},
    };
    // A well-formed XML message is checked by its prefix only, since the parser adds its own
    // detail after it; every other message must match in full.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = ReadError(c.text);
        if (std::string(c.message).find("not well-formed") != std::string::npos)
            EXPECT_EQ(error.compare(0, std::strlen(c.message), c.message), 0) << error;
        else
            EXPECT_EQ(error, c.message);
    }
}

TEST(EffectFile, CountsPastTheCapsAreRefused)
{
    std::string layers;
    for (int i = 0; i <= EFFECT_FILE_MAX_LAYERS; ++i)
        layers += "<layer/>";
    EXPECT_EQ(ReadError(Effect(layers)), "Data/Effects/test.xml:2:" + std::to_string(1 + 8 * EFFECT_FILE_MAX_LAYERS) +
                                             ": more than 64 layers");
    // "<layer><sizeOverLife>" is 21 characters and each key 25, so the first key is at column 22
    // and the 257th at 22 + 25 * 256; equal key times are in order, so only the count fails.
    std::string keys;
    for (int i = 0; i <= EFFECT_FILE_MAX_KEYS; ++i)
        keys += "<key time=\"1\" value=\"0\"/>";
    EXPECT_EQ(ReadError(Effect("<layer><sizeOverLife>" + keys + "</sizeOverLife></layer>")),
              "Data/Effects/test.xml:2:" + std::to_string(22 + 25 * EFFECT_FILE_MAX_KEYS) +
                  ": more than 256 keys in <sizeOverLife>");
    // "<layer>" is 7 characters and each force 20, so the force past the cap of 256 starts at
    // column 8 + 20 * 256.
    std::string forces;
    for (int i = 0; i <= EFFECT_FILE_MAX_ITEMS; ++i)
        forces += "<force kind=\"drag\"/>";
    EXPECT_EQ(ReadError(Effect("<layer>" + forces + "</layer>")),
              "Data/Effects/test.xml:2:" + std::to_string(8 + 20 * EFFECT_FILE_MAX_ITEMS) +
                  ": more than 256 <force> in a layer");
}

// Texture paths in a file are relative to that file's folder and are stored as paths from the
// working directory.
TEST(EffectFile, TexturesAreRelativeToTheFileFolder)
{
    const std::string text = Effect("<layer><draw texture=\"Textures/snow.png\"/></layer>");
    EffectSettings effect;
    std::string error;
    ASSERT_TRUE(ReadEffectText(text, "Data/Effects/x.xml", effect, error)) << error;
    EXPECT_EQ(effect.layers[0].texture, "Data/Effects/Textures/snow.png");
    // A file one folder up names the texture by a longer path, yet it resolves to the same stored
    // path.
    ASSERT_TRUE(ReadEffectText(Effect("<layer><draw texture=\"Effects/Textures/snow.png\"/></layer>"), "Data/x.xml",
                               effect, error))
        << error;
    EXPECT_EQ(effect.layers[0].texture, "Data/Effects/Textures/snow.png");
    // Written for a file elsewhere, the path is made relative to it.
    const std::string moved = EffectToText(effect, "Data/Other/y.xml");
    EXPECT_NE(moved.find("texture=\"../Effects/Textures/snow.png\""), std::string::npos) << moved;
    EffectSettings back;
    ASSERT_TRUE(ReadEffectText(moved, "Data/Other/y.xml", back, error)) << error;
    EXPECT_EQ(back.layers[0].texture, "Data/Effects/Textures/snow.png");
}

// Every example in docs/effects.md reads, and the one shown as fire.xml is
// that file.
TEST(EffectFile, DocumentedExamplesRead)
{
    // A relative path, so the test needs the source tree as the working directory.
    std::ifstream doc("docs/effects.md");
    ASSERT_TRUE(doc) << "run from the source tree";
    std::stringstream all;
    all << doc.rdbuf();
    const std::string text = all.str();
    int examples = 0;
    // Each example sits in a fence opened by "```xml" and a newline, seven characters, which are
    // skipped to reach the example's first line.
    for (size_t at = text.find("```xml\n"); at != std::string::npos; at = text.find("```xml\n", at)) {
        at += 7;
        const size_t end = text.find("```", at);
        ASSERT_NE(end, std::string::npos);
        const std::string example = text.substr(at, end - at);
        SCOPED_TRACE(example);
        EffectSettings settings;
        std::string error;
        EXPECT_TRUE(ReadEffectText(example, "Data/Effects/example.xml", settings, error)) << error;
        // The first example must be Data/Effects/fire.xml byte for byte, so the docs and the
        // shipped file cannot drift apart.
        if (examples++ == 0) {
            std::ifstream fire("Data/Effects/fire.xml");
            std::stringstream fireText;
            fireText << fire.rdbuf();
            EXPECT_EQ(example, fireText.str());
        }
        // The search goes on past the closing fence, so it is not taken as the start of another
        // example.
        at = end + 3;
    }
    // The docs hold seven examples; adding or removing one changes this count.
    EXPECT_EQ(examples, 7);
}

} // namespace
