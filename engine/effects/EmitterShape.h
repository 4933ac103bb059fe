#pragma once

#include "../scene/Vector3.h"
#include "EffectRandom.h"

// Where a layer's particles start and which way they set off. Shapes sit in
// the layer's own space, centred on `center`: discs, rings, hemispheres and
// cones open towards +y; a line runs from `center` to `center + lineEnd`.
// Start points are uniform over what they cover: by volume, by area or by
// length, never bunched at a pole, an axis or a centre.
//
// What each kind covers, and its normal (the start direction of
// DIRECTION_NORMAL), by ShapeEmitFrom:
//
// SHAPE_POINT: `center`, whatever the emitFrom. Normal: a random direction.
// SHAPE_BOX (|halfSize| per axis; a box of size 0 along an axis is flat):
//   volume: inside the box; normal: the outward normal of the nearest face.
//   surface: its six faces by area; normal: the face's outward normal. A box
//     flat along two or three axes has no area and emits from its volume.
//   edge: its twelve edges by length; normal: outward, halfway between the
//     normals of the two faces that meet there (e.g. (0, 1, 1) / sqrt 2).
// SHAPE_SPHERE (|radius|):
//   volume: inside the ball; normal: away from the centre.
//   surface and edge: on the sphere; normal: away from the centre.
// SHAPE_HEMISPHERE: the half of the sphere with y >= 0.
//   volume: inside; normal: away from the centre.
//   surface: the dome (not the flat base); normal: away from the centre.
//   edge: the rim, the circle of `radius` at y = 0; normal: outward in the
//     plane y = 0.
// SHAPE_DISC: the full disc of `radius` in the plane y = 0 (`innerRadius` is
//   not used).
//   volume and surface: on the disc; normal: +y.
//   edge: its rim; normal: outward in the plane.
// SHAPE_RING: the annulus between `innerRadius` and `radius` (either may be
//   the larger) in the plane y = 0.
//   volume and surface: on the annulus; normal: +y.
//   edge: its outer circle; normal: outward in the plane.
// SHAPE_CONE: a cone cut flat at both ends, standing on the disc of `radius`
//   at y = 0 and widening by `coneAngle` (0 to 89 degrees; 0 is a cylinder)
//   up to y = |height|. Its side direction at an azimuth is the line along
//   the side: tilted from +y by `coneAngle` towards that azimuth.
//   volume: inside; normal: tilted from +y towards the point's azimuth by
//     `coneAngle` times the point's distance from the axis over the cone's
//     radius at that height (straight up on the axis, the side direction at
//     the side).
//   surface: the slanted side, without the caps; normal: the side direction.
//   edge: the base circle; normal: the side direction.
// SHAPE_LINE: the segment, whatever the emitFrom. Normal: a random direction
//   perpendicular to the segment (a random direction when it has no length).
// SHAPE_MESH: the triangles of `mesh` by area, whatever the emitFrom, moved
//   by `center`. Normal: the triangle's front-face normal. Without a mesh, or
//   with one that has no area, every sample is neutral.
//
// A neutral sample is `center` with direction +y; it is also what comes out
// when the parameters give a position or direction that is not finite (a
// NaN or infinite radius, say).
enum ShapeKind {
    SHAPE_POINT,
    SHAPE_BOX,
    SHAPE_SPHERE,
    SHAPE_HEMISPHERE,
    SHAPE_DISC,
    SHAPE_RING,
    SHAPE_CONE,
    SHAPE_LINE,
    SHAPE_MESH,
};

// Which part of the shape the start points cover (uniformly, by volume,
// area or length).
enum ShapeEmitFrom {
    EMIT_FROM_VOLUME,
    EMIT_FROM_SURFACE,
    EMIT_FROM_EDGE,
};

// The start direction: the shape's normal at the start point (as described
// above), one fixed direction, or a random direction within a cone around
// `fixedDirection`, uniform over the cone's cap.
enum ShapeDirection {
    DIRECTION_NORMAL,
    DIRECTION_FIXED,
    DIRECTION_CONE,
};

struct ShapeMesh;

struct EmitterShape {
    ShapeKind kind = SHAPE_POINT;
    ShapeEmitFrom emitFrom = EMIT_FROM_VOLUME;
    Vector3 center;
    // Box: half its size along each axis.
    Vector3 halfSize{0.5f, 0.5f, 0.5f};
    // Sphere, hemisphere, disc, ring (outer), cone (base): engine units.
    float radius = 1.0f;
    // Ring: the radius of the hole.
    float innerRadius = 0.0f;
    // Cone: its height along +y; its top radius follows from `coneAngle`.
    float height = 1.0f;
    // Cone: the half-angle of its side, in degrees (held to 0..89).
    float coneAngle = 25.0f;
    // Line: from `center` to `center + lineEnd`.
    Vector3 lineEnd{1.0f, 0.0f, 0.0f};
    // Mesh: triangles to start on, owned elsewhere; must outlive the shape.
    const ShapeMesh* mesh = nullptr;

    ShapeDirection direction = DIRECTION_NORMAL;
    // DIRECTION_FIXED: the direction; DIRECTION_CONE: the cone's axis. Need
    // not be unit length; a zero or non-finite one means +y.
    Vector3 fixedDirection{0.0f, 1.0f, 0.0f};
    // DIRECTION_CONE: the half-angle, in degrees (|angle|, at most 180).
    float spreadAngle = 0.0f;
};

struct ShapeSample {
    Vector3 position;
    // Unit length.
    Vector3 direction{0.0f, 1.0f, 0.0f};
};

// One start point and direction, drawing its random numbers from `random`.
// Never allocates.
ShapeSample SampleShape(const EmitterShape& shape, EffectRandom& random);
