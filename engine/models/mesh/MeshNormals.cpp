#include "models/mesh/MeshNormals.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

MeshVector Minus(const MeshVector& a, const MeshVector& b)
{
    return MeshVector{a.x - b.x, a.y - b.y, a.z - b.z};
}

MeshVector Cross(const MeshVector& a, const MeshVector& b)
{
    return MeshVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

MeshVector FaceNormal(const MeshObject& mesh, const MeshFace& face)
{
    const MeshVector& a = mesh.vertices[static_cast<size_t>(face.vertexIndex[0])];
    const MeshVector& b = mesh.vertices[static_cast<size_t>(face.vertexIndex[1])];
    const MeshVector& c = mesh.vertices[static_cast<size_t>(face.vertexIndex[2])];
    return Cross(Minus(a, c), Minus(c, b));
}

bool CornersInside(const MeshFace& face, size_t vertexCount)
{
    for (int c = 0; c < 3; ++c)
        if (face.vertexIndex[c] < 0 || static_cast<size_t>(face.vertexIndex[c]) >= vertexCount)
            return false;
    return true;
}

// The sum of `count` face normals divided by divisor times the count, then
// made unit length (a zero vector stays zero).
MeshVector Average(const MeshVector& sum, int count, float divisor)
{
    const float scale = divisor * static_cast<float>(count);
    MeshVector n{sum.x / scale, sum.y / scale, sum.z / scale};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length != 0.0f && length != 1.0f) {
        const float inverse = 1.0f / length;
        n = MeshVector{n.x * inverse, n.y * inverse, n.z * inverse};
    }
    return n;
}

// Past this many different smoothing masks around one vertex (real models
// have a handful) its faces share only with faces of the very same mask, so
// that a lying file cannot make the work grow with the square of its faces.
const size_t MAX_MASKS_PER_VERTEX = 64;

} // namespace

void ComputeVertexNormals(MeshObject& mesh, const std::vector<MeshFace>& faces, int faceCount, float divisor)
{
    const size_t vertexCount = mesh.vertices.size();
    std::vector<MeshVector> sums(vertexCount);
    std::vector<int> counts(vertexCount, 0);
    const size_t used = std::min(faces.size(), static_cast<size_t>(std::max(faceCount, 0)));
    for (size_t i = 0; i < used; ++i) {
        const int* corner = faces[i].vertexIndex;
        if (!CornersInside(faces[i], vertexCount))
            continue;
        const MeshVector normal = FaceNormal(mesh, faces[i]);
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
    for (size_t j = 0; j < vertexCount; ++j)
        if (counts[j] != 0)
            mesh.normals[j] = Average(sums[j], counts[j], divisor);
}

void ComputeCornerNormals(MeshObject& mesh, float divisor)
{
    const size_t vertexCount = mesh.vertices.size();
    const size_t faceCount = mesh.faces.size();
    mesh.cornerNormals.assign(faceCount * 3, MeshVector{});
    if (mesh.smoothingGroups.size() != faceCount) {
        // Without smoothing groups every corner takes its vertex's normal.
        for (size_t f = 0; f < faceCount; ++f)
            for (int c = 0; c < 3; ++c) {
                const int j = mesh.faces[f].vertexIndex[c];
                if (j >= 0 && static_cast<size_t>(j) < mesh.normals.size())
                    mesh.cornerNormals[f * 3 + static_cast<size_t>(c)] = mesh.normals[static_cast<size_t>(j)];
            }
        return;
    }

    // Every (vertex, face) pair once, sorted by vertex and then by mask.
    struct Use {
        size_t vertex;
        uint32_t mask;
        size_t face;
    };
    std::vector<MeshVector> faceNormals(faceCount);
    std::vector<Use> uses;
    uses.reserve(faceCount * 3);
    for (size_t f = 0; f < faceCount; ++f) {
        const MeshFace& face = mesh.faces[f];
        if (!CornersInside(face, vertexCount))
            continue;
        faceNormals[f] = FaceNormal(mesh, face);
        const int* corner = face.vertexIndex;
        for (int k = 0; k < 3; ++k)
            if (!((k > 0 && corner[k] == corner[0]) || (k > 1 && corner[k] == corner[1])))
                uses.push_back(Use{static_cast<size_t>(corner[k]), mesh.smoothingGroups[f], f});
    }
    std::sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) {
        return a.vertex != b.vertex ? a.vertex < b.vertex : a.mask < b.mask;
    });

    // One vertex at a time: the faces of each distinct mask summed, then
    // each mask's normal from every mask it shares a bit with. A face of
    // mask 0 shares with no other and keeps its own normal.
    struct MaskSum {
        uint32_t mask;
        MeshVector sum;
        int count;
    };
    std::vector<MaskSum> masks;
    std::vector<MeshVector> maskNormals;
    for (size_t begin = 0; begin < uses.size();) {
        size_t end = begin;
        while (end < uses.size() && uses[end].vertex == uses[begin].vertex)
            ++end;
        masks.clear();
        for (size_t u = begin; u < end; ++u) {
            if (masks.empty() || masks.back().mask != uses[u].mask)
                masks.push_back(MaskSum{uses[u].mask, MeshVector{}, 0});
            const MeshVector& n = faceNormals[uses[u].face];
            MaskSum& m = masks.back();
            m.sum = MeshVector{m.sum.x + n.x, m.sum.y + n.y, m.sum.z + n.z};
            ++m.count;
        }
        const bool overlapping = masks.size() <= MAX_MASKS_PER_VERTEX;
        maskNormals.assign(masks.size(), MeshVector{});
        for (size_t a = 0; a < masks.size(); ++a) {
            if (masks[a].mask == 0)
                continue;
            MeshVector sum = masks[a].sum;
            int count = masks[a].count;
            for (size_t b = 0; overlapping && b < masks.size(); ++b)
                if (b != a && (masks[a].mask & masks[b].mask) != 0) {
                    sum = MeshVector{sum.x + masks[b].sum.x, sum.y + masks[b].sum.y, sum.z + masks[b].sum.z};
                    count += masks[b].count;
                }
            maskNormals[a] = Average(sum, count, divisor);
        }
        size_t m = 0;
        for (size_t u = begin; u < end; ++u) {
            while (masks[m].mask != uses[u].mask)
                ++m;
            const MeshVector normal =
                uses[u].mask == 0 ? Average(faceNormals[uses[u].face], 1, divisor) : maskNormals[m];
            const MeshFace& face = mesh.faces[uses[u].face];
            for (int c = 0; c < 3; ++c)
                if (static_cast<size_t>(face.vertexIndex[c]) == uses[u].vertex)
                    mesh.cornerNormals[uses[u].face * 3 + static_cast<size_t>(c)] = normal;
        }
        begin = end;
    }
}
