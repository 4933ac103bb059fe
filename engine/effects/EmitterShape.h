#pragma once

#include "../scene/Vector3.h"
#include "EffectRandom.h"

// Where a layer's particles start and which way they set off. Shapes sit in
// the layer's own space, centred on `center`: discs, rings, hemispheres and
// cones open towards +y; a line runs from `center` to `center + lineEnd`.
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

// The start direction: the shape's outward normal at the start point, one
// fixed direction, or a random direction within a cone around
// `fixedDirection`.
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
    // Ring and disc: the radius of the hole.
    float innerRadius = 0.0f;
    // Cone: its height along +y; its top radius follows from `coneAngle`.
    float height = 1.0f;
    // Cone: the half-angle of its side, in degrees.
    float coneAngle = 25.0f;
    // Line: from `center` to `center + lineEnd`.
    Vector3 lineEnd{1.0f, 0.0f, 0.0f};
    // Mesh: triangles to start on, owned elsewhere; must outlive the shape.
    const ShapeMesh* mesh = nullptr;

    ShapeDirection direction = DIRECTION_NORMAL;
    // DIRECTION_FIXED: the direction; DIRECTION_CONE: the cone's axis.
    Vector3 fixedDirection{0.0f, 1.0f, 0.0f};
    // DIRECTION_CONE: the half-angle, in degrees.
    float spreadAngle = 0.0f;
};

struct ShapeSample {
    Vector3 position;
    // Unit length.
    Vector3 direction{0.0f, 1.0f, 0.0f};
};

// One start point and direction, drawing its random numbers from `random`.
ShapeSample SampleShape(const EmitterShape& shape, EffectRandom& random);
