#pragma once

#include "../scene/Vector3.h"

#include <vector>

// A regular grid of ground heights over a rectangle of the x-z plane:
// `columns` samples along x, from minX to minX + width, and `rows` along z,
// from minZ to minZ + depth; heights[row * columns + column] is the ground's
// y at that sample. Between the samples the ground is flat over triangles:
// each cell is cut along its diagonal from (column, row) to (column + 1,
// row + 1), and the height is linear over each of its two halves.
//
// HeightGridBuilder.h makes one from a greyscale picture or from the ground
// of an engine model; heights given in code are filled in directly.
struct HeightGrid {
    int columns = 0;
    int rows = 0;
    float minX = 0.0f;
    float minZ = 0.0f;
    float width = 1.0f;
    float depth = 1.0f;
    std::vector<float> heights;

    // At least 2 x 2 samples, one height for each, and a finite size above 0
    // both ways.
    bool IsValid() const;
    // The ground's height at (x, z) and, when `normal` is given, its upward
    // unit normal there. False, leaving both untouched, outside the
    // rectangle or for a grid that is not valid.
    bool HeightAt(float x, float z, float& height, Vector3* normal = nullptr) const;
};
