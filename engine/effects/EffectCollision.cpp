#include "EffectCollision.h"

#include "EffectKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

const float INFINITE = std::numeric_limits<float>::infinity();

// Cells a side of the blocks whose highest points the cheap pass of a
// height grid looks up first.
const int GROUND_BLOCK = 8;

// Collider k's bit in the marks: colliders from the 32nd on share the last.
std::uint32_t MarkBit(std::size_t k)
{
    return 1u << std::min<std::size_t>(k, 31);
}

inline float Inner(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Clamp01(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

Vector3 Abs(const Vector3& v)
{
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

float Largest(const Vector3& v)
{
    return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
}

// Distance off the surface for a particle placed on a solid of points up to
// `size` from the origin: a few float steps at that size.
float MarginFor(float size)
{
    return 4.0f * std::numeric_limits<float>::epsilon() * (size + 1.0f);
}

// The signed distance of (x, y, z) in front of the plane through p facing n,
// computed the same way by the cheap pass and the exact test.
inline float PlaneDistance(float x, float y, float z, const Vector3& p, const Vector3& n)
{
    return (x - p.x) * n.x + (y - p.y) * n.y + (z - p.z) * n.z;
}

// The marks are one bit per collider (the last bit standing for all the
// colliders from it on), set where a path may reach that collider. Each
// pass is written without branches, so that it is vectorised.

// The cheap marks of up to two planes and four boxes (around boxes and
// spheres), each with its collider's bit (0 for an empty place).
struct MarkGroup {
    float pointX[2], pointY[2], pointZ[2], normalX[2], normalY[2], normalZ[2];
    std::uint32_t planeBit[2];
    float loX[4], loY[4], loZ[4], hiX[4], hiY[4], hiZ[4];
    std::uint32_t boxBit[4];
};

// An empty place of a group: a plane that nothing is behind, a box that
// nothing is near.
void ClearMarkGroup(MarkGroup& g)
{
    for (int k = 0; k < 2; ++k) {
        g.pointX[k] = g.pointY[k] = g.pointZ[k] = g.normalX[k] = g.normalY[k] = g.normalZ[k] = 0.0f;
        g.planeBit[k] = 0;
    }
    for (int k = 0; k < 4; ++k) {
        g.loX[k] = g.loY[k] = g.loZ[k] = INFINITE;
        g.hiX[k] = g.hiY[k] = g.hiZ[k] = -INFINITE;
        g.boxBit[k] = 0;
    }
}

// One sweep for a group: a plane's bit where the path ends behind it (the
// exact test's own condition, worked out the same way), a box's where the
// box around the path meets it. The marks kept are `keep` of those before
// (0 for the first sweep of a step).
EFFECT_KERNEL
void MarkGroupPaths(std::uint32_t* __restrict marks, const float* __restrict x, const float* __restrict y,
                    const float* __restrict z, const float* __restrict qx, const float* __restrict qy,
                    const float* __restrict qz, const MarkGroup& group, std::uint32_t keep, int count)
{
    const MarkGroup g = group;
    for (int i = 0; i < count; ++i) {
        std::uint32_t m = 0;
        for (int k = 0; k < 2; ++k) {
            const float end = (x[i] - g.pointX[k]) * g.normalX[k] + (y[i] - g.pointY[k]) * g.normalY[k] +
                              (z[i] - g.pointZ[k]) * g.normalZ[k];
            m |= static_cast<std::uint32_t>(end < 0.0f) * g.planeBit[k];
        }
        const float lowX = std::min(x[i], qx[i]), highX = std::max(x[i], qx[i]);
        const float lowY = std::min(y[i], qy[i]), highY = std::max(y[i], qy[i]);
        const float lowZ = std::min(z[i], qz[i]), highZ = std::max(z[i], qz[i]);
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t near = (lowX <= g.hiX[k]) & (highX >= g.loX[k]) & (lowY <= g.hiY[k]) &
                                       (highY >= g.loY[k]) & (lowZ <= g.hiZ[k]) & (highZ >= g.loZ[k]);
            m |= near * g.boxBit[k];
        }
        marks[i] = (marks[i] & keep) | m;
    }
}

// Stuck particles stay where they were, without speed.
EFFECT_KERNEL
void HoldStuck(float* __restrict px, float* __restrict py, float* __restrict pz, const float* __restrict qx,
               const float* __restrict qy, const float* __restrict qz, float* __restrict vx, float* __restrict vy,
               float* __restrict vz, const float* __restrict stuck, int count)
{
    for (int i = 0; i < count; ++i) {
        const bool held = stuck[i] != 0.0f;
        const float ax = qx[i], ay = qy[i], az = qz[i], bx = px[i], by = py[i], bz = pz[i];
        const float ux = vx[i], uy = vy[i], uz = vz[i];
        px[i] = held ? ax : bx;
        py[i] = held ? ay : by;
        pz[i] = held ? az : bz;
        vx[i] = held ? 0.0f : ux;
        vy[i] = held ? 0.0f : uy;
        vz[i] = held ? 0.0f : uz;
    }
}

// The indices of the marked particles, in order; returns how many. Most
// are not marked: eight at a time are passed over with one test.
int GatherMarked(int* __restrict out, const std::uint32_t* __restrict marks, int count)
{
    int n = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint32_t* m = marks + i;
        if ((m[0] | m[1] | m[2] | m[3] | m[4] | m[5] | m[6] | m[7]) == 0)
            continue;
        for (int k = 0; k < 8; ++k) {
            out[n] = i + k;
            n += m[k] != 0;
        }
    }
    for (; i < count; ++i) {
        out[n] = i;
        n += marks[i] != 0;
    }
    return n;
}

// The indices of the particles whose lower end of the step is below `top`
// (or not a number), in order; returns how many.
EFFECT_KERNEL
int GatherBelow(int* __restrict out, const float* __restrict y, const float* __restrict previousY, float top,
                int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        out[n] = i;
        n += !(std::min(y[i], previousY[i]) >= top);
    }
    return n;
}

