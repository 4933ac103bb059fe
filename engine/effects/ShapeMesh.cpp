#include "ShapeMesh.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}

bool ShapeMesh::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c)
{
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return false;
    // In doubles, where no finite float corners can overflow the area or
    // lose a tiny one.
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0))
        return false;
    positions.push_back(a);
    positions.push_back(b);
    positions.push_back(c);
    normals.push_back(Vector3(float(nx / length), float(ny / length), float(nz / length)));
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
