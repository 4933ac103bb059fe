#include "scene/ShadowVolume.h"

#include "models/EngineModel.h"
#include "models/mesh/MeshModel.h"
#include "scene/ObjectPlacement.h"
#include "scene/Transform.h"

#include <GL/glew.h>
#include <algorithm>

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

template <class Place>
void ShadowVolume::ExtrudeSilhouette(Place place, const Vector3& light, const Vector3* direction)
{
    for (const ShadowEdge& edge : edges) {
        if (edge.unpaired != 1)
            continue;
        const Vector3 a = place(edge.a);
        const Vector3 b = place(edge.b);
        const Vector3 farA = a + (direction ? *direction : a - light) * EXTRUSION;
        const Vector3 farB = b + (direction ? *direction : b - light) * EXTRUSION;
        triangles.push_back(a);
        triangles.push_back(b);
        triangles.push_back(farA);
        triangles.push_back(b);
        triangles.push_back(farB);
        triangles.push_back(farA);
    }
}

void ShadowVolume::BuildFromModel(ModelSubObject& sub, const Vector3& light, const ObjectPlacement& placement)
{
    Clear();
    transform = PlacementMatrix(placement);
    Matrix4 turn;
    Transform::RotationY(turn, placement.angle);
    const size_t vertexCount = sub.vertices.size();
    ResetEdgeTable(sub.faces.size() * 4);
    edges.reserve(sub.faces.size() * 2);

    for (unsigned k = 0; k < sub.faces.size(); ++k) {
        ModelFace& face = sub.faces[k];
        const int corners[4] = {face.a, face.b, face.c, face.d};
        const int count = face.d == -1 ? 3 : 4;
        bool inside = true;
        for (int c = 0; c < count; ++c)
            inside = inside && corners[c] >= 0 && static_cast<size_t>(corners[c]) < vertexCount;
        if (!inside)
            continue;
        EngineModel::ComputeFaceNormal(sub, k);
        Vector3 normal(face.normal[0], face.normal[1], face.normal[2]);
        Transform::TransformDirection(turn, normal);
        if (Dot(normal, light) < LIT_THRESHOLD)
            continue;
        Vector3 first = ToVector(sub.vertices[static_cast<size_t>(face.a)]);
        Transform::TransformPoint(transform, first);
        extrusion = first - light;
        for (int c = 0; c < count; ++c)
            AddEdge(static_cast<uint32_t>(corners[c]), static_cast<uint32_t>(corners[(c + 1) % count]));
    }

    // Every quad is pushed along the direction of the last lit face.
    const Vector3 direction = extrusion;
    ExtrudeSilhouette(
        [&](uint32_t index) {
            Vector3 v = ToVector(sub.vertices[index]);
            Transform::TransformPoint(transform, v);
            return v;
        },
        light, &direction);
}

void ShadowVolume::BuildFromMesh(const MeshObject& normalMesh, const MeshObject& current, const MeshObject& next,
                                 float t, const Vector3& light, const ObjectPlacement& placement)
{
    Clear();
    const std::vector<MeshFace>& faces = normalMesh.faces;
    if (firstBuild) {
        firstBuild = false;
        Matrix4 turn;
        Transform::RotationY(turn, placement.angle);
        faceNormals.assign(faces.size(), Vector3(0, 0, 0));
        for (size_t k = 0; k < faces.size(); ++k) {
            if (!FaceInside(faces[k], normalMesh.vertices.size()))
                continue;
            const int* v = faces[k].vertexIndex;
            const Vector3 p0 = ToVector(normalMesh.vertices[static_cast<size_t>(v[0])]);
            Vector3 n = Cross(ToVector(normalMesh.vertices[static_cast<size_t>(v[1])]) - p0,
                              ToVector(normalMesh.vertices[static_cast<size_t>(v[2])]) - p0);
            Transform::TransformDirection(turn, n);
            const float length = Length(n);
            if (length != 0.0f)
                n *= 1.0f / length;
            faceNormals[k] = n;
        }
    }

    const size_t placeable = std::min(current.vertices.size(), next.vertices.size());
    ResetEdgeTable(faces.size() * 3);
    edges.reserve(faces.size() * 2);
    for (size_t k = 0; k < faces.size() && k < faceNormals.size(); ++k) {
        if (!FaceInside(faces[k], placeable) || Dot(faceNormals[k], light) < LIT_THRESHOLD)
            continue;
        const int* v = faces[k].vertexIndex;
        const uint32_t a = static_cast<uint32_t>(v[0]), b = static_cast<uint32_t>(v[1]),
                       c = static_cast<uint32_t>(v[2]);
        AddEdge(a, b);
        AddEdge(b, c);
        AddEdge(c, a);
    }

    transform = PlacementMatrix(placement);
    ExtrudeSilhouette(
        [&](uint32_t index) {
            Vector3 now = ToVector(current.vertices[index]);
            Transform::TransformPoint(transform, now);
            if (&next == &current)
                return now;
            Vector3 then = ToVector(next.vertices[index]);
            Transform::TransformPoint(transform, then);
            return now + (then - now) * t;
        },
        light, nullptr);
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