// Narrows [t0, t1] to where a + d * t lies in [0, size]; false when nothing
// of it does (also for values that are not numbers).
bool ClipAxis(float a, float d, float size, float& t0, float& t1)
{
    if (d == 0.0f)
        return a >= 0.0f && a <= size;
    float enter = (0.0f - a) / d, leave = (size - a) / d;
    if (enter > leave)
        std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    return t0 <= t1;
}

// The cell (0 .. cells - 1) a path at u moving by d is in: on a boundary,
// the one it moves into.
int CellOf(float u, float d, int cells)
{
    float f = std::floor(u);
    if (d < 0.0f && u == f)
        f -= 1.0f;
    return static_cast<int>(std::min(std::max(f, 0.0f), static_cast<float>(cells - 1)));
}

}

EffectCollision::EffectCollision(const std::vector<EffectCollider>& colliders, EffectCollisionResponse response,
                                 float restitution, float friction, int runLength)
    : response(response), restitution(Clamp01(restitution)), friction(Clamp01(friction))
{
    for (const EffectCollider& c : colliders) {
        Solid s;
        s.kind = c.kind;
        s.local = c.point;
        switch (c.kind) {
        case COLLIDER_PLANE: {
            const float length = Length(c.normal);
            if (!Finite(c.point) || !(length > 0.0f) || !std::isfinite(length))
                continue;
            s.normal = c.normal * (1.0f / length);
            break;
        }
        case COLLIDER_BOX: {
            if (!Finite(c.point) || !Finite(c.halfSize))
                continue;
            s.half = Abs(c.halfSize);
            const float axisLength = Length(c.axis);
            const bool turned = axisLength > 0.0f && std::isfinite(axisLength) && std::isfinite(c.angle) &&
                                c.angle != 0.0f;
            const Vector3 units[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
            for (int k = 0; k < 3; ++k)
                s.axes[k] = turned ? units[k].RotateAboutAxis(c.angle, c.axis).Normalized() : units[k];
            s.reach = Abs(s.axes[0]) * s.half.x + Abs(s.axes[1]) * s.half.y + Abs(s.axes[2]) * s.half.z;
            s.margin = MarginFor(Largest(c.point) + Largest(s.half));
            s.reach += Vector3(s.margin, s.margin, s.margin);
            if (!Finite(s.reach))
                continue;
            break;
        }
        case COLLIDER_SPHERE:
            if (!Finite(c.point) || !std::isfinite(c.radius))
                continue;
            s.radius = std::fabs(c.radius);
            s.margin = MarginFor(Largest(c.point) + s.radius);
            s.reach = Vector3(s.radius + s.margin, s.radius + s.margin, s.radius + s.margin);
            if (!Finite(s.reach))
                continue;
            break;
        case COLLIDER_HEIGHT_GRID: {
            if (!c.grid.IsValid())
                continue;
            Ground g;
            g.grid = c.grid;
            float lowest = INFINITE, highest = -INFINITE;
            for (float h : g.grid.heights)
                if (std::isfinite(h)) {
                    lowest = std::min(lowest, h);
                    highest = std::max(highest, h);
                }
            if (!std::isfinite(lowest))
                lowest = highest = 0.0f;
            for (float& h : g.grid.heights)
                h = std::isfinite(h) ? h : lowest;
            const int columns = g.grid.columns, rows = g.grid.rows;
            g.cellWidth = g.grid.width / static_cast<float>(columns - 1);
            g.cellDepth = g.grid.depth / static_cast<float>(rows - 1);
            if (!(g.cellWidth > 0.0f) || !(g.cellDepth > 0.0f))
                continue;
            g.toCellX = 1.0f / g.cellWidth;
            g.toCellZ = 1.0f / g.cellDepth;
            if (!std::isfinite(g.toCellX) || !std::isfinite(g.toCellZ))
                continue;
            g.top = highest;
            // The highest sample of each block of GROUND_BLOCK x GROUND_BLOCK
            // cells (fewer at the far edges), its border included.
            g.blocksAcross = (columns - 2) / GROUND_BLOCK + 1;
            const int blocksDown = (rows - 2) / GROUND_BLOCK + 1;
            g.blockTop.assign(static_cast<std::size_t>(g.blocksAcross) * blocksDown, -INFINITE);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column) {
                    const float h = g.grid.heights[static_cast<std::size_t>(row) * columns + column];
                    // A sample on a block's border belongs to the blocks on
                    // both sides.
                    for (int bz = std::max(row - 1, 0) / GROUND_BLOCK; bz <= std::min(row, rows - 2) / GROUND_BLOCK; ++bz)
                        for (int bx = std::max(column - 1, 0) / GROUND_BLOCK;
                             bx <= std::min(column, columns - 2) / GROUND_BLOCK; ++bx) {
                            float& top = g.blockTop[static_cast<std::size_t>(bz) * g.blocksAcross + bx];
                            top = std::max(top, h);
                        }
                }
            // The highest corner of each cell.
            g.cellTop.resize(static_cast<std::size_t>(columns - 1) * (rows - 1));
            for (int row = 0; row + 1 < rows; ++row)
                for (int column = 0; column + 1 < columns; ++column) {
                    const float* h = g.grid.heights.data() + static_cast<std::size_t>(row) * columns + column;
                    g.cellTop[static_cast<std::size_t>(row) * (columns - 1) + column] =
                        std::max(std::max(h[0], h[1]), std::max(h[columns], h[columns + 1]));
                }
            s.margin = MarginFor(std::max(std::fabs(lowest), std::fabs(highest)));
            s.ground = static_cast<int>(grounds.size());
            s.local = Vector3();
            grounds.push_back(std::move(g));
            break;
        }
        default:
            continue;
        }
        solids.push_back(s);
    }
    if (!solids.empty()) {
        const std::size_t run = static_cast<std::size_t>(std::max(runLength, 0));
        marks.assign(run, 0);
        candidates.assign(run, 0);
        for (Ground& g : grounds)
            g.hits.assign(run, GroundHitAt());
        hits.assign(run, CollisionHit());
        found.t.assign(run, 0.0f);
        found.who.assign(run, -1);
        found.at.assign(run, Vector3());
        found.normal.assign(run, Vector3());
    }
    Place(Vector3());
}

