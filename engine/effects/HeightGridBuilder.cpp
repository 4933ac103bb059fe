/*
 * Builds HeightGrids either from a colour picture, mapping each pixel's brightness linearly
 * between two heights, or from an engine model, by laying its triangles out from above and keeping
 * the highest face at each sample. Each failure path returns a grid with the requested rectangle
 * but no samples, so IsValid reports it as unusable. The file loader only adds reading and an
 * error message in front of the picture path.
 */
#include "HeightGridBuilder.h"

#include "../models/EngineModel.h"
#include "../render/SurfacePicture.h"
#include "ShapeMeshBuilder.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Caps the model path's columns and rows so a large request cannot allocate an unbounded sample
// array.
const int MAX_SAMPLES_PER_SIDE = 4096;

// Keeps the rectangle even on failure; columns and rows stay 0, so the grid is not valid.
HeightGrid EmptyGrid(float minX, float minZ, float width, float depth)
{
    HeightGrid grid;
    grid.minX = minX;
    grid.minZ = minZ;
    grid.width = width;
    grid.depth = depth;
    return grid;
}

}

HeightGrid HeightGridFromPicture(const Picture& picture, float minX, float minZ, float width, float depth,
                                 float lowest, float highest)
{
    HeightGrid grid = EmptyGrid(minX, minZ, width, depth);
    const int components = picture.components;
    // Only uncompressed RGB or RGBA pixels are read byte by byte; a side under 2 would leave no
    // cell.
    if (picture.IsCompressed() || (components != 3 && components != 4) || picture.width < 2 ||
        picture.height < 2 || picture.width > kMaxPictureSide || picture.height > kMaxPictureSide)
        return grid;
    const std::size_t samples = static_cast<std::size_t>(picture.width) * picture.height;
    // Stops before reading a pixel buffer shorter than its stated size.
    if (picture.pixels.size() < samples * static_cast<std::size_t>(components))
        return grid;
    grid.columns = picture.width;
    grid.rows = picture.height;
    grid.heights.resize(samples);
    // The channel sum runs from 0 to 765, so with lowest 0 and highest 10, white (765) maps to 10
    // and a pixel summing to 153 maps to 2.
    const float scale = (highest - lowest) / (3.0f * 255.0f);
    for (std::size_t i = 0; i < samples; ++i) {
        const std::uint8_t* pixel = picture.pixels.data() + i * static_cast<std::size_t>(components);
        const int sum = pixel[0] + pixel[1] + pixel[2];
        grid.heights[i] = lowest + static_cast<float>(sum) * scale;
    }
    return grid;
}

HeightGrid HeightGridFromPictureFile(const char* fileName, float minX, float minZ, float width, float depth,
                                     float lowest, float highest)
{
    Picture picture;
    if (!LoadSurfacePicture(fileName, picture)) {
        std::fprintf(stderr, "Could not read the height picture %s: %s\n", fileName, SDL_GetError());
        return EmptyGrid(minX, minZ, width, depth);
    }
    return HeightGridFromPicture(picture, minX, minZ, width, depth, lowest, highest);
}

HeightGrid HeightGridFromEngineModel(const EngineModel& model, int columns, int rows, float minX, float minZ,
                                     float width, float depth, float missing)
{
    HeightGrid grid = EmptyGrid(minX, minZ, width, depth);
    if (columns < 2 || rows < 2)
        return grid;
    grid.columns = std::min(columns, MAX_SAMPLES_PER_SIDE);
    grid.rows = std::min(rows, MAX_SAMPLES_PER_SIDE);
    const float none = -std::numeric_limits<float>::infinity();
    // Minus infinity marks samples no face covers: taking the max with it keeps any real height,
    // and the samples still marked are set to `missing` at the end.
    grid.heights.assign(static_cast<std::size_t>(grid.columns) * grid.rows, none);
    // Catches a non-finite or non-positive width or depth before the steps are divided out of it.
    if (!grid.IsValid()) {
        grid.heights.clear();
        return grid;
    }
    const double stepX = static_cast<double>(width) / (grid.columns - 1);
    const double stepZ = static_cast<double>(depth) / (grid.rows - 1);
    // The samples each face covers seen from above: only those inside its
    // box are tested, so the cost follows the area the faces cover.
    const ShapeMesh mesh = ShapeMeshFromEngineModel(model);
    for (std::size_t f = 0; f < mesh.TriangleCount(); ++f) {
        const Vector3& a = mesh.positions[3 * f];
        const Vector3& b = mesh.positions[3 * f + 1];
        const Vector3& c = mesh.positions[3 * f + 2];
        // Barycentric weights in the x-z plane; a face seen edge-on has none.
        const double e1x = b.x - a.x, e1z = b.z - a.z, e2x = c.x - a.x, e2z = c.z - a.z;
        const double area = e1x * e2z - e1z * e2x;
        if (area == 0.0)
            continue;
        const double lowX = std::min({a.x, b.x, c.x}), highX = std::max({a.x, b.x, c.x});
        const double lowZ = std::min({a.z, b.z, c.z}), highZ = std::max({a.z, b.z, c.z});
        // The ceiling of the low edge and the floor of the high edge pick only sample columns
        // inside the face's box, clamped to the grid.
        const double firstColumn = std::max(std::ceil((lowX - minX) / stepX), 0.0);
        const double lastColumn = std::min(std::floor((highX - minX) / stepX), grid.columns - 1.0);
        const double firstRow = std::max(std::ceil((lowZ - minZ) / stepZ), 0.0);
        const double lastRow = std::min(std::floor((highZ - minZ) / stepZ), grid.rows - 1.0);
        if (!(firstColumn <= lastColumn) || !(firstRow <= lastRow))
            continue;
        for (int row = static_cast<int>(firstRow); row <= static_cast<int>(lastRow); ++row)
            for (int column = static_cast<int>(firstColumn); column <= static_cast<int>(lastColumn); ++column) {
                const double px = minX + column * stepX - a.x, pz = minZ + row * stepZ - a.z;
                // Solves p = wb e1 + wc e2 by Cramer's rule; dividing by the signed area gives the
                // same weights for faces wound either way.
                const double wb = (px * e2z - pz * e2x) / area;
                const double wc = (e1x * pz - e1z * px) / area;
                // A small allowance so that samples on a shared edge are not
                // lost between two faces.
                const double slack = -1e-9;
                if (wb < slack || wc < slack || wb + wc > 1.0 - slack)
                    continue;
                const float y = static_cast<float>(a.y + wb * (b.y - a.y) + wc * (c.y - a.y));
                float& height = grid.heights[static_cast<std::size_t>(row) * grid.columns + column];
                // Where faces overlap seen from above, the highest one wins, giving the top
                // surface.
                height = std::max(height, y);
            }
    }
    for (float& height : grid.heights)
        if (height == none)
            height = missing;
    return grid;
}
