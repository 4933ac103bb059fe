#pragma once

#include "../scene/Vector3.h"
#include "HeightGrid.h"

enum EffectColliderKind {
    // The solid half-space behind a plane through `point`, facing `normal`.
    COLLIDER_PLANE,
    // A solid box centred on `point`, `halfSize` along each of its own axes,
    // those axes turned `angle` degrees about `axis` (right-handed).
    COLLIDER_BOX,
    // A solid ball of `radius` about `point`; particles stay outside it.
    COLLIDER_SPHERE,
    // The solid ground below `grid`, over the grid's rectangle only (see
    // HeightGrid.h): a particle beside the rectangle passes at any height.
    COLLIDER_HEIGHT_GRID,
};

// What a particle does when its path in a step meets a collider.
enum EffectCollisionResponse {
    // Keeps `restitution` of the speed along the surface's normal, turned
    // back, and loses `friction` of the speed along the surface.
    COLLISION_BOUNCE,
    // Stops on the surface and stays there, whatever the forces, for the rest
    // of its life.
    COLLISION_STICK,
    // Dies in that step (a death like that of age).
    COLLISION_DIE,
};

// One solid a layer's particles collide with, in the effect's space like the
// layer's shape: it moves with the effect's position. Particles are points
// (their size does not count), and the whole path of each step, from where
// the particle was to where it moved, is tested, so no speed carries one
// through a thin box or past a plane. A particle that hits is placed on the
// surface where its path met it and the rest of its motion in that step is
// dropped: a bounce goes on from the surface in the next step. A particle found inside a collider at
// the start of a step (born there, or placed there by the effect moving) is
// taken out by the shortest way: onto the plane, the nearest face of the
// box, the sphere along its radius, or up onto the ground.
//
// Odd values are taken in a safe sense when the layer is made: a plane
// without a finite non-zero normal, or a collider with a coordinate that is
// not a number, collides with nothing; negative sizes and radii count by
// their size; a zero axis does not turn the box; a height grid that is not
// valid (HeightGrid::IsValid) collides with nothing, and heights that are
// not finite count as the grid's lowest finite one.
struct EffectCollider {
    EffectColliderKind kind = COLLIDER_PLANE;
    // A point on the plane; the centre of a box or a sphere.
    Vector3 point;
    // COLLIDER_PLANE: the side particles stay on (any length).
    Vector3 normal{0.0f, 1.0f, 0.0f};
    // COLLIDER_BOX.
    Vector3 halfSize{0.5f, 0.5f, 0.5f};
    Vector3 axis{0.0f, 1.0f, 0.0f};
    float angle = 0.0f;
    // COLLIDER_SPHERE.
    float radius = 1.0f;
    // COLLIDER_HEIGHT_GRID: the grid, its rectangle and heights moved with
    // the effect like the other kinds' points.
    HeightGrid grid;

    static EffectCollider Plane(const Vector3& point, const Vector3& normal);
    static EffectCollider Box(const Vector3& center, const Vector3& halfSize, const Vector3& axis = Vector3(0, 1, 0),
                              float degrees = 0.0f);
    static EffectCollider Sphere(const Vector3& center, float radius);
    static EffectCollider Ground(const HeightGrid& grid);
};
