#include "effects/EffectVertexFill.h"

#include <algorithm>
#include <cmath>

namespace {

const float PI = 3.14159265358979f;
// Below this length a direction is taken as no direction.
const float TINY = 1e-6f;

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Cross and Length, here where the compiler can inline them into the loops
// over every strip point.
inline Vector3 CrossOf(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float LengthOf(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// `right` and `up` turned about their plane's normal by `degrees`
// (counter-clockwise as seen from the side they face).
void Turn(Vector3& right, Vector3& up, float degrees)
{
    if (degrees == 0.0f || !std::isfinite(degrees))
        return;
    float radians = degrees * PI / 180.0f;
    float c = std::cos(radians), s = std::sin(radians);
    Vector3 turnedRight = right * c + up * s;
    up = up * c - right * s;
    right = turnedRight;
}

void PutNormal(float* out, const Vector3& n)
{
    out[0] = n.x, out[1] = n.y, out[2] = n.z;
}

// The arrays the drawing reads of a pool, and where a particle is drawn
// between its last two steps.
struct DrawnArrays {
    explicit DrawnArrays(const ParticlePool& pool)
        : px(pool.Data(ATTRIBUTE_POSITION_X)), py(pool.Data(ATTRIBUTE_POSITION_Y)),
          pz(pool.Data(ATTRIBUTE_POSITION_Z)), qx(pool.Data(ATTRIBUTE_PREVIOUS_X)),
          qy(pool.Data(ATTRIBUTE_PREVIOUS_Y)), qz(pool.Data(ATTRIBUTE_PREVIOUS_Z)), size(pool.Data(ATTRIBUTE_SIZE)),
          red(pool.Data(ATTRIBUTE_RED)), green(pool.Data(ATTRIBUTE_GREEN)), blue(pool.Data(ATTRIBUTE_BLUE)),
          alpha(pool.Data(ATTRIBUTE_ALPHA))
    {
    }

    Vector3 At(int i, float blendFactor) const
    {
        Vector3 previous(qx[i], qy[i], qz[i]);
        return previous + (Vector3(px[i], py[i], pz[i]) - previous) * blendFactor;
    }

    const float *px, *py, *pz, *qx, *qy, *qz, *size, *red, *green, *blue, *alpha;
};

} // namespace

EffectVertexFill::EffectVertexFill(const LayerSettings& settings)
    : mode(settings.drawMode), blend(settings.blend), capacity(std::max(0, settings.capacity)),
      stretch(std::isfinite(settings.stretch) ? settings.stretch : 0.0f), rows(std::max(1, settings.flipbookRows)),
      columns(std::max(1, settings.flipbookColumns)), lit(settings.lit),
      spherical(settings.normals == NORMALS_SPHERICAL),
      trailPoints(std::clamp(settings.trailPoints, 2, EffectTrails::MAX_POINTS)), trailWidth(settings.trailWidth),
      trailColor(settings.trailColor)
{
    // Fixed-axis quads: the picture's right is square to the axis and to a
    // reference (the world's up, or its -z for an axis (nearly) up or down),
    // its top square to the axis and the right. An axis of no length or not
    // a number counts as up.
    float axisLength = Length(settings.fixedAxis);
    Vector3 axis = axisLength > TINY && std::isfinite(axisLength) ? settings.fixedAxis * (1.0f / axisLength)
                                                                   : Vector3(0, 1, 0);
    Vector3 reference = std::fabs(axis.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(0, 0, -1);
    fixedRight = Normalize(Cross(reference, axis));
    fixedUp = Cross(axis, fixedRight);
    vertices.resize(static_cast<size_t>(capacity) * VerticesPerParticle() + (Strips() ? 2 : 0));
    // Strips are not lit: they have no normals.
    if (lit && !Strips())
        normals.resize(vertices.size() * 3);
    if (Strips()) {
        size_t points = mode == DRAW_TRAILS ? static_cast<size_t>(trailPoints) : static_cast<size_t>(capacity);
        stripPoints.resize(points);
        stripSizes.resize(points);
        stripColours.resize(points);
        stripAlong.resize(points);
        stripWidths.resize(points);
        stripRed.resize(points);
        stripGreen.resize(points);
        stripBlue.resize(points);
        stripAlpha.resize(points);
        if (mode == DRAW_TRAILS)
            keys.resize(static_cast<size_t>(capacity));
        else
            ribbonOrder.resize(static_cast<size_t>(capacity));
    } else if (mode == DRAW_POINT_SPRITES) {
        sizes.resize(static_cast<size_t>(capacity));
        order.resize(static_cast<size_t>(capacity));
        depths.resize(static_cast<size_t>(capacity));
    } else {
        quadParticles.resize(static_cast<size_t>(capacity));
        keys.resize(static_cast<size_t>(capacity));
    }
}

void EffectVertexFill::Quad(EffectVertex* out, const Vector3& centre, const Vector3& right, const Vector3& up,
                            float frame, const float colour[4]) const
{
    int cells = rows * columns;
    int cell = std::isfinite(frame) ? static_cast<int>(frame) : 0;
    cell = std::min(std::max(cell, 0), cells - 1);
    float s0 = static_cast<float>(cell % columns) / columns, s1 = static_cast<float>(cell % columns + 1) / columns;
    float tTop = static_cast<float>(cell / columns) / rows, tBottom = static_cast<float>(cell / columns + 1) / rows;
    const Vector3 corners[4] = {centre - right - up, centre + right - up, centre + right + up, centre - right + up};
    const float s[4] = {s0, s1, s1, s0};
    const float t[4] = {tBottom, tBottom, tTop, tTop};
    for (int i = 0; i < 4; ++i)
        out[i] = EffectVertex{corners[i].x, corners[i].y, corners[i].z, s[i], t[i],
                              colour[0], colour[1], colour[2], colour[3]};
}

void EffectVertexFill::QuadNormals(float* out, const Vector3& right, const Vector3& up,
                                   const Vector3& cameraForward) const
{
    // The face, turned to the camera's side (a quad of no size faces it).
    Vector3 face = Cross(right, up);
    float faceLength = Length(face);
    face = faceLength > TINY && std::isfinite(faceLength) ? face * (1.0f / faceLength) : -cameraForward;
    if (Dot(face, cameraForward) > 0.0f)
        face = -face;
    if (!spherical) {
        for (int i = 0; i < 4; ++i)
            PutNormal(out + 3 * i, face);
        return;
    }
    // Spherical: halfway between the face and the way out to the corner, in
    // the corners' order (bottom-left, bottom-right, top-right, top-left).
    const Vector3 ways[4] = {-right - up, right - up, right + up, up - right};
    for (int i = 0; i < 4; ++i) {
        float wayLength = Length(ways[i]);
        Vector3 outward = wayLength > TINY && std::isfinite(wayLength) ? ways[i] * (1.0f / wayLength) : Vector3();
        PutNormal(out + 3 * i, Normalize(face + outward));
    }
}

int EffectVertexFill::Fill(const ParticlePool& pool, float blendFactor, const float modelview[16],
                           const EffectTrails* trails)
{
    if (!std::isfinite(blendFactor))
        blendFactor = 1.0f;
    int count = std::min(pool.Count(), capacity);
    float sizeSum = 0.0f;
    int kept = 0;
    if (Strips()) {
        pointSize = 0.0f;
        vertexCount = 0;
        if (trails && mode == DRAW_TRAILS && trails->KeepsTrails())
            vertexCount = FillTrails(pool, count, blendFactor, modelview, *trails);
        else if (trails && mode == DRAW_RIBBON && trails->KeepsOrder())
            vertexCount = FillRibbon(pool, count, blendFactor, modelview, *trails);
        return vertexCount;
    }
    if (mode != DRAW_POINT_SPRITES) {
        kept = FillQuads(pool, count, blendFactor, modelview, sizeSum);
        vertexCount = 4 * kept;
        pointSize = kept > 0 ? sizeSum / kept : 0.0f;
        return vertexCount;
    }

    const DrawnArrays d(pool);

    // The particles to fill, in drawing order; depths by pool index.
    for (int i = 0; i < count; ++i) {
        Vector3 at = d.At(i, blendFactor);
        if (!Finite(at))
            continue;
        order[kept++] = i;
        depths[i] = modelview[2] * at.x + modelview[6] * at.y + modelview[10] * at.z + modelview[14];
    }
    if (Sorts()) {
        // Eye-space z is negative in front of the camera: the most negative
        // is the farthest and goes first.
        const std::vector<float>& depth = depths;
        std::sort(order.begin(), order.begin() + kept, [&depth](int a, int b) {
            return depth[a] < depth[b] || (!(depth[b] < depth[a]) && a < b);
        });
    }

    // Back towards the camera: the third row of the view's rotation.
    const Vector3 back(modelview[2], modelview[6], modelview[10]);
    EffectVertex* out = vertices.data();
    for (int k = 0; k < kept; ++k) {
        int i = order[k];
        if (lit)
            PutNormal(&normals[static_cast<size_t>(k) * 3], back);
        Vector3 at = d.At(i, blendFactor);
        float colour[4] = {d.red[i], d.green[i], d.blue[i], d.alpha[i]};
        if (blend == BLEND_PREMULTIPLIED)
            for (int c = 0; c < 3; ++c)
                colour[c] *= colour[3];
        float half = std::isfinite(d.size[i]) && d.size[i] > 0.0f ? d.size[i] * 0.5f : 0.0f;
        sizeSum += 2.0f * half;
        sizes[static_cast<size_t>(k)] = 2.0f * half;
        *out++ = EffectVertex{at.x, at.y, at.z, 0.0f, 0.0f, colour[0], colour[1], colour[2], colour[3]};
    }
    vertexCount = static_cast<int>(out - vertices.data());
    pointSize = kept > 0 ? sizeSum / kept : 0.0f;
    return vertexCount;
}

int EffectVertexFill::FillQuads(const ParticlePool& pool, int count, float blendFactor, const float modelview[16],
                                float& sizeSum)
{
    const DrawnArrays d(pool);
    const float* vx = pool.Data(ATTRIBUTE_VELOCITY_X);
    const float* vy = pool.Data(ATTRIBUTE_VELOCITY_Y);
    const float* vz = pool.Data(ATTRIBUTE_VELOCITY_Z);
    const float* rotation = pool.Data(ATTRIBUTE_ROTATION);
    const float* frame = pool.Data(ATTRIBUTE_FRAME);

    // Gather the particles to fill, in the pool's order (every array read
    // front to back), with their depths.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        Vector3 at = d.At(i, blendFactor);
        if (!Finite(at))
            continue;
        QuadParticle& particle = quadParticles[kept];
        particle.at = at;
        particle.size = d.size[i];
        particle.rotation = rotation[i];
        particle.frame = frame[i];
        particle.colour[0] = d.red[i];
        particle.colour[1] = d.green[i];
        particle.colour[2] = d.blue[i];
        particle.colour[3] = d.alpha[i];
        if (blend == BLEND_PREMULTIPLIED)
            for (int c = 0; c < 3; ++c)
                particle.colour[c] *= particle.colour[3];
        particle.velocity = Vector3(vx[i], vy[i], vz[i]);
        keys[kept] = DepthKey{modelview[2] * at.x + modelview[6] * at.y + modelview[10] * at.z + modelview[14], kept};
        ++kept;
    }
    if (Sorts()) {
        // Eye-space z is negative in front of the camera: the most negative
        // is the farthest and goes first; ties keep the pool's order (the
        // gathered order is the pool's).
        std::sort(keys.begin(), keys.begin() + kept, [](const DepthKey& a, const DepthKey& b) {
            return a.depth < b.depth || (!(b.depth < a.depth) && a.index < b.index);
        });
    }

    // The camera's axes in world space: the rows of the view's rotation.
    const Vector3 cameraRight(modelview[0], modelview[4], modelview[8]);
    const Vector3 cameraUp(modelview[1], modelview[5], modelview[9]);
    const Vector3 cameraForward(-modelview[2], -modelview[6], -modelview[10]);
    const Vector3 right = mode == DRAW_FIXED_AXIS ? fixedRight : cameraRight;
    const Vector3 up = mode == DRAW_FIXED_AXIS ? fixedUp : cameraUp;
    // Sorted particles come from all over the gathered array: ask for each a
    // few particles before it is needed.
    const int AHEAD = 8;
    EffectVertex* out = vertices.data();
    for (int k = 0; k < kept; ++k) {
#if defined(__GNUC__)
        if (k + AHEAD < kept)
            __builtin_prefetch(&quadParticles[keys[k + AHEAD].index]);
#endif
        const QuadParticle& particle = quadParticles[keys[k].index];
        float half = std::isfinite(particle.size) && particle.size > 0.0f ? particle.size * 0.5f : 0.0f;
        sizeSum += 2.0f * half;
        Vector3 halfRight = right * half, halfUp = up * half;
        if (mode == DRAW_STRETCHED) {
            // Long along the velocity (the picture's top at the front): the
            // size plus `stretch` per unit of speed; as wide as the size,
            // turned about the velocity to face the camera. Still particles,
            // and ones flying straight along the view, show as plain
            // camera-facing quads.
            const Vector3& velocity = particle.velocity;
            float speed = Length(velocity);
            if (speed > TINY && std::isfinite(speed)) {
                Vector3 along = velocity * (1.0f / speed);
                Vector3 side = Cross(cameraForward, along);
                float sideLength = Length(side);
                if (sideLength > TINY) {
                    halfRight = side * (half / sideLength);
                    halfUp = along * (half + 0.5f * stretch * speed);
                }
            }
        } else {
            Turn(halfRight, halfUp, particle.rotation);
        }
        Quad(out, particle.at, halfRight, halfUp, particle.frame, particle.colour);
        if (lit)
            QuadNormals(&normals[static_cast<size_t>(out - vertices.data()) * 3], halfRight, halfUp,
                        cameraForward);
        out += 4;
    }
    return kept;
}

namespace {

// The camera's position in the world, from the view's rotation R (rows
// m[0], m[4], m[8] and so on) and translation t: -R^T t.
Vector3 Eye(const float m[16])
{
    return (Vector3(m[0], m[4], m[8]) * m[12] + Vector3(m[1], m[5], m[9]) * m[13] +
            Vector3(m[2], m[6], m[10]) * m[14]) *
           -1.0f;
}

} // namespace

int EffectVertexFill::FillTrails(const ParticlePool& pool, int count, float blendFactor, const float modelview[16],
                                 const EffectTrails& trails)
{
    const DrawnArrays d(pool);

    // The particles with a drawable head, farthest head first when sorted.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        Vector3 at = d.At(i, blendFactor);
        if (!Finite(at))
            continue;
        keys[kept++] = DepthKey{modelview[2] * at.x + modelview[6] * at.y + modelview[10] * at.z + modelview[14], i};
    }
    if (Sorts())
        std::sort(keys.begin(), keys.begin() + kept, [](const DepthKey& a, const DepthKey& b) {
            return a.depth < b.depth || (!(b.depth < a.depth) && a.index < b.index);
        });

    const Vector3 eye = Eye(modelview);
    const Vector3 cameraUp(modelview[1], modelview[5], modelview[9]);
    // The trails' rings and the particles come from all over memory: ask for
    // each a few trails before it is needed.
    const int AHEAD = 4;
    EffectVertex* out = vertices.data();
    for (int k = 0; k < kept; ++k) {
#if defined(__GNUC__)
        if (k + AHEAD < kept) {
            const int next = keys[k + AHEAD].index;
            const EffectTrails::Ring ahead = trails.RingOf(next);
            const char* bytes = reinterpret_cast<const char*>(ahead.ring);
            for (size_t line = 0; line < sizeof(Vector3) * static_cast<size_t>(ahead.size); line += 64)
                __builtin_prefetch(bytes + line);
            __builtin_prefetch(d.px + next);
            __builtin_prefetch(d.py + next);
            __builtin_prefetch(d.pz + next);
            __builtin_prefetch(d.qx + next);
            __builtin_prefetch(d.qy + next);
            __builtin_prefetch(d.qz + next);
        }
#endif
        const int i = keys[k].index;
        const Vector3 position(d.px[i], d.py[i], d.pz[i]);
        int n = 0;
        stripPoints[n++] = d.At(i, blendFactor);
        const EffectTrails::Ring ring = trails.RingOf(i);
        int at = ring.newest, left = ring.count;
        if (left > 0 && ring.ring[at] == position) {
            at = at > 0 ? at - 1 : ring.size - 1;
            --left;
        }
        for (; left > 0 && n < trailPoints; --left) {
            if (Finite(ring.ring[at]))
                stripPoints[n++] = ring.ring[at];
            at = at > 0 ? at - 1 : ring.size - 1;
        }
        if (n < 2)
            continue;
        stripSizes[0] = d.size[i];
        stripColours[0] = EffectColor{d.red[i], d.green[i], d.blue[i], d.alpha[i]};
        out = Strip(out, n, out != vertices.data(), true, eye, cameraUp);
    }
    return static_cast<int>(out - vertices.data());
}

int EffectVertexFill::FillRibbon(const ParticlePool& pool, int count, float blendFactor, const float modelview[16],
                                 const EffectTrails& trails)
{
    const DrawnArrays d(pool);

    int kept = 0;
    for (int i = 0; i < count; ++i) {
        Vector3 at = d.At(i, blendFactor);
        if (Finite(at))
            ribbonOrder[kept++] = RibbonEntry{trails.OrderKey(i), i};
    }
    if (kept < 2)
        return 0;
    std::sort(ribbonOrder.begin(), ribbonOrder.begin() + kept,
              [](const RibbonEntry& a, const RibbonEntry& b) { return a.key < b.key; });
    // The last in the order is the head.
    for (int n = 0; n < kept; ++n) {
        const int i = ribbonOrder[kept - 1 - n].index;
        stripPoints[n] = d.At(i, blendFactor);
        stripSizes[n] = d.size[i];
        stripColours[n] = EffectColor{d.red[i], d.green[i], d.blue[i], d.alpha[i]};
    }
    const Vector3 cameraUp(modelview[1], modelview[5], modelview[9]);
    EffectVertex* end = Strip(vertices.data(), kept, false, false, Eye(modelview), cameraUp);
    return static_cast<int>(end - vertices.data());
}

EffectVertex* EffectVertexFill::Strip(EffectVertex* out, int count, bool join, bool uniform, const Vector3& eye,
                                      const Vector3& fallbackSide)
{
    // The fraction of the length from the head at each point; points equally
    // apart when the strip has no length.
    float* along = stripAlong.data();
    float total = 0.0f;
    along[0] = 0.0f;
    for (int p = 1; p < count; ++p) {
        total += LengthOf(stripPoints[p] - stripPoints[p - 1]);
        along[p] = total;
    }
    if (total > 0.0f && std::isfinite(total)) {
        const float inverse = 1.0f / total;
        for (int p = 0; p < count; ++p)
            along[p] = std::min(along[p] * inverse, 1.0f);
    } else {
        for (int p = 0; p < count; ++p)
            along[p] = static_cast<float>(p) / (count - 1);
    }
    float* width = stripWidths.data();
    float* red = stripRed.data();
    float* green = stripGreen.data();
    float* blue = stripBlue.data();
    float* alpha = stripAlpha.data();
    trailWidth.EvaluateMany(along, width, count);
    trailColor.EvaluateMany(along, red, green, blue, alpha, count);

    // Written from the tail to the head; a point where the strip runs
    // straight at the camera (or doubles back on itself) keeps the side of
    // the point before it.
    Vector3 side = fallbackSide;
    bool first = true;
    for (int p = count - 1; p >= 0; --p) {
        const Vector3& at = stripPoints[p];
        const Vector3 direction = stripPoints[p > 0 ? p - 1 : 0] - stripPoints[p + 1 < count ? p + 1 : p];
        const Vector3 across = CrossOf(direction, eye - at);
        const float length = LengthOf(across);
        if (length > TINY * TINY && std::isfinite(length))
            side = across * (1.0f / length);
        const int q = uniform ? 0 : p;
        const float w = stripSizes[q] * width[p];
        const float half = std::isfinite(w) && w > 0.0f ? 0.5f * w : 0.0f;
        const EffectColor& base = stripColours[q];
        EffectColor colour{red[p] * base.r, green[p] * base.g, blue[p] * base.b, alpha[p] * base.a};
        if (blend == BLEND_PREMULTIPLIED) {
            colour.r *= colour.a;
            colour.g *= colour.a;
            colour.b *= colour.a;
        }
        const float t = along[p];
        const Vector3 a = at + side * half, b = at - side * half;
        const EffectVertex left{a.x, a.y, a.z, t, 0.0f, colour.r, colour.g, colour.b, colour.a};
        const EffectVertex right{b.x, b.y, b.z, t, 1.0f, colour.r, colour.g, colour.b, colour.a};
        if (first && join) {
            // Two triangles of no area to the strip before.
            *out = out[-1];
            ++out;
            *out++ = left;
        }
        first = false;
        *out++ = left;
        *out++ = right;
    }
    return out;
}