void EffectCollision::Place(const Vector3& at)
{
    origin = at;
    for (Solid& s : solids)
        s.point = s.local + at;
}

int EffectCollision::Find(const CollisionTargets& targets)
{
    const int count = std::min(targets.count, static_cast<int>(marks.size()));
    if (count <= 0)
        return 0;
    if (response == COLLISION_STICK) {
        HoldStuck(targets.px, targets.py, targets.pz, targets.previousX, targets.previousY, targets.previousZ,
                  targets.vx, targets.vy, targets.vz, targets.stuck, count);
    }
    // The cheap marks: planes, boxes and spheres in sweeps of a group each,
    // then each height grid.
    std::uint32_t* mark = marks.data();
    std::uint32_t keep = 0;
    MarkGroup group;
    ClearMarkGroup(group);
    int planes = 0, boxes = 0;
    auto sweep = [&]() {
        MarkGroupPaths(mark, targets.px, targets.py, targets.pz, targets.previousX, targets.previousY,
                       targets.previousZ, group, keep, count);
        keep = ~0u;
        ClearMarkGroup(group);
        planes = boxes = 0;
    };
    for (std::size_t k = 0; k < solids.size(); ++k) {
        const Solid& s = solids[k];
        if (s.kind == COLLIDER_PLANE) {
            group.pointX[planes] = s.point.x;
            group.pointY[planes] = s.point.y;
            group.pointZ[planes] = s.point.z;
            group.normalX[planes] = s.normal.x;
            group.normalY[planes] = s.normal.y;
            group.normalZ[planes] = s.normal.z;
            group.planeBit[planes] = MarkBit(k);
            if (++planes == 2)
                sweep();
        } else if (s.kind == COLLIDER_BOX || s.kind == COLLIDER_SPHERE) {
            const Vector3 lo = s.point - s.reach, hi = s.point + s.reach;
            group.loX[boxes] = lo.x;
            group.loY[boxes] = lo.y;
            group.loZ[boxes] = lo.z;
            group.hiX[boxes] = hi.x;
            group.hiY[boxes] = hi.y;
            group.hiZ[boxes] = hi.z;
            group.boxBit[boxes] = MarkBit(k);
            if (++boxes == 4)
                sweep();
        }
    }
    if (planes > 0 || boxes > 0)
        sweep();
    if (keep == 0)
        std::memset(mark, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < solids.size(); ++k)
        if (solids[k].kind == COLLIDER_HEIGHT_GRID)
            MarkGround(solids[k], MarkBit(k), targets);

    // The exact tests, collider by collider, of the paths marked for it. Of
    // several hits the earliest along the path wins, the first in the list
    // on a tie.
    int* listed = candidates.data();
    const int listedCount = GatherMarked(listed, mark, count);
    Found& first = found;
    for (int c = 0; c < listedCount; ++c) {
        first.t[c] = INFINITE;
        first.who[c] = -1;
    }
    for (std::size_t k = 0; k < solids.size(); ++k) {
        const Solid& s = solids[k];
        const std::uint32_t bit = MarkBit(k);
        for (int c = 0; c < listedCount; ++c) {
            const int i = listed[c];
            if (!(mark[i] & bit))
                continue;
            const Vector3 a(targets.previousX[i], targets.previousY[i], targets.previousZ[i]);
            const Vector3 b(targets.px[i], targets.py[i], targets.pz[i]);
            float t = 0.0f;
            Vector3 normal, at;
            bool hit = false;
            switch (s.kind) {
            case COLLIDER_PLANE:
                hit = PlaneHit(s, a, b, t, normal, at);
                break;
            case COLLIDER_BOX:
                hit = BoxHit(s, a, b, t, normal, at);
                break;
            case COLLIDER_SPHERE:
                hit = SphereHit(s, a, b, t, normal, at);
                break;
            case COLLIDER_HEIGHT_GRID:
                if (bit == MarkBit(31)) {
                    // The bit is shared: the path may not have been tested.
                    hit = GroundHit(s, a, b, t, normal, at);
                } else {
                    // Marked only where it hits, and the hit kept.
                    const GroundHitAt& kept = grounds[static_cast<std::size_t>(s.ground)].hits[static_cast<std::size_t>(i)];
                    t = kept.t;
                    normal = kept.normal;
                    at = kept.at;
                    hit = true;
                }
                break;
            }
            if (hit && t < first.t[c]) {
                first.t[c] = t;
                first.who[c] = static_cast<int>(k);
                first.at[c] = at;
                first.normal[c] = normal;
            }
        }
    }
    // Each hit particle to the place of its hit, but stuck ones.
    int hitCount = 0;
    for (int c = 0; c < listedCount; ++c) {
        const int i = listed[c];
        if (first.who[c] < 0 || (response == COLLISION_STICK && targets.stuck[i] != 0.0f))
            continue;
        targets.px[i] = first.at[c].x;
        targets.py[i] = first.at[c].y;
        targets.pz[i] = first.at[c].z;
        CollisionHit& hit = hits[static_cast<std::size_t>(hitCount++)];
        hit.index = i;
        hit.normal = first.normal[c];
    }
    return hitCount;
}

