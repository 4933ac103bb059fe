#include "ShapeMesh.h"

#include <algorithm>
#include <cmath>

bool ShapeMesh::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c)
{
    // In doubles, so that large or tiny triangles neither overflow nor lose
    // their area.
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Also false for NaN and infinity.
    if (!(length > 0.0 && length <= 1e300))
        return false;
    const Vector3 normal(float(nx / length), float(ny / length), float(nz / length));
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
        return false;
    positions.push_back(a);
    positions.push_back(b);
    positions.push_back(c);
    normals.push_back(normal);
    cumulativeAreas.push_back(TotalArea() + 0.5 * length);
    return true;
}

bool SampleShapeMesh(const ShapeMesh& mesh, EffectRandom& random, Vector3& position, Vector3& normal)
{
    const std::size_t count = std::min({mesh.normals.size(), mesh.positions.size() / 3, mesh.cumulativeAreas.size()});
    if (count == 0)
        return false;
    const double total = mesh.cumulativeAreas[count - 1];
    if (!(total > 0.0 && std::isfinite(total)))
        return false;

    // 53 random bits for the pick, so that a small triangle among millions
    // keeps its share.
    const double u = double(random.NextBits() >> 11) * (1.0 / 9007199254740992.0) * total;
    const auto end = mesh.cumulativeAreas.begin() + static_cast<std::ptrdiff_t>(count);
    std::size_t i = static_cast<std::size_t>(std::upper_bound(mesh.cumulativeAreas.begin(), end, u)
                                             - mesh.cumulativeAreas.begin());
    i = std::min(i, count - 1);

    // Uniform over the triangle: the square root keeps points from bunching
    // at the first corner.
    const float s = std::sqrt(random.Next01());
    const float t = random.Next01();
    const float wa = 1.0f - s, wb = s * (1.0f - t), wc = s * t;
    const Vector3& a = mesh.positions[3 * i];
    const Vector3& b = mesh.positions[3 * i + 1];
    const Vector3& c = mesh.positions[3 * i + 2];
    position = Vector3(wa * a.x + wb * b.x + wc * c.x, wa * a.y + wb * b.y + wc * c.y, wa * a.z + wb * b.z + wc * c.z);
    normal = mesh.normals[i];
    return true;
}
