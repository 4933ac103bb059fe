#pragma once

#include "Matrix4.h"
#include "Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ModelSubObject;
struct MeshObject;
struct ObjectPlacement;

// An edge of a lit face: its two vertex indices, and whether it was seen
// once so far (1) or is shared by two lit faces (0).
struct ShadowEdge {
    uint32_t a = 0, b = 0;
    uint32_t unpaired = 1;
};

// The shadow volume of one mesh: the silhouette of its faces lit by a light,
// each silhouette edge extruded away from the light into a quad of two
// triangles. Built on the CPU from the mesh and the placement the mesh is
// drawn with; drawn as plain triangles.
class ShadowVolume {
public:
    ShadowVolume();

    // Empties the edge and triangle lists.
    void Clear();
    // Records edge (a, b) of a lit face: the first unpaired record of the
    // same two vertices (in either order) becomes paired, otherwise a new
    // unpaired record is appended. Constant time per edge.
    void AddEdge(uint32_t a, uint32_t b);

    // Rebuilds from the first sub-object of an engine XML model, lit by the
    // light at `light` and placed by `placement`. The face normals are
    // recomputed into the faces (model space).
    void BuildFromModel(ModelSubObject& subObject, const Vector3& light, const ObjectPlacement& placement);
    // Rebuilds from a mesh placed by `placement`. The face normals are taken
    // from `normalMesh` (turned by the placement's angle) on the first build
    // only and kept for every later one. The silhouette is placed from
    // `current` moved towards `next` by t (an MD2 key frame and the next);
    // a static mesh passes itself as all three and t 0. Meshes whose faces
    // point outside `current` or `next` give an empty volume.
    void BuildFromMesh(const MeshObject& normalMesh, const MeshObject& current, const MeshObject& next, float t,
                       const Vector3& light, const ObjectPlacement& placement);
    // The paced rebuild of an animated model: a request builds only when the
    // counter has reached the interval (resetting it); every request counts.
    // Returns whether this request may build.
    bool CountRebuildRequest();

    // Plain untextured triangles of the volume; nothing when it is empty.
    // Leaves GL_TEXTURE_2D disabled.
    void Draw() const;

    const std::vector<ShadowEdge>& Edges() const { return edges; }
    uint32_t EdgeCount() const { return static_cast<uint32_t>(edges.size()); }
    // Consecutive triples form the triangles of the volume.
    const std::vector<Vector3>& Triangles() const { return triangles; }
    uint32_t VertexCount() const { return static_cast<uint32_t>(triangles.size()); }
    const Vector3& ExtrusionDirection() const { return extrusion; }
    bool IsFirstBuild() const { return firstBuild; }

    // How far the silhouette is pushed away from the light, in multiples of
    // its distance from it.
    static constexpr float EXTRUSION = 1000.0f;
    // A face is lit when its unit normal dotted with the light position is at
    // least this.
    static constexpr float LIT_THRESHOLD = 0.1f;

private:
    // Index of the latest edge record of an unordered vertex pair, in an
    // open-addressed table sized for the edges of the current build.
    void ResetEdgeTable(size_t edgeCapacity);
    uint32_t& EdgeSlot(uint32_t a, uint32_t b);
    // Quads for every unpaired edge, corners given by `place`.
    template <class Place>
    void ExtrudeSilhouette(Place place, const Vector3& light, const Vector3* direction);

    std::vector<ShadowEdge> edges;
    std::vector<Vector3> triangles;
    Vector3 extrusion{0, 0, 0};
    bool firstBuild = true;
    int rebuildInterval = 1;
    int rebuildCounter = 0;
    Matrix4 transform;
    std::vector<Vector3> faceNormals;

    std::vector<uint64_t> slotKeys;
    std::vector<uint32_t> slotEdges;
};
