// Start points and directions of the emitter shapes: every point on its
// shape with the normal the header promises, points spread uniformly by
// volume, area or length (chi-square per equal or known-share cell at a
// fixed seed), directions inside their cone, and neutral samples for
// parameters that cannot give a finite point.
#include "effects/EmitterShape.h"
#include "effects/ShapeMesh.h"
#include "ShapeStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN and INF are the non-finite inputs used below for shape parameters, fixed directions and
// spread angles, none of which may lead to a non-finite sample.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
// The shape angles (coneAngle, spreadAngle) are given in degrees, so every tan and cos of them in
// these tests multiplies by this factor first.
const double RADIANS = M_PI / 180.0;

// Every expected value below is worked out from these parameters: centre (1, -2, 3), half sizes 1,
// 2 and 0.5, radius 2, inner radius 1, height 3 and cone angle 30. The checks subtract the centre
// first. The line case expects offsets along (2, -1, 2) itself, so lineEnd counts from the centre.
EmitterShape Shape(ShapeKind kind, ShapeEmitFrom from)
{
    EmitterShape shape;
    shape.kind = kind;
    shape.emitFrom = from;
    shape.center = Vector3(1.0f, -2.0f, 3.0f);
    shape.halfSize = Vector3(1.0f, 2.0f, 0.5f);
    shape.radius = 2.0f;
    shape.innerRadius = 1.0f;
    shape.height = 3.0f;
    shape.coneAngle = 30.0f;
    shape.lineEnd = Vector3(2.0f, -1.0f, 2.0f);
    return shape;
}

// The tolerance is absolute, with a default of 1e-4, which suits float coordinates of a few units
// such as these.
bool Near(double a, double b, double tolerance = 1e-4)
{
    return std::fabs(a - b) <= tolerance;
}

bool NearVector(const Vector3& a, const Vector3& b, double tolerance = 1e-4)
{
    return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.z, b.z, tolerance);
}

// This is the distance from the y axis. The disc, ring, cone and hemisphere rim are all built
// around y, so this is their radius.
double Horizontal(const Vector3& v)
{
    return std::hypot(v.x, v.z);
}

// The side direction of the test cone at the azimuth of `offset`, tilted by
// `fraction` of the cone angle.
Vector3 ConeDirection(const Vector3& offset, double fraction)
{
    // The 30 is the cone angle of Shape. Fraction 1 gives the slope of the side and 0 gives the
    // axis. For example, fraction 0.5 tilts by 15 degrees, so y = cos 15 ≈ 0.966 and the
    // horizontal part is sin 15 ≈ 0.259, pointing toward the offset's azimuth.
    const double tilt = 30.0 * RADIANS * fraction;
    const double h = Horizontal(offset);
    // A point exactly on the axis has no azimuth, so its expected direction is straight up.
    if (h == 0.0)
        return Vector3(0, 1, 0);
    return Vector3(float(std::sin(tilt) * offset.x / h), float(std::cos(tilt)), float(std::sin(tilt) * offset.z / h));
}

struct OnShapeCase {
    const char* name;
    EmitterShape shape;
    // Whether the offset from the centre lies on the shape and the direction
    // is the normal there.
    std::function<bool(const Vector3& p, const Vector3& n)> holds;
};