void EffectCollision::Respond(const CollisionTargets& targets, int hitCount) const
{
    const float keep = 1.0f - friction;
    for (int k = 0; k < hitCount; ++k) {
        const CollisionHit& hit = hits[static_cast<std::size_t>(k)];
        const int i = hit.index;
        switch (response) {
        case COLLISION_STICK:
            targets.vx[i] = targets.vy[i] = targets.vz[i] = 0.0f;
            targets.stuck[i] = 1.0f;
            break;
        case COLLISION_DIE:
            targets.age[i] = targets.life[i];
            break;
        default: {
            // Moving into the surface: `restitution` of the speed along the
            // normal, turned back, and 1 - `friction` of the speed along the
            // surface. One taken out of a solid while already moving away
            // keeps its velocity.
            const Vector3 n = hit.normal;
            const float into = targets.vx[i] * n.x + targets.vy[i] * n.y + targets.vz[i] * n.z;
            if (into < 0.0f) {
                const float px = n.x * into, py = n.y * into, pz = n.z * into;
                targets.vx[i] = (targets.vx[i] - px) * keep - px * restitution;
                targets.vy[i] = (targets.vy[i] - py) * keep - py * restitution;
                targets.vz[i] = (targets.vz[i] - pz) * keep - pz * restitution;
            }
            break;
        }
        }
    }
}

