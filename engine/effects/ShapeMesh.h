#pragma once

#include "../scene/Vector3.h"
#include "EffectRandom.h"

#include <cstddef>
#include <vector>

// The triangles a mesh emitter starts particles on, with running sums of
// their areas so that a triangle is picked in proportion to its area by a
// binary search. Built once (ShapeMeshBuilder.h makes one from a loaded
// model); sampling only reads it.
struct ShapeMesh {
    // Three corners per triangle, in the order that makes the front face
    // anticlockwise.
    std::vector<Vector3> positions;
    // One unit front-face normal per triangle.
    std::vector<Vector3> normals;
    // cumulativeAreas[i]: the summed area of triangles 0..i, strictly
    // increasing; the last is the total.
    std::vector<double> cumulativeAreas;

    // Appends the triangle a, b, c (front face anticlockwise), unless it has
    // no area or a corner that is not finite. Returns whether it was added.
    bool AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);

    std::size_t TriangleCount() const { return normals.size(); }
    double TotalArea() const { return cumulativeAreas.empty() ? 0.0 : cumulativeAreas.back(); }
};

// A point uniform over the mesh's area and the normal of its triangle.
// Returns false, leaving both untouched, when the mesh has no triangle or no
// finite area (also when its arrays do not agree in length). Never allocates.
bool SampleShapeMesh(const ShapeMesh& mesh, EffectRandom& random, Vector3& position, Vector3& normal);