// Each case draws 3000 samples and checks each one's offset from the centre and its direction
// against that shape's own rule.
TEST(EmitterShape, EveryStartPointLiesOnItsShapeWithItsNormal)
{
    // This slack on every bound allows for float rounding in positions that lie exactly on a
    // boundary.
    const double e = 1e-4;
    EmitterShape flatBox = Shape(SHAPE_BOX, EMIT_FROM_SURFACE);
    // A y half size of 0 flattens the box to a rectangle. The negative z half size must still give
    // the same extent as 0.5, as the inBox bound below requires.
    flatBox.halfSize = Vector3(1.0f, 0.0f, -0.5f);
    EmitterShape swappedRing = Shape(SHAPE_RING, EMIT_FROM_SURFACE);
    swappedRing.radius = 1.0f;
    // The inner radius is larger than the outer one here. The expected samples still fill the
    // annulus from 1 to 2.
    swappedRing.innerRadius = 2.0f;
    EmitterShape cylinder = Shape(SHAPE_CONE, EMIT_FROM_VOLUME);
    // A cone angle of 0 makes a straight-sided cylinder of radius 2 and height 3.
    cylinder.coneAngle = 0.0f;
    EmitterShape pointedCone = Shape(SHAPE_CONE, EMIT_FROM_SURFACE);
    // A zero base radius puts the apex at the base, so the side's radius is y tan 30.
    pointedCone.radius = 0.0f;

    auto inBox = [e](const Vector3& p, double hx, double hy, double hz) {
        return std::fabs(p.x) <= hx + e && std::fabs(p.y) <= hy + e && std::fabs(p.z) <= hz + e;
    };
    // Each gap is a point's distance to the nearer of the two faces across that axis. It is zero
    // on such a face and smallest for the face nearest the point.
    auto gapX = [](const Vector3& p) { return 1.0 - std::fabs(p.x); };
    auto gapY = [](const Vector3& p) { return 2.0 - std::fabs(p.y); };
    auto gapZ = [](const Vector3& p) { return 0.5 - std::fabs(p.z); };
    // Zero counts as positive, so a coordinate of exactly 0 expects a +1 normal.
    auto sign = [](float v) { return v < 0.0f ? -1.0f : 1.0f; };
    // On an edge, two normal components are ±sqrt(0.5). This keeps the normal at unit length and
    // halfway between the two faces that meet there.
    const float half = std::sqrt(0.5f);

    const std::vector<OnShapeCase> cases = {
        {"point", Shape(SHAPE_POINT, EMIT_FROM_VOLUME),
         [&](const Vector3& p, const Vector3&) { return NearVector(p, Vector3()); }},
        {"box volume, normal of the nearest face", Shape(SHAPE_BOX, EMIT_FROM_VOLUME),
         [&](const Vector3& p, const Vector3& n) {
             const double gaps[3] = {gapX(p), gapY(p), gapZ(p)};
             // The smallest gap picks the axis, and ties go to the lower axis. For example, p =
             // (0.9, 0, 0) gives gaps 0.1, 2 and 0.5, so the axis is 0 and the expected normal is
             // (1, 0, 0).
             const int axis = gaps[0] <= gaps[1] && gaps[0] <= gaps[2] ? 0 : (gaps[1] <= gaps[2] ? 1 : 2);
             const Vector3 expected = axis == 0   ? Vector3(sign(p.x), 0, 0)
                                      : axis == 1 ? Vector3(0, sign(p.y), 0)
                                                  : Vector3(0, 0, sign(p.z));
             return inBox(p, 1, 2, 0.5) && NearVector(n, expected);
         }},
        {"box surface, face normal", Shape(SHAPE_BOX, EMIT_FROM_SURFACE),
         [&](const Vector3& p, const Vector3& n) {
             return inBox(p, 1, 2, 0.5)
                    && ((Near(gapX(p), 0, e) && NearVector(n, Vector3(sign(p.x), 0, 0)))
                        || (Near(gapY(p), 0, e) && NearVector(n, Vector3(0, sign(p.y), 0)))
                        || (Near(gapZ(p), 0, e) && NearVector(n, Vector3(0, 0, sign(p.z)))));
         }},
        {"flat box surface: its two big faces", flatBox,
         [&](const Vector3& p, const Vector3& n) {
             // A y extent of 0 keeps the points in the plane of the rectangle. Either sign of the
             // y normal passes here; the uniformity test checks that both faces are used.
             return inBox(p, 1, 0, 0.5) && NearVector(n, Vector3(0, sign(n.y), 0));
         }},
        {"box edges, normal between the two faces", Shape(SHAPE_BOX, EMIT_FROM_EDGE),
         [&](const Vector3& p, const Vector3& n) {
             const bool x = Near(gapX(p), 0, e), y = Near(gapY(p), 0, e), z = Near(gapZ(p), 0, e);
             const Vector3 expected(x ? sign(p.x) * half : 0.0f, y ? sign(p.y) * half : 0.0f,
                                    z ? sign(p.z) * half : 0.0f);
             // On an edge at least two gaps vanish. The expected normal then takes sqrt(0.5) with
             // the point's sign along each of those axes.
             return inBox(p, 1, 2, 0.5) && int(x) + int(y) + int(z) >= 2 && NearVector(n, expected);
         }},
        {"sphere volume, normal away from the centre", Shape(SHAPE_SPHERE, EMIT_FROM_VOLUME),
         [&](const Vector3& p, const Vector3& n) {
             // n * |p| = p holds when n is the unit direction of p. Near the centre both sides
             // shrink to zero, so any direction passes there.
             return Length(p) <= 2 + e && NearVector(n * Length(p), p);
         }},
        {"sphere surface", Shape(SHAPE_SPHERE, EMIT_FROM_SURFACE),
         [&](const Vector3& p, const Vector3& n) { return Near(Length(p), 2) && NearVector(n * 2.0f, p); }},
        {"hemisphere volume", Shape(SHAPE_HEMISPHERE, EMIT_FROM_VOLUME),
         [&](const Vector3& p, const Vector3& n) {
             return Length(p) <= 2 + e && p.y >= 0 && NearVector(n * Length(p), p);
         }},
        {"hemisphere dome", Shape(SHAPE_HEMISPHERE, EMIT_FROM_SURFACE),
         [&](const Vector3& p, const Vector3& n) {
             return Near(Length(p), 2) && p.y >= 0 && NearVector(n * 2.0f, p);
         }},
        {"hemisphere rim", Shape(SHAPE_HEMISPHERE, EMIT_FROM_EDGE),
         [&](const Vector3& p, const Vector3& n) {
             // The y comparison is exact, so the rim's height must equal the centre's height
             // exactly.
             return p.y == 0 && Near(Length(p), 2) && NearVector(n * 2.0f, p);
         }},
        {"disc, normal +y (the hole is the ring's only)", Shape(SHAPE_DISC, EMIT_FROM_SURFACE),
         [&](const Vector3& p, const Vector3& n) {
             // The disc fills everything up to radius 2 and ignores innerRadius, unlike the ring.
             return p.y == 0 && Horizontal(p) <= 2 + e && NearVector(n, Vector3(0, 1, 0));
         }},
        {"disc rim, normal outward", Shape(SHAPE_DISC, EMIT_FROM_EDGE),
         [&](const Vector3& p, const Vector3& n) {
             return p.y == 0 && Near(Horizontal(p), 2) && NearVector(n * 2.0f, p);
         }},
        {"ring", Shape(SHAPE_RING, EMIT_FROM_VOLUME),
         [&](const Vector3& p, const Vector3& n) {
             // The ring keeps the annulus between innerRadius 1 and radius 2, and its normal is
             // +y.
             return p.y == 0 && Horizontal(p) >= 1 - e && Horizontal(p) <= 2 + e && NearVector(n, Vector3(0, 1, 0));
         }},
        {"ring with the radii swapped", swappedRing,
         [&](const Vector3& p, const Vector3&) {
             // With the radii swapped, only the annulus itself is checked; the direction is not.
             return p.y == 0 && Horizontal(p) >= 1 - e && Horizontal(p) <= 2 + e;
         }},
        {"ring edge: the outer circle", Shape(SHAPE_RING, EMIT_FROM_EDGE),
         [&](const Vector3& p, const Vector3& n) {
             return p.y == 0 && Near(Horizontal(p), 2) && NearVector(n * 2.0f, p);
         }},
        {"cone volume, spreading with the distance from the axis", Shape(SHAPE_CONE, EMIT_FROM_VOLUME),
         [&](const Vector3& p, const Vector3& n) {
             // This is the cone's radius at height y, 2 + y tan 30. At the top, y = 3, it is about
             // 3.732.
             const double there = 2 + p.y * std::tan(30 * RADIANS);
             return p.y >= 0 && p.y <= 3 + e && Horizontal(p) <= there + e
                    && NearVector(n, ConeDirection(p, Horizontal(p) / there), 1e-3);
         }},
        {"cone side, along the side", Shape(SHAPE_CONE, EMIT_FROM_SURFACE),
         [&](const Vector3& p, const Vector3& n) {
             // Points on the side lie exactly at the local cone radius and carry the full side
             // tilt.
             return p.y >= 0 && p.y <= 3 + e && Near(Horizontal(p), 2 + p.y * std::tan(30 * RADIANS), 1e-3)
                    && NearVector(n, ConeDirection(p, 1));
         }},
        {"cone base circle, along the side", Shape(SHAPE_CONE, EMIT_FROM_EDGE),
         [&](const Vector3& p, const Vector3& n) {
             // The base circle lies at y = 0 with radius 2 and also uses the full side tilt.
             return p.y == 0 && Near(Horizontal(p), 2) && NearVector(n, ConeDirection(p, 1));
         }},
        {"cylinder", cylinder,
         [&](const Vector3& p, const Vector3& n) {
             // The cylinder may start anywhere inside radius 2 over its full height. A direction
             // with no horizontal part and unit length lies along the axis.
             return p.y >= 0 && p.y <= 3 + e && Horizontal(p) <= 2 + e && Near(Horizontal(n), 0);
         }},
        {"cone from a point", pointedCone,
         [&](const Vector3& p, const Vector3&) {
             return p.y >= 0 && p.y <= 3 + e && Near(Horizontal(p), p.y * std::tan(30 * RADIANS), 1e-3);
         }},
        {"line, normal across it", Shape(SHAPE_LINE, EMIT_FROM_VOLUME),
         [&](const Vector3& p, const Vector3& n) {
             // The line end's x is 2, so x / 2 gives the position t along the line. The whole
             // offset is then checked against t times the end, and the direction must be at right
             // angles to the line.
             const float t = p.x / 2.0f;
             return t >= 0 && t <= 1 && NearVector(p, Vector3(2, -1, 2) * t) && Near(Dot(n, Vector3(2, -1, 2)), 0);
         }},
    };

    for (const OnShapeCase& c : cases) {
        // Each case gets a fresh generator with the same seed, so a failure reproduces and does
        // not depend on the order of the cases.
        EffectRandom random(3, 0);
        for (int i = 0; i < 3000; ++i) {
            const ShapeSample s = SampleShape(c.shape, random);
            const Vector3 p = s.position - c.shape.center;
            // Every shape must give a unit-length direction, whatever its normal rule.
            ASSERT_NEAR(Length(s.direction), 1.0f, 1e-5f) << c.name;
            ASSERT_TRUE(c.holds(p, s.direction))
                << c.name << ": offset (" << p.x << ", " << p.y << ", " << p.z << "), direction (" << s.direction.x
                << ", " << s.direction.y << ", " << s.direction.z << ")";
        }
    }
}

