/*
 * Computes each mesh's axis-aligned box and the farthest vertex distance from a point, each in one
 * pass over the vertices.
 */
#include "models/mesh/MeshBounds.h"

#include <algorithm>
#include <cmath>

namespace {
const float FAR_AWAY = 999999.0f;
} // namespace

void ComputeMeshBounds(MeshObject& mesh)
{
    // The seeds let the first vertex replace both corners; a coordinate beyond ±999999 on a side
    // leaves that side's seed in place.
    mesh.boundsMin = MeshVector{FAR_AWAY, FAR_AWAY, FAR_AWAY};
    mesh.boundsMax = MeshVector{-FAR_AWAY, -FAR_AWAY, -FAR_AWAY};
    for (const MeshVector& v : mesh.vertices) {
        mesh.boundsMin = MeshVector{std::min(mesh.boundsMin.x, v.x), std::min(mesh.boundsMin.y, v.y),
                                    std::min(mesh.boundsMin.z, v.z)};
        mesh.boundsMax = MeshVector{std::max(mesh.boundsMax.x, v.x), std::max(mesh.boundsMax.y, v.y),
                                    std::max(mesh.boundsMax.z, v.z)};
    }
}

float FarthestVertexDistance(const MeshModel& model, const MeshVector& center)
{
    // Any real distance, which is never negative, replaces this seed.
    float radius = -1e9f;
    for (const MeshObject& mesh : model.objects)
        for (const MeshVector& v : mesh.vertices) {
            const float dx = v.x - center.x, dy = v.y - center.y, dz = v.z - center.z;
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    return radius;
}
