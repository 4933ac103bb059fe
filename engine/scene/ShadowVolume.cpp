#include "scene/ShadowVolume.h"

#include "models/EngineModel.h"
#include "models/mesh/MeshModel.h"
#include "scene/ObjectPlacement.h"
#include "scene/Transform.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdlib>

namespace {
constexpr uint64_t EMPTY_SLOT = ~uint64_t(0);

uint64_t PairKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// Scale, then the turn about the y axis, then the position: the placement
// the object is drawn with.
Matrix4 PlacementMatrix(const ObjectPlacement& placement)
{
    Matrix4 scale, turn, move;
    Transform::Scale(scale, placement.scale);
    Transform::RotationY(turn, placement.angle);
    Transform::Translation(move, placement.position);
    return Transform::Multiply(move, Transform::Multiply(turn, scale));
}

Vector3 ToVector(const ModelVertex& v)
{
    return Vector3(v.x, v.y, v.z);
}

Vector3 ToVector(const MeshVector& v)
{
    return Vector3(v.x, v.y, v.z);
}

bool FaceInside(const MeshFace& face, size_t vertexCount)
{
    for (int index : face.vertexIndex)
        if (index < 0 || static_cast<size_t>(index) >= vertexCount)
            return false;
    return true;
}
} // namespace

ShadowVolume::ShadowVolume() = default;

void ShadowVolume::Clear()
{
    edges.clear();
    triangles.clear();
    sideVertexCount = 0;
}

void ShadowVolume::ResetEdgeTable(size_t edgeCapacity)
{
    size_t size = 16;
    while (size < edgeCapacity * 2)
        size <<= 1;
    slotKeys.assign(size, EMPTY_SLOT);
    slotEdges.resize(size);
}

uint32_t& ShadowVolume::EdgeSlot(uint32_t a, uint32_t b)
{
    const uint64_t key = PairKey(a, b);
    const size_t mask = slotKeys.size() - 1;
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slotKeys[i] != key && slotKeys[i] != EMPTY_SLOT)
        i = (i + 1) & mask;
    if (slotKeys[i] == EMPTY_SLOT) {
        slotKeys[i] = key;
        slotEdges[i] = UINT32_MAX;
    }
    return slotEdges[i];
}

void ShadowVolume::AddEdge(uint32_t a, uint32_t b)
{
    // The table must hold every pair of this build with room to spare.
    if (slotKeys.size() < (edges.size() + 1) * 2) {
        ResetEdgeTable(edges.size() * 2 + 16);
        for (uint32_t k = 0; k < edges.size(); ++k)
            EdgeSlot(edges[k].a, edges[k].b) = k;
    }
    // At most one record of a pair is unpaired at any time, and it is the
    // latest one: a third face on the edge appends a new record.
    uint32_t& latest = EdgeSlot(a, b);
    if (latest != UINT32_MAX && edges[latest].unpaired == 1) {
        edges[latest].unpaired = 0;
        return;
    }
    latest = static_cast<uint32_t>(edges.size());
    edges.push_back(ShadowEdge{a, b, 1});
}

