#pragma once

#include "EffectCollider.h"

#include <cstdint>
#include <vector>

// The arrays of a run of particles that collision reads and changes (arrays
// of one pool that do not overlap).
struct CollisionTargets {
    float* px;
    float* py;
    float* pz;
    // Where each particle was at the start of the step.
    const float* previousX;
    const float* previousY;
    const float* previousZ;
    float* vx;
    float* vy;
    float* vz;
    float* age;
    const float* life;
    // 1 for a particle stuck to a collider, else 0.
    float* stuck;
    int count;
};

// A particle that hit a collider in the step: its index in the run and the
// unit normal of the surface at the hit, facing out of the solid.
struct CollisionHit {
    int index = 0;
    Vector3 normal;
};

// A layer's colliders as the step tests them, and the response it gives a
// particle that hits one. Made once with the layer: finding and answering
// hits never allocates.
//
// A step is tested in two parts over each run of particles. Find tests each
// particle's path of the step (from its previous position to its position)
// against the colliders: a cheap sweep over the whole run first marks the
// paths that may reach a plane, a box or a sphere (those that end behind a
// plane; those near a box's or a sphere's bounds), and a height grid marks
// the paths that hit it (below its highest point, then below the highest
// corner of the cell, or the highest point of the blocks of cells, the path
// is in, the path is tested exactly). Only the marked paths are then tested
// exactly, collider by collider. Of several colliders on a path, the
// earliest hit along it wins (the first in the list on a tie). A hit
// particle is placed on the surface at the hit, on the outside; the rest of
// its motion in that step is dropped (the next step goes on from there).
// Respond then changes the velocity (or sticks or kills the particle); in
// between the caller may read each hit particle at its hit with the
// velocity it hit with.
class EffectCollision {
public:
    EffectCollision() = default;
    // `restitution` and `friction` are taken between 0 and 1 (not a number
    // counts as 0); `runLength` is the most particles one Find gets.
    EffectCollision(const std::vector<EffectCollider>& colliders, EffectCollisionResponse response, float restitution,
                    float friction, int runLength);

    // No collider to test.
    bool IsEmpty() const { return solids.empty(); }
    // Moves the colliders to an effect at `origin` (their points are in the
    // effect's space).
    void Place(const Vector3& origin);

    // Holds stuck particles where they are, finds the hits of the step and
    // puts each hit particle on the surface it hit. Returns the number of
    // hits, read with Hit(0 .. count - 1) in particle order.
    int Find(const CollisionTargets& targets);
    const CollisionHit& Hit(int k) const { return hits[static_cast<std::size_t>(k)]; }
    // The response to the first `hitCount` hits of the last Find.
    void Respond(const CollisionTargets& targets, int hitCount) const;

private:
    struct Solid {
        EffectColliderKind kind = COLLIDER_PLANE;
        // The point in the effect's space, and where it is after Place.
        Vector3 local;
        Vector3 point;
        // Plane: unit normal. Box: its unit axes and half sizes.
        Vector3 normal;
        Vector3 axes[3];
        Vector3 half;
        float radius = 0.0f;
        // Half the size of a box around the solid (box, sphere).
        Vector3 reach;
        // Outward distance a particle is placed off the surface, so that
        // rounding never leaves it just inside.
        float margin = 0.0f;
        // COLLIDER_HEIGHT_GRID: the index in `grounds`.
        int ground = -1;
    };
    // The hit of a path with a height grid, found while marking.
    struct GroundHitAt {
        float t = 0.0f;
        Vector3 normal;
        Vector3 at;
    };
    struct Ground {
        // The grid in the effect's space, heights made finite.
        HeightGrid grid;
        // The highest height, and the highest of each block of cells
        // (blocksAcross a row).
        float top = 0.0f;
        std::vector<float> blockTop;
        int blocksAcross = 1;
        // The highest corner of each cell (columns - 1 a row).
        std::vector<float> cellTop;
        float cellWidth = 1.0f;
        float cellDepth = 1.0f;
        float toCellX = 1.0f;
        float toCellZ = 1.0f;
        // Per particle of a run: its hit, where the marks say it hits.
        std::vector<GroundHitAt> hits;
    };

    // The hit of the path a -> b with one collider: its fraction of the
    // path, the surface normal and the point to place the particle at.
    bool PlaneHit(const Solid& s, const Vector3& a, const Vector3& b, float& t, Vector3& normal, Vector3& at) const;
    bool BoxHit(const Solid& s, const Vector3& a, const Vector3& b, float& t, Vector3& normal, Vector3& at) const;
    bool SphereHit(const Solid& s, const Vector3& a, const Vector3& b, float& t, Vector3& normal, Vector3& at) const;
    bool GroundHit(const Solid& s, const Vector3& a, const Vector3& b, float& t, Vector3& normal, Vector3& at) const;
    bool CellHit(const Ground& g, int column, int row, const Vector3& a, const Vector3& b, float ax, float az,
                 float dx, float dz, float from, float to, float& t, Vector3& normal, float& height) const;
    void MarkGround(const Solid& s, std::uint32_t bit, const CollisionTargets& targets);

    std::vector<Solid> solids;
    std::vector<Ground> grounds;
    EffectCollisionResponse response = COLLISION_BOUNCE;
    float restitution = 0.0f;
    float friction = 0.0f;
    Vector3 origin;
    // Per particle of a run: a bit for each collider its path may reach.
    std::vector<std::uint32_t> marks;
    // The indices of the particles marked (or, while a height grid marks
    // them, of those below its highest point).
    std::vector<int> candidates;
    // The earliest hit found so far of each marked path (its place in
    // `candidates`): the fraction of the path, the collider (-1: none), the
    // place to put the particle and the normal.
    struct Found {
        std::vector<float> t;
        std::vector<int> who;
        std::vector<Vector3> at;
        std::vector<Vector3> normal;
    };
    Found found;
    std::vector<CollisionHit> hits;
};