// The path against the plane through the solid's point facing its normal:
// a path that ends behind it hits it where it crosses it, or at its start
// when it starts behind it (taken out onto the plane). The point is placed
// on the plane; where rounding leaves it just behind, it is nudged out by a
// few float steps of its size.
bool EffectCollision::PlaneHit(const Solid& s, const Vector3& a, const Vector3& b, float& t, Vector3& normal,
                               Vector3& at) const
{
    const Vector3& p = s.point;
    const Vector3& n = s.normal;
    const float end = PlaneDistance(b.x, b.y, b.z, p, n);
    if (!(end < 0.0f))
        return false;
    const float start = PlaneDistance(a.x, a.y, a.z, p, n);
    float cx, cy, cz;
    if (start > 0.0f) {
        t = start / (start - end);
        cx = a.x + (b.x - a.x) * t;
        cy = a.y + (b.y - a.y) * t;
        cz = a.z + (b.z - a.z) * t;
    } else {
        t = 0.0f;
        cx = a.x - n.x * start;
        cy = a.y - n.y * start;
        cz = a.z - n.z * start;
    }
    const float first = PlaneDistance(cx, cy, cz, p, n);
    const float size = std::fabs(cx) + std::fabs(cy) + std::fabs(cz) + 1.0f;
    const float out = first < 0.0f ? 4.0f * std::numeric_limits<float>::epsilon() * size - first : 0.0f;
    cx += n.x * out;
    cy += n.y * out;
    cz += n.z * out;
    at = Vector3(cx, cy, cz);
    normal = n;
    return true;
}