struct UniformCase {
    const char* name;
    EmitterShape shape;
    // The chance of each cell.
    std::vector<double> shares;
    // This maps a sample's offset from the centre and its direction to a cell index below
    // shares.size().
    CellOf cellOf;
};

// The shares are relative weights. Equal(n) gives 1 to each cell, and the face weights below do
// not sum to one either.
std::vector<double> Equal(std::size_t cells)
{
    return std::vector<double>(cells, 1.0);
}

// The share of a cut cone's volume (power 2) or side (power 1) below the
// fraction t of its height; radius 2 widening to 2 + 3 tan 30.
double ConeShare(double t, int power)
{
    // The top radius is 2 + 3 tan 30 ≈ 3.732.
    const double b = 2.0, top = 2.0 + 3.0 * std::tan(30 * RADIANS);
    const double r = b + (top - b) * t;
    // The radius grows linearly with height. So volume below t grows with r³ − b³ and side area
    // with r² − b². For example, with t = 0.5 and power 1, r ≈ 2.866 and the share is (8.214 − 4)
    // / (13.928 − 4) ≈ 0.424.
    return (std::pow(r, power + 1) - std::pow(b, power + 1)) / (std::pow(top, power + 1) - std::pow(b, power + 1));
}

// The cell of a height fraction t among `bands` bands of equal share.
int ConeBand(double t, int power, int bands)
{
    return Band(ConeShare(t, power), bands);
}

