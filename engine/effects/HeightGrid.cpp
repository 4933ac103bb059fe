/*
 * Checks a height grid's shape and size, and answers height and normal queries by finding the cell
 * under a point and interpolating over the triangle half of it that holds the point.
 */
#include "HeightGrid.h"

#include <algorithm>
#include <cmath>

bool HeightGrid::IsValid() const
{
    return columns >= 2 && rows >= 2 && heights.size() == static_cast<std::size_t>(columns) * rows &&
           std::isfinite(minX) && std::isfinite(minZ) && std::isfinite(width) && std::isfinite(depth) &&
           width > 0.0f && depth > 0.0f;
}

bool HeightGrid::HeightAt(float x, float z, float& height, Vector3* normal) const
{
    if (!IsValid())
        return false;
    const float cellWidth = width / static_cast<float>(columns - 1);
    const float cellDepth = depth / static_cast<float>(rows - 1);
    const float gx = (x - minX) / cellWidth;
    const float gz = (z - minZ) / cellDepth;
    // The negated test also turns away NaN coordinates; points exactly on the far edges pass.
    if (!(gx >= 0.0f && gz >= 0.0f && gx <= static_cast<float>(columns - 1) && gz <= static_cast<float>(rows - 1)))
        return false;
    // Clamping lets gx == columns - 1 use the last cell with u = 1 instead of reading past the
    // row.
    const int column = std::min(static_cast<int>(gx), columns - 2);
    const int row = std::min(static_cast<int>(gz), rows - 2);
    const float u = gx - static_cast<float>(column);
    const float v = gz - static_cast<float>(row);
    const float* h = heights.data() + static_cast<std::size_t>(row) * columns + column;
    const float h00 = h[0], h10 = h[1], h01 = h[columns], h11 = h[columns + 1];
    // Slopes along the cell's u (x) and v (z) in the half the point is in.
    float du, dv;
    // u >= v is the half on the +x side of the diagonal: u = 0.7, v = 0.2 uses corners 00, 10 and
    // 11.
    if (u >= v) {
        du = h10 - h00;
        dv = h11 - h10;
    } else {
        du = h11 - h01;
        dv = h01 - h00;
    }
    height = h00 + u * du + v * dv;
    if (normal)
        *normal = Vector3(-du / cellWidth, 1.0f, -dv / cellDepth).Normalized();
    return true;
}