bool EffectCollision::BoxHit(const Solid& s, const Vector3& a, const Vector3& b, float& t, Vector3& normal,
                             Vector3& at) const
{
    const Vector3 ra = a - s.point, rb = b - s.point;
    const float la[3] = {Inner(ra, s.axes[0]), Inner(ra, s.axes[1]), Inner(ra, s.axes[2])};
    const float lb[3] = {Inner(rb, s.axes[0]), Inner(rb, s.axes[1]), Inner(rb, s.axes[2])};
    const float half[3] = {s.half.x, s.half.y, s.half.z};
    float placed[3] = {la[0], la[1], la[2]};
    int face = -1;
    float side = 1.0f;
    if (std::fabs(la[0]) < half[0] && std::fabs(la[1]) < half[1] && std::fabs(la[2]) < half[2]) {
        // Inside: out through the nearest face.
        float nearest = INFINITE;
        for (int k = 0; k < 3; ++k)
            if (half[k] - std::fabs(la[k]) < nearest) {
                nearest = half[k] - std::fabs(la[k]);
                face = k;
            }
        side = la[face] >= 0.0f ? 1.0f : -1.0f;
        t = 0.0f;
    } else {
        float enter = -INFINITE, leave = INFINITE;
        for (int k = 0; k < 3; ++k) {
            const float d = lb[k] - la[k];
            if (d == 0.0f) {
                if (!(std::fabs(la[k]) <= half[k]))
                    return false;
                continue;
            }
            float near = (-half[k] - la[k]) / d, far = (half[k] - la[k]) / d;
            if (near > far)
                std::swap(near, far);
            if (near > enter) {
                enter = near;
                face = k;
                side = d > 0.0f ? -1.0f : 1.0f;
            }
            leave = std::min(leave, far);
        }
        if (face < 0 || !(enter <= leave) || !(enter <= 1.0f) || !(leave >= 0.0f))
            return false;
        t = std::max(enter, 0.0f);
        for (int k = 0; k < 3; ++k)
            placed[k] = la[k] + (lb[k] - la[k]) * t;
    }
    placed[face] = side * (half[face] + s.margin);
    at = s.point + s.axes[0] * placed[0] + s.axes[1] * placed[1] + s.axes[2] * placed[2];
    normal = s.axes[face] * side;
    return true;
}

bool EffectCollision::SphereHit(const Solid& s, const Vector3& a, const Vector3& b, float& t, Vector3& normal,
                                Vector3& at) const
{
    const Vector3 m = a - s.point;
    const float mm = Inner(m, m), rr = s.radius * s.radius;
    if (mm < rr) {
        // Inside: out along the radius (up from the very centre).
        const float length = std::sqrt(mm);
        normal = length > 0.0f ? m * (1.0f / length) : Vector3(0, 1, 0);
        t = 0.0f;
    } else {
        const Vector3 d = b - a;
        const float dd = Inner(d, d), md = Inner(m, d);
        if (!(dd > 0.0f) || !(md < 0.0f))
            return false;
        const float disc = md * md - dd * (mm - rr);
        if (!(disc >= 0.0f))
            return false;
        t = std::max((-md - std::sqrt(disc)) / dd, 0.0f);
        if (!(t <= 1.0f))
            return false;
        normal = (m + d * t).Normalized();
        if (!(Inner(normal, normal) > 0.0f))
            normal = Vector3(0, 1, 0);
    }
    at = s.point + normal * (s.radius + s.margin);
    return true;
}