TEST(EmitterShape, StartPointsAreUniformByVolumeAreaOrLength)
{
    EmitterShape boxVolume = Shape(SHAPE_BOX, EMIT_FROM_VOLUME);
    EmitterShape boxSurface = Shape(SHAPE_BOX, EMIT_FROM_SURFACE);
    EmitterShape boxEdges = Shape(SHAPE_BOX, EMIT_FROM_EDGE);
    EmitterShape flatBox = Shape(SHAPE_BOX, EMIT_FROM_SURFACE);
    flatBox.halfSize = Vector3(1.0f, 0.0f, 0.5f);

    // Box faces: the pair across x has area 2 * 0.5, across y 1 * 0.5,
    // across z 1 * 2 (in units of a quarter face), each split in quarters.
    std::vector<double> faceShares;
    // The order of the pairs, x then y then z with the negative side first, matches the index
    // (axis * 2 + side) * 4 used below.
    for (double area : {1.0, 1.0, 0.5, 0.5, 2.0, 2.0})
        for (int q = 0; q < 4; ++q)
            faceShares.push_back(area);
    // Box edges: four along each axis, as long as twice the half size, each
    // split in halves.
    std::vector<double> edgeShares;
    // The edges along x are 2 long, along y 4 and along z 1. Each is halved, giving half-edges of
    // 1, 2 and 0.5, with eight per axis.
    for (double length : {1.0, 2.0, 0.5})
        for (int q = 0; q < 8; ++q)
            edgeShares.push_back(length);

    const double h[3] = {1.0, 2.0, 0.5};
    // This maps the coordinate along one axis from [-h, h] to [0, 1]. It reads that component by
    // indexing from x.
    auto unit = [&](const Vector3& p, int axis) { return ((&p.x)[axis] + h[axis]) / (2 * h[axis]); };

    const std::vector<UniformCase> cases = {
        {"box volume: 4 x 4 x 4 cells", boxVolume, Equal(64),
         [&](const Vector3& p, const Vector3&) {
             // The index is x band * 16 + y band * 4 + z band, giving 64 cells of equal volume.
             return Band(unit(p, 0), 4) * 16 + Band(unit(p, 1), 4) * 4 + Band(unit(p, 2), 4);
         }},
        {"box surface: each face in quarters", boxSurface, faceShares,
         [&](const Vector3& p, const Vector3& n) {
             // A face normal has one nonzero component, which gives the axis; its sign gives the
             // side. The other two axes are halved. For example, the +y face gives (1 * 2 + 1) * 4
             // = 12 plus u * 2 + v, and carries weight 0.5.
             const int axis = n.x != 0 ? 0 : (n.y != 0 ? 1 : 2);
             const int side = (&n.x)[axis] > 0 ? 1 : 0;
             const int u = Band(unit(p, (axis + 1) % 3), 2), v = Band(unit(p, (axis + 2) % 3), 2);
             return (axis * 2 + side) * 4 + u * 2 + v;
         }},
        {"box edges: each edge in halves", boxEdges, edgeShares,
         [&](const Vector3& p, const Vector3& n) {
             // An edge normal is zero along the edge's own axis. The signs of its other two
             // components pick one of the four parallel edges, and the last term picks the half
             // along the edge.
             const int axis = n.x == 0 ? 0 : (n.y == 0 ? 1 : 2);
             const int a = (&n.x)[(axis + 1) % 3] > 0 ? 1 : 0, b = (&n.x)[(axis + 2) % 3] > 0 ? 1 : 0;
             return axis * 8 + a * 4 + b * 2 + Band(unit(p, axis), 2);
         }},
        {"flat box surface: its top and bottom alike", flatBox, Equal(2),
         [&](const Vector3&, const Vector3& n) { return n.y > 0 ? 1 : 0; }},
        {"sphere volume: shells of equal volume by octant", Shape(SHAPE_SPHERE, EMIT_FROM_VOLUME), Equal(32),
         [&](const Vector3& p, const Vector3&) {
             const int octant = (p.x > 0) * 4 + (p.y > 0) * 2 + (p.z > 0);
             // (|p| / 2)³ is the share of the sphere's volume inside radius |p|, so it gives four
             // shells of equal volume, each split into octants.
             return Band(std::pow(Length(p) / 2, 3), 4) * 8 + octant;
         }},
        {"sphere surface: bands of equal height by sector", Shape(SHAPE_SPHERE, EMIT_FROM_SURFACE), Equal(32),
         [&](const Vector3& p, const Vector3&) { return Band((p.y / 2 + 1) / 2, 4) * 8 + Sector(p.x, p.z, 8); }},
        {"hemisphere volume: shells by height of the direction", Shape(SHAPE_HEMISPHERE, EMIT_FROM_VOLUME),
         Equal(32),
         [&](const Vector3& p, const Vector3& n) {
             // Directions point away from the centre and are spread evenly over the hemisphere, so
             // n.y is uniform on [0, 1] and its two halves have equal area.
             return Band(std::pow(Length(p) / 2, 3), 4) * 8 + Band(n.y, 2) * 4 + Sector(p.x, p.z, 4);
         }},
        {"hemisphere dome: bands of equal height", Shape(SHAPE_HEMISPHERE, EMIT_FROM_SURFACE), Equal(32),
         [&](const Vector3& p, const Vector3&) { return Band(p.y / 2, 4) * 8 + Sector(p.x, p.z, 8); }},
        {"hemisphere rim: sectors", Shape(SHAPE_HEMISPHERE, EMIT_FROM_EDGE), Equal(16),
         [&](const Vector3& p, const Vector3&) { return Sector(p.x, p.z, 16); }},
        {"disc: rings of equal area by sector", Shape(SHAPE_DISC, EMIT_FROM_SURFACE), Equal(32),
         [&](const Vector3& p, const Vector3&) { return Band(std::pow(Horizontal(p) / 2, 2), 4) * 8 + Sector(p.x, p.z, 8); }},
        {"disc rim: sectors", Shape(SHAPE_DISC, EMIT_FROM_EDGE), Equal(16),
         [&](const Vector3& p, const Vector3&) { return Sector(p.x, p.z, 16); }},
        {"ring: rings of equal area by sector", Shape(SHAPE_RING, EMIT_FROM_VOLUME), Equal(32),
         [&](const Vector3& p, const Vector3&) {
             // The ring's area between radius 1 and radius r grows with r² − 1, out of 4 − 1 = 3
             // for the whole ring.
             return Band((std::pow(Horizontal(p), 2) - 1) / 3, 4) * 8 + Sector(p.x, p.z, 8);
         }},
        {"cone volume: slabs of equal volume, rings of equal area", Shape(SHAPE_CONE, EMIT_FROM_VOLUME), Equal(32),
         [&](const Vector3& p, const Vector3&) {
             const double t = p.y / 3, there = 2 + p.y * std::tan(30 * RADIANS);
             // Slabs of equal volume come from ConeShare. Within a slab, the squared radius
             // fraction splits the local cross-section into an inner and an outer part of equal
             // area, and each is then quartered by sector.
             return ConeBand(t, 2, 4) * 8 + Band(std::pow(Horizontal(p) / there, 2), 2) * 4 + Sector(p.x, p.z, 4);
         }},
        {"cone side: bands of equal area", Shape(SHAPE_CONE, EMIT_FROM_SURFACE), Equal(32),
         [&](const Vector3& p, const Vector3&) { return ConeBand(p.y / 3, 1, 4) * 8 + Sector(p.x, p.z, 8); }},
        {"cone base circle: sectors", Shape(SHAPE_CONE, EMIT_FROM_EDGE), Equal(16),
         [&](const Vector3& p, const Vector3&) { return Sector(p.x, p.z, 16); }},
        {"line: equal pieces", Shape(SHAPE_LINE, EMIT_FROM_EDGE), Equal(16),
         [&](const Vector3& p, const Vector3&) { return Band(p.x / 2, 16); }},
    };

    for (const UniformCase& c : cases) {
        const CellCounts counted = CountCells(c.shape, c.shares.size(), c.cellOf);
        // A sample whose cell index falls outside the expected range is counted as outside, and no
        // case may have any.
        EXPECT_EQ(counted.outside, 0) << c.name;
        // Each cell's count is compared with its expected share by chi-square, against a bound
        // that depends only on the number of cells.
        EXPECT_LT(ChiSquare(counted.counts, c.shares), ChiSquareBound(c.shares.size())) << c.name;
    }
}