template <class Corners>
void ShadowVolume::Build(const std::vector<Vector3>& points, size_t faceCount, Corners faceCorners,
                         const Vector3& light)
{
    Clear();
    nearPoints.resize(points.size());
    farPoints.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3 away = points[i] - light;
        nearPoints[i] = points[i] + away * NEAR_CAP_OFFSET;
        farPoints[i] = points[i] + away * EXTRUSION;
    }

    // The lit faces, as corner lists; their edges go into the edge list and
    // the directed pair counts.
    pairIndex.clear();
    directedPairs.clear();
    std::vector<uint32_t> litCorners;
    litCorners.reserve(faceCount * 4);
    ResetEdgeTable(faceCount * 4);
    edges.reserve(faceCount * 2);
    for (size_t k = 0; k < faceCount; ++k) {
        uint32_t corners[4] = {0, 0, 0, 0};
        const int count = faceCorners(k, corners);
        if (count < 3)
            continue;
        const Vector3& p0 = points[corners[0]];
        Vector3 normal = Cross(points[corners[1]] - p0, points[corners[2]] - p0);
        const float length = Length(normal);
        if (length == 0.0f)
            continue;
        normal *= 1.0f / length;
        // Every point of the face's plane gives the same dot product.
        if (Dot(normal, light - p0) < LIT_THRESHOLD)
            continue;
        for (int c = 0; c < count; ++c) {
            const uint32_t a = corners[c], b = corners[(c + 1) % count];
            AddEdge(a, b);
            auto found = pairIndex.emplace(PairKey(a, b), static_cast<uint32_t>(directedPairs.size()));
            if (found.second)
                directedPairs.push_back(DirectedPair{std::min(a, b), std::max(a, b), 0});
            directedPairs[found.first->second].net += a < b ? 1 : -1;
        }
        litCorners.push_back(corners[0]);
        litCorners.push_back(corners[1]);
        litCorners.push_back(corners[2]);
        litCorners.push_back(count == 4 ? corners[3] : UINT32_MAX);
    }

    // Silhouette quads. A lit face winds anticlockwise seen from the light,
    // so its edge (a, b) followed by the extruded a faces into the volume.
    // The quads follow the lit faces' edges counted with their direction
    // (a to b cancels b to a, not a second a to b), so the volume stays
    // closed where faces disagree in winding or three meet at an edge.
    for (const DirectedPair& pair : directedPairs) {
        const uint32_t from = pair.net > 0 ? pair.low : pair.high;
        const uint32_t to = pair.net > 0 ? pair.high : pair.low;
        for (int n = 0; n < std::abs(pair.net); ++n) {
            triangles.push_back(nearPoints[from]);
            triangles.push_back(nearPoints[to]);
            triangles.push_back(farPoints[from]);
            triangles.push_back(nearPoints[to]);
            triangles.push_back(farPoints[to]);
            triangles.push_back(farPoints[from]);
        }
    }
    sideVertexCount = static_cast<uint32_t>(triangles.size());

    // Caps: the near one turned round to face into the volume, the far one
    // (seen from the light, wound like the face) already does. A quad is
    // two triangles, split as it is drawn.
    auto addCaps = [&](uint32_t a, uint32_t b, uint32_t c) {
        triangles.push_back(nearPoints[c]);
        triangles.push_back(nearPoints[b]);
        triangles.push_back(nearPoints[a]);
        triangles.push_back(farPoints[a]);
        triangles.push_back(farPoints[b]);
        triangles.push_back(farPoints[c]);
    };
    for (size_t i = 0; i < litCorners.size(); i += 4) {
        addCaps(litCorners[i], litCorners[i + 1], litCorners[i + 2]);
        if (litCorners[i + 3] != UINT32_MAX)
            addCaps(litCorners[i + 2], litCorners[i + 3], litCorners[i]);
    }
}

void ShadowVolume::BuildFromModel(ModelSubObject& sub, const Vector3& light, const ObjectPlacement& placement)
{
    transform = PlacementMatrix(placement);
    placedPoints.resize(sub.vertices.size());
    for (size_t i = 0; i < sub.vertices.size(); ++i) {
        placedPoints[i] = ToVector(sub.vertices[i]);
        Transform::TransformPoint(transform, placedPoints[i]);
    }
    const size_t vertexCount = sub.vertices.size();
    Build(placedPoints, sub.faces.size(), [&](size_t k, uint32_t* corners) {
        const ModelFace& face = sub.faces[k];
        const int indices[4] = {face.a, face.b, face.c, face.d};
        const int count = face.d == -1 ? 3 : 4;
        for (int c = 0; c < count; ++c) {
            if (indices[c] < 0 || static_cast<size_t>(indices[c]) >= vertexCount)
                return 0;
            corners[c] = static_cast<uint32_t>(indices[c]);
        }
        // The model-space normal the face is drawn with.
        EngineModel::ComputeFaceNormal(sub, static_cast<unsigned>(k));
        return count;
    }, light);
}

void ShadowVolume::BuildFromMesh(const MeshObject& faceMesh, const MeshObject& current, const MeshObject& next,
                                 float t, const Vector3& light, const ObjectPlacement& placement)
{
    transform = PlacementMatrix(placement);
    const size_t placeable = std::min(current.vertices.size(), next.vertices.size());
    placedPoints.resize(placeable);
    for (size_t i = 0; i < placeable; ++i) {
        Vector3 now = ToVector(current.vertices[i]);
        Transform::TransformPoint(transform, now);
        if (&next != &current) {
            Vector3 then = ToVector(next.vertices[i]);
            Transform::TransformPoint(transform, then);
            now = now + (then - now) * t;
        }
        placedPoints[i] = now;
    }
    const std::vector<MeshFace>& faces = faceMesh.faces;
    Build(placedPoints, faces.size(), [&](size_t k, uint32_t* corners) {
        if (!FaceInside(faces[k], placeable))
            return 0;
        for (int c = 0; c < 3; ++c)
            corners[c] = static_cast<uint32_t>(faces[k].vertexIndex[c]);
        return 3;
    }, light);
}

bool ShadowVolume::CountRebuildRequest()
{
    const bool build = rebuildCounter == rebuildInterval;
    if (build)
        rebuildCounter = 0;
    ++rebuildCounter;
    return build;
}

void ShadowVolume::Draw() const
{
    if (triangles.empty())
        return;
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
    for (const Vector3& v : triangles)
        glVertex3f(v.x, v.y, v.z);
    glEnd();
}
