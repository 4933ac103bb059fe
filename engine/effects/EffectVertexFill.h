#pragma once

#include "EffectTrails.h"
#include "LayerSettings.h"
#include "ParticlePool.h"

#include <vector>

// One corner of a drawn particle, interleaved as GL's vertex arrays read it:
// position, texture coordinates, colour (all floats).
struct EffectVertex {
    float x, y, z;
    float s, t;
    float r, g, b, a;
};

// Turns one layer's particle pool into one vertex array, with no GL: the
// drawing step hands the result to a single draw call. Point sprites take one
// vertex a particle (GL_POINTS); trails and ribbons are triangle strips
// (GL_TRIANGLE_STRIP), two vertices a point, the trails of a layer joined
// into one strip by repeating the last vertex of one and the first of the
// next; every other mode four vertices a particle (GL_QUADS: bottom-left,
// bottom-right, top-right, top-left as the texture sees them).
//
// A strip runs from its tail to its head, each point's two vertices on either
// side of it along the cross product of the strip's direction there and the
// direction to the camera, apart by the width: the particle's size times the
// trailWidth curve, at the point's fraction of the strip's length from the
// head (0) to the tail (1). Its colour is the particle's times the trailColor
// gradient there; texture s is that fraction, t 0 on one side and 1 on the
// other. A trail's points are its recorded ones, newest first, after its head
// at the particle's drawn position (a point recorded at the particle's
// position in the last step is left out: the head, drawn between the last
// two steps, has not reached it yet). A ribbon's points are the live
// particles at their drawn positions, the newest its head.
//
// Texture coordinates put the top row of the picture (t = 0, as pictures are
// uploaded) at the top of each quad, and pick the particle's flipbook frame:
// frame f is the cell in column f % columns, row f / columns, rows counted
// from the top of the picture.
//
// Layers blended by alpha or premultiplied alpha are filled farthest first by
// depth along the view, so nearer particles cover farther ones (ties keep the
// pool's order; trails go by their heads; a ribbon keeps its own order). Premultiplied layers get their colour multiplied by its
// alpha, as a premultiplied texture expects of the colour it is modulated by.
// Lit layers also get a normal a vertex (world space, unit length): the
// quad's face on the camera's side, bent out 45 degrees towards each corner
// for NORMALS_SPHERICAL; point sprites the direction back to the camera.
// All memory is taken when the fill is made.
class EffectVertexFill {
public:
    // Room for `settings.capacity` particles, drawn as `settings` says.
    explicit EffectVertexFill(const LayerSettings& settings);

    // Fills the vertices of the live particles of `pool` (at most the
    // capacity), each placed at previous + (position - previous) x
    // `blendFactor`, seen through `modelview` (column-major, the camera's
    // view). Particles at a position that is not finite are left out, and so
    // are trail points that are not. Trails and ribbons need the layer's
    // `trails` (without them they fill nothing). Returns the number of
    // vertices.
    int Fill(const ParticlePool& pool, float blendFactor, const float modelview[16],
             const EffectTrails* trails = nullptr);

    const EffectVertex* Vertices() const { return vertices.data(); }
    int VertexCount() const { return vertexCount; }
    // At most: 1 for point sprites, 4 for quads, 2 a trail point and 2 to
    // join for trails, 2 for a ribbon (and 2 more in all).
    int VerticesPerParticle() const
    {
        return mode == DRAW_POINT_SPRITES ? 1 : mode == DRAW_TRAILS ? 2 * trailPoints + 2 : mode == DRAW_RIBBON ? 2 : 4;
    }
    // True for trails and ribbons: the vertices are one triangle strip.
    bool Strips() const { return mode == DRAW_TRAILS || mode == DRAW_RIBBON; }
    // Point sprites: the size of each vertex's particle in world units (0
    // for a size that is not a positive number), in the vertices' order.
    const float* Sizes() const { return sizes.data(); }
    // Point sprites: the mean size of the particles filled, in world units
    // (0 when none), for drawing them all at one size.
    float PointSize() const { return pointSize; }
    // Lit layers: three floats (x, y, z) a vertex, in the vertices' order;
    // null for a layer that is not lit.
    const float* Normals() const { return normals.empty() ? nullptr : normals.data(); }
    EffectDrawMode Mode() const { return mode; }
    EffectBlend Blend() const { return blend; }
    // True when the fill orders particles back to front.
    bool Sorts() const { return blend != BLEND_ADDITIVE; }

private:
    // One quad particle's values, gathered from the pool's arrays into one
    // cache line so that the fill reads each particle in sorted order from
    // one place instead of a dozen.
    struct alignas(64) QuadParticle {
        Vector3 at;
        float size;
        float rotation;
        float frame;
        float colour[4];
        Vector3 velocity;
    };
    // A particle's depth along the view and its index in `quadParticles`,
    // sorted together so that the sort reads no other memory.
    struct DepthKey {
        float depth;
        int index;
    };