void EffectCollision::MarkGround(const Solid& s, std::uint32_t bit, const CollisionTargets& targets)
{
    Ground& g = grounds[static_cast<std::size_t>(s.ground)];
    const HeightGrid& grid = g.grid;
    // First, without a branch each, the paths that reach below the grid's
    // highest point: most paths of a step are above it.
    int* low = candidates.data();
    const int lowCount = GatherBelow(low, targets.py, targets.previousY, g.top + origin.y, targets.count);
    const float x0 = grid.minX + origin.x, z0 = grid.minZ + origin.z;
    const float toCellX = g.toCellX, toCellZ = g.toCellZ;
    const float lastX = static_cast<float>(grid.columns - 1), lastZ = static_cast<float>(grid.rows - 1);
    std::uint32_t* mark = marks.data();
    const int cellsAcross = grid.columns - 1;
    // Then each of those beside the grid, or above the highest corner of
    // the one cell it stays in, or above the highest point of the blocks of
    // cells it crosses, is passed over; the rest are tested exactly here
    // and marked where they hit, the hit kept for the exact pass.
    for (int k = 0; k < lowCount; ++k) {
        const int i = low[k];
        const float ux = (targets.px[i] - x0) * toCellX, uz = (targets.pz[i] - z0) * toCellZ;
        const float wx = (targets.previousX[i] - x0) * toCellX, wz = (targets.previousZ[i] - z0) * toCellZ;
        if (std::max(ux, wx) < 0.0f || std::min(ux, wx) > lastX || std::max(uz, wz) < 0.0f ||
            std::min(uz, wz) > lastZ)
            continue;
        if (ux >= 0.0f && ux < lastX && uz >= 0.0f && uz < lastZ && wx >= 0.0f && wx < lastX && wz >= 0.0f &&
            wz < lastZ) {
            const float bottom = std::min(targets.py[i], targets.previousY[i]) - origin.y;
            const int column = static_cast<int>(ux), row = static_cast<int>(uz);
            const int fromColumn = static_cast<int>(wx), fromRow = static_cast<int>(wz);
            float top;
            if (column == fromColumn && row == fromRow) {
                // The block's highest point first: it is in the cache.
                const std::size_t block =
                    static_cast<std::size_t>(row / GROUND_BLOCK) * g.blocksAcross + column / GROUND_BLOCK;
                if (!(bottom < g.blockTop[block]))
                    continue;
                top = g.cellTop[static_cast<std::size_t>(row) * cellsAcross + column];
            } else {
                top = -INFINITE;
                const int lastBlockX = std::max(column, fromColumn) / GROUND_BLOCK;
                const int lastBlockZ = std::max(row, fromRow) / GROUND_BLOCK;
                for (int bz = std::min(row, fromRow) / GROUND_BLOCK; bz <= lastBlockZ; ++bz)
                    for (int bx = std::min(column, fromColumn) / GROUND_BLOCK; bx <= lastBlockX; ++bx)
                        top = std::max(top, g.blockTop[static_cast<std::size_t>(bz) * g.blocksAcross + bx]);
            }
            if (!(bottom < top))
                continue;
        }
        const Vector3 a(targets.previousX[i], targets.previousY[i], targets.previousZ[i]);
        const Vector3 b(targets.px[i], targets.py[i], targets.pz[i]);
        GroundHitAt& hit = g.hits[static_cast<std::size_t>(i)];
        if (GroundHit(s, a, b, hit.t, hit.normal, hit.at))
            mark[i] |= bit;
    }
}

