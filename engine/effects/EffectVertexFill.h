#pragma once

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
// vertex a particle (GL_POINTS); every other mode four (GL_QUADS: bottom-left,
// bottom-right, top-right, top-left as the texture sees them).
//
// Texture coordinates put the top row of the picture (t = 0, as pictures are
// uploaded) at the top of each quad, and pick the particle's flipbook frame:
// frame f is the cell in column f % columns, row f / columns, rows counted
// from the top of the picture.
//
// Layers blended by alpha or premultiplied alpha are filled farthest first by
// depth along the view, so nearer particles cover farther ones (ties keep the
// pool's order). Premultiplied layers get their colour multiplied by its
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
    // view). Particles at a position that is not finite are left out.
    // Returns the number of vertices.
    int Fill(const ParticlePool& pool, float blendFactor, const float modelview[16]);

    const EffectVertex* Vertices() const { return vertices.data(); }
    int VertexCount() const { return vertexCount; }
    // 1 for point sprites, 4 for quads.
    int VerticesPerParticle() const { return mode == DRAW_POINT_SPRITES ? 1 : 4; }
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
    int vertexCount = 0;
    float pointSize = 0.0f;
};