TEST(EmitterShape, NearlyStraightConesAreFilledEvenlyToo)
{
    // Cones that barely widen take another way to their heights, where
    // (r - base) / widening would lose its digits; a cylinder has no
    // widening at all.
    for (float angle : {0.0f, 0.01f, 0.2f}) {
        for (ShapeEmitFrom from : {EMIT_FROM_VOLUME, EMIT_FROM_SURFACE}) {
            EmitterShape shape = Shape(SHAPE_CONE, from);
            shape.coneAngle = angle;
            const CellCounts counted = CountCells(shape, 16, [](const Vector3& p, const Vector3&) {
                // Sixteen bands of equal height serve as equal cells here. Over the full height,
                // the radius grows by at most 3 tan 0.2° ≈ 0.0105.
                return Band(p.y / 3, 16);
            });
            EXPECT_EQ(counted.outside, 0) << angle;
            EXPECT_LT(ChiSquare(counted.counts, Equal(16)), ChiSquareBound(16)) << angle << " from " << from;
        }
    }
}

TEST(EmitterShape, ConeDirectionsStayInsideTheirConeAndCoverItEvenly)
{
    // The start points come from a sphere, while the directions come from a cone around the fixed
    // direction.
    EmitterShape shape = Shape(SHAPE_SPHERE, EMIT_FROM_VOLUME);
    shape.direction = DIRECTION_CONE;
    // The axis is given without unit length. Normalised, it becomes about (0.707, 0.707, 0).
    shape.fixedDirection = Vector3(3.0f, 3.0f, 0.0f);
    shape.spreadAngle = 30.0f;
    const Vector3 axis = Normalize(shape.fixedDirection);
    const double cosMax = std::cos(30 * RADIANS);

    // Equal-area bands of the cap: 1 - cos of the angle from the axis, in
    // equal steps; each band in quarters around the axis.
    const Vector3 across = Normalize(Cross(axis, Vector3(0, 0, 1)));
    const CellCounts counted = CountCells(shape, 32, [&](const Vector3&, const Vector3& d) {
        const double along = Dot(d, axis);
        // A cap's area grows with 1 − cos of its angle, so equal steps of this fraction give eight
        // bands of equal area.
        const int band = Band((1 - along) / (1 - cosMax), 8);
        const double around = std::atan2(Dot(d, Vector3(0, 0, 1)), Dot(d, across));
        // The min keeps an azimuth of exactly π, a fraction of 1, in the last quarter.
        return band * 4 + std::min(Band((around + M_PI) / (2 * M_PI), 4), 3);
    });
    EXPECT_EQ(counted.outside, 0);
    EXPECT_LT(ChiSquare(counted.counts, Equal(32)), ChiSquareBound(32));

    // Signs and limits of the spread angle: negative as positive, above 180
    // as 180 (every direction), NaN as 0 (the axis itself).
    struct Spread {
        float angle;
        double lowestCos; // the smallest cosine to the axis allowed
        double reachCos;  // some direction must come at least this far out
    };
    // A spread of −30 must act like 30: it stays within cos 30 ≈ 0.866 yet comes out past 0.88.
    // Spreads of 0 and NaN give only the axis. A spread of 400 acts as 180, so some direction must
    // come within cos −0.99 of pointing straight back.
    for (const Spread& s : {Spread{-30.0f, cosMax, 0.88}, Spread{0.0f, 1 - 1e-6, 1.0}, Spread{NaN, 1 - 1e-6, 1.0},
                            Spread{400.0f, -1.0, -0.99}}) {
        shape.spreadAngle = s.angle;
        EffectRandom random(5, 0);
        double lowest = 1.0;
        for (int i = 0; i < 4000; ++i) {
            const ShapeSample sample = SampleShape(shape, random);
            ASSERT_NEAR(Length(sample.direction), 1.0f, 1e-5f) << s.angle;
            lowest = std::min(lowest, double(Dot(sample.direction, axis)));
        }
        // The lowest cosine seen gives the widest angle from the axis. It must stay inside the
        // allowed cone and still reach the required distance out.
        EXPECT_GE(lowest, s.lowestCos - 1e-6) << s.angle;
        EXPECT_LE(lowest, s.reachCos) << s.angle;
    }
}