bool EffectCollision::GroundHit(const Solid& s, const Vector3& worldA, const Vector3& worldB, float& t,
                                Vector3& normal, Vector3& at) const
{
    const Ground& g = grounds[static_cast<std::size_t>(s.ground)];
    const HeightGrid& grid = g.grid;
    const Vector3 a = worldA - origin, b = worldB - origin;
    // The path in cells: u along x, v along z.
    const float ax = (a.x - grid.minX) * g.toCellX, az = (a.z - grid.minZ) * g.toCellZ;
    const float bx = (b.x - grid.minX) * g.toCellX, bz = (b.z - grid.minZ) * g.toCellZ;
    const float dx = bx - ax, dz = bz - az;
    const int cellsX = grid.columns - 1, cellsZ = grid.rows - 1;
    const float lastX = static_cast<float>(cellsX), lastZ = static_cast<float>(cellsZ);
    float height = 0.0f;
    bool hit = false;
    if (ax >= 0.0f && az >= 0.0f && bx >= 0.0f && bz >= 0.0f && ax < lastX && bx < lastX && az < lastZ &&
        bz < lastZ && static_cast<int>(ax) == static_cast<int>(bx) && static_cast<int>(az) == static_cast<int>(bz)) {
        // Most paths of a step stay in one cell.
        hit = CellHit(g, static_cast<int>(ax), static_cast<int>(az), a, b, ax, az, dx, dz, 0.0f, 1.0f, t, normal,
                      height);
    } else {
        float t0 = 0.0f, t1 = 1.0f;
        if (!ClipAxis(ax, dx, lastX, t0, t1) || !ClipAxis(az, dz, lastZ, t0, t1))
            return false;
        int column = CellOf(ax + dx * t0, dx, cellsX), row = CellOf(az + dz * t0, dz, cellsZ);
        float from = t0;
        // Through the cells the path crosses, in order: at most one per
        // column and row boundary.
        for (int guard = cellsX + cellsZ + 1; guard > 0 && !hit; --guard) {
            const float tx = dx > 0.0f   ? (static_cast<float>(column + 1) - ax) / dx
                             : dx < 0.0f ? (static_cast<float>(column) - ax) / dx
                                         : INFINITE;
            const float tz = dz > 0.0f   ? (static_cast<float>(row + 1) - az) / dz
                             : dz < 0.0f ? (static_cast<float>(row) - az) / dz
                                         : INFINITE;
            const float to = std::max(std::min(std::min(tx, tz), t1), from);
            hit = CellHit(g, column, row, a, b, ax, az, dx, dz, from, to, t, normal, height);
            if (hit || to >= t1)
                break;
            if (tx <= tz)
                column += dx > 0.0f ? 1 : -1;
            else
                row += dz > 0.0f ? 1 : -1;
            if (column < 0 || column >= cellsX || row < 0 || row >= cellsZ)
                return false;
            from = to;
        }
    }
    if (!hit)
        return false;
    // On the ground, a margin above it.
    at = a + (b - a) * t;
    at.y = std::max(at.y, height + s.margin);
    at = at + origin;
    return true;
}

// The path's part [from, to] in cell (column, row): each of the cell's two
// triangles is a plane, so the height above the ground is linear along the
// path within each. On a hit, `height` is the ground's there.
bool EffectCollision::CellHit(const Ground& g, int column, int row, const Vector3& a, const Vector3& b, float ax,
                              float az, float dx, float dz, float from, float to, float& t, Vector3& normal,
                              float& height) const
{
    const HeightGrid& grid = g.grid;
    const int columns = grid.columns;
    const float* h = grid.heights.data() + static_cast<std::size_t>(row) * columns + column;
    const float h00 = h[0], h10 = h[1], h01 = h[columns], h11 = h[columns + 1];
    const float u0 = ax - static_cast<float>(column), v0 = az - static_cast<float>(row);
    // u - v along the path: 0 on the diagonal, the split of the two parts.
    const float slope = dx - dz;
    float pieces[3] = {from, to, to};
    int ends = 2;
    if (slope != 0.0f) {
        const float across = -(u0 - v0) / slope;
        if (across > from && across < to) {
            pieces[1] = across;
            ends = 3;
        }
    }
    const float dy = b.y - a.y;
    for (int p = 0; p + 1 < ends; ++p) {
        const float s0 = pieces[p], s1 = pieces[p + 1];
        const float middle = 0.5f * (s0 + s1);
        float du, dv;
        if ((u0 + dx * middle) - (v0 + dz * middle) >= 0.0f) {
            du = h10 - h00;
            dv = h11 - h10;
        } else {
            du = h11 - h01;
            dv = h01 - h00;
        }
        auto ground = [&](float s) { return h00 + (u0 + dx * s) * du + (v0 + dz * s) * dv; };
        const float f0 = a.y + dy * s0 - ground(s0), f1 = a.y + dy * s1 - ground(s1);
        if (f0 < 0.0f) {
            t = s0;
        } else if (f1 < 0.0f) {
            t = s0 + (s1 - s0) * (f0 / (f0 - f1));
        } else {
            continue;
        }
        height = ground(t);
        normal = Vector3(-du * g.toCellX, 1.0f, -dv * g.toCellZ).Normalized();
        return true;
    }
    return false;
}
