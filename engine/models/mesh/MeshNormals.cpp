#include "models/mesh/MeshNormals.h"

#include <algorithm>
#include <cmath>

namespace {

MeshVector Minus(const MeshVector& a, const MeshVector& b)
{
    return MeshVector{a.x - b.x, a.y - b.y, a.z - b.z};
}

MeshVector Cross(const MeshVector& a, const MeshVector& b)
{
    return MeshVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

void ComputeVertexNormals(MeshObject& mesh, const std::vector<MeshFace>& faces, int faceCount, float divisor)
{
    const size_t vertexCount = mesh.vertices.size();
    std::vector<MeshVector> sums(vertexCount);
    std::vector<int> counts(vertexCount, 0);
    const size_t used = std::min(faces.size(), static_cast<size_t>(std::max(faceCount, 0)));
    for (size_t i = 0; i < used; ++i) {
        const int* corner = faces[i].vertexIndex;
        bool inside = true;
        for (int c = 0; c < 3; ++c)
            inside = inside && corner[c] >= 0 && static_cast<size_t>(corner[c]) < vertexCount;
        if (!inside)
            continue;
        const MeshVector& a = mesh.vertices[static_cast<size_t>(corner[0])];
        const MeshVector& b = mesh.vertices[static_cast<size_t>(corner[1])];
        const MeshVector& c = mesh.vertices[static_cast<size_t>(corner[2])];
        const MeshVector normal = Cross(Minus(a, c), Minus(c, b));
        // Each vertex takes a face once, however many of its corners it is.
        for (int k = 0; k < 3; ++k) {
            const int j = corner[k];
            if ((k > 0 && j == corner[0]) || (k > 1 && j == corner[1]))
                continue;
            MeshVector& sum = sums[static_cast<size_t>(j)];
            sum.x += normal.x;
            sum.y += normal.y;
            sum.z += normal.z;
            ++counts[static_cast<size_t>(j)];
        }
    }
    mesh.normals.assign(vertexCount, MeshVector{});
    for (size_t j = 0; j < vertexCount; ++j) {
        if (counts[j] == 0)
            continue;
        const float scale = divisor * static_cast<float>(counts[j]);
        MeshVector n{sums[j].x / scale, sums[j].y / scale, sums[j].z / scale};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length != 0.0f && length != 1.0f) {
            const float inverse = 1.0f / length;
            n = MeshVector{n.x * inverse, n.y * inverse, n.z * inverse};
        }
        mesh.normals[j] = n;
    }
}