TEST(EmitterShape, FixedDirectionsAreUnitLengthAndFallBackToUp)
{
    EmitterShape shape = Shape(SHAPE_DISC, EMIT_FROM_SURFACE);
    shape.direction = DIRECTION_FIXED;
    struct Fixed {
        Vector3 given;
        Vector3 expected;
    };
    // Finite non-zero inputs are normalised, so (3, 4, 0) becomes (0.6, 0.8, 0). A zero, NaN or
    // infinite vector falls back to straight up.
    for (const Fixed& f : {Fixed{Vector3(0, 0, -5), Vector3(0, 0, -1)}, Fixed{Vector3(3, 4, 0), Vector3(0.6f, 0.8f, 0)},
                           Fixed{Vector3(), Vector3(0, 1, 0)}, Fixed{Vector3(NaN, 1, 0), Vector3(0, 1, 0)},
                           Fixed{Vector3(INF, 0, 0), Vector3(0, 1, 0)}}) {
        shape.fixedDirection = f.given;
        EffectRandom random(1, 0);
        const ShapeSample s = SampleShape(shape, random);
        EXPECT_TRUE(NearVector(s.direction, f.expected, 1e-6))
            << f.given.x << " " << f.given.y << " " << f.given.z << " gave " << s.direction.x << " " << s.direction.y
            << " " << s.direction.z;
        // The start point still comes from the disc.
        EXPECT_LE(Horizontal(s.position - shape.center), 2.0f + 1e-5f);
    }
}