    // The quads' part of Fill: gathers the live particles, sorts them when
    // the blend asks for it and writes their corners. Returns the number of
    // particles kept and the sum of their sizes.
    int FillQuads(const ParticlePool& pool, int count, float blendFactor, const float modelview[16],
                  float& sizeSum);

    // Trails and ribbons: gather the points of each strip into the strip
    // arrays and write them. Return the number of vertices.
    int FillTrails(const ParticlePool& pool, int count, float blendFactor, const float modelview[16],
                   const EffectTrails& trails);
    int FillRibbon(const ParticlePool& pool, int count, float blendFactor, const float modelview[16],
                   const EffectTrails& trails);
    // Writes the strip through the first `count` (2 or more) points of the
    // strip arrays (head first) at `out`, joined to the strip before when
    // `join`, with the first size and colour for all points when `uniform`;
    // returns the end of what it wrote.
    EffectVertex* Strip(EffectVertex* out, int count, bool join, bool uniform, const Vector3& eye,
                        const Vector3& fallbackSide);

    // The four corners of a quad at `centre` spanning `right` and `up` (half
    // extents), showing frame cell `frame`.
    void Quad(EffectVertex* out, const Vector3& centre, const Vector3& right, const Vector3& up, float frame,
              const float colour[4]) const;

    // Lit layers: the normals of the four corners of a quad spanning `right`
    // and `up`, written to `out` (twelve floats).
    void QuadNormals(float* out, const Vector3& right, const Vector3& up, const Vector3& cameraForward) const;

    EffectDrawMode mode;
    EffectBlend blend;
    int capacity;
    float stretch;
    // DRAW_FIXED_AXIS: the quads' right and up, unit vectors square to the
    // axis.
    Vector3 fixedRight;
    Vector3 fixedUp;
    int rows;
    int columns;
    std::vector<EffectVertex> vertices;
    // Point sprites only: one a vertex.
    std::vector<float> sizes;
    // Lit layers only: three a vertex.
    std::vector<float> normals;
    bool lit;
    bool spherical;
    // Back-to-front order: pool indices and their depths.
    std::vector<int> order;
    std::vector<float> depths;
    // Quads only: the gathered particles and their sort keys.
    std::vector<QuadParticle> quadParticles;
    std::vector<DepthKey> keys;
    // Trails and ribbons: the settings, and one strip's points (head first)
    // with their sizes and colours.
    int trailPoints = 0;
    Curve trailWidth;
    Gradient trailColor;
    std::vector<Vector3> stripPoints;
    std::vector<float> stripSizes;
    std::vector<EffectColor> stripColours;
    std::vector<float> stripAlong;
    // The curve's and the gradient's values along one strip.
    std::vector<float> stripWidths;
    std::vector<float> stripRed;
    std::vector<float> stripGreen;
    std::vector<float> stripBlue;
    std::vector<float> stripAlpha;
    // Ribbons: the live particles in their order.
    struct RibbonEntry {
        EffectTrails::RibbonKey key;
        int index;
    };
    std::vector<RibbonEntry> ribbonOrder;
    int vertexCount = 0;
    float pointSize = 0.0f;
};