TEST(EmitterShape, ParametersWithoutAFinitePointGiveTheNeutralSample)
{
    EmitterShape nanRadius = Shape(SHAPE_SPHERE, EMIT_FROM_VOLUME);
    nanRadius.radius = NaN;
    EmitterShape infiniteRadius = Shape(SHAPE_DISC, EMIT_FROM_EDGE);
    infiniteRadius.radius = INF;
    EmitterShape nanBox = Shape(SHAPE_BOX, EMIT_FROM_SURFACE);
    nanBox.halfSize = Vector3(1, NaN, 1);
    EmitterShape nanCone = Shape(SHAPE_CONE, EMIT_FROM_VOLUME);
    nanCone.coneAngle = NaN;
    EmitterShape infiniteLine = Shape(SHAPE_LINE, EMIT_FROM_VOLUME);
    infiniteLine.lineEnd = Vector3(INF, 0, 0);
    EmitterShape noMesh = Shape(SHAPE_MESH, EMIT_FROM_SURFACE);
    // The empty mesh is default-constructed, while noMesh keeps whatever mesh Shape leaves unset.
    const ShapeMesh empty;
    EmitterShape emptyMesh = Shape(SHAPE_MESH, EMIT_FROM_SURFACE);
    emptyMesh.mesh = &empty;

    // Each of these seven shapes has a parameter that gives no finite point. For each, every
    // sample must sit exactly at the centre and point straight up.
    for (const EmitterShape& shape : {nanRadius, infiniteRadius, nanBox, nanCone, infiniteLine, noMesh, emptyMesh}) {
        EffectRandom random(2, 0);
        for (int i = 0; i < 50; ++i) {
            const ShapeSample s = SampleShape(shape, random);
            // The comparison is exact: the neutral sample is the centre itself and not something
            // near it.
            ASSERT_TRUE(s.position == shape.center) << shape.kind;
            ASSERT_TRUE(s.direction == Vector3(0, 1, 0)) << shape.kind;
        }
    }

    // A centre that is itself not finite leaves the origin.
    EmitterShape lost = Shape(SHAPE_POINT, EMIT_FROM_VOLUME);
    // With a non-finite centre even the neutral sample cannot sit at the centre, so the exact
    // origin is expected instead.
    lost.center = Vector3(NaN, 0, 0);
    EffectRandom random(2, 0);
    const ShapeSample s = SampleShape(lost, random);
    EXPECT_TRUE(s.position == Vector3());
    EXPECT_TRUE(s.direction == Vector3(0, 1, 0));
}

TEST(EmitterShape, BoxesWithoutSizeStartAtTheirCentre)
{
    // With zero half sizes, every emit mode must still start exactly at the centre and give a unit
    // direction.
    for (ShapeEmitFrom from : {EMIT_FROM_VOLUME, EMIT_FROM_SURFACE, EMIT_FROM_EDGE}) {
        EmitterShape shape = Shape(SHAPE_BOX, from);
        shape.halfSize = Vector3();
        EffectRandom random(4, 0);
        for (int i = 0; i < 20; ++i) {
            const ShapeSample s = SampleShape(shape, random);
            ASSERT_TRUE(s.position == shape.center) << from;
            ASSERT_NEAR(Length(s.direction), 1.0f, 1e-6f) << from;
        }
    }
}

}
