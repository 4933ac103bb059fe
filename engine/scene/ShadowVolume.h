#pragma once

#include "Matrix4.h"
#include "Vector3.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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

// The shadow volume of one mesh: the region the mesh hides from a point
// light, closed so that it can be counted from inside as well as outside.
// Its faces are the silhouette of the faces lit by the light, each
// silhouette edge extruded away from the light into a quad of two
// triangles, a near cap (the lit faces, nudged a little away from the light
// so that the lit surface itself stays outside) and a far cap (the lit faces
// extruded). Every triangle faces into the volume. Built on the CPU in world
// space from the mesh and the placement the mesh is drawn with; drawn as
// plain triangles.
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
    // Rebuilds from a mesh placed by `placement`: the faces of `faceMesh`
    // over the vertices of `current` moved towards `next` by t (an MD2 key
    // frame and the next); a static mesh passes itself as all three and t 0.
    // Faces naming vertices outside `current` or `next` are left out.
    void BuildFromMesh(const MeshObject& faceMesh, const MeshObject& current, const MeshObject& next, float t,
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
    // Consecutive triples form the triangles of the volume: first the quads
    // of the silhouette edges (near a, near b, far a; near b, far b, far a),
    // then for each lit face its near cap and its far cap.
    const std::vector<Vector3>& Triangles() const { return triangles; }
    uint32_t VertexCount() const { return static_cast<uint32_t>(triangles.size()); }
    // How many of the triangles' vertices belong to the silhouette quads.
    uint32_t SideVertexCount() const { return sideVertexCount; }

    // How far the silhouette is pushed away from the light, in multiples of
    // its distance from it.
    static constexpr float EXTRUSION = 1000.0f;
    // How far the near cap lies behind the lit faces, in the same multiples:
    // enough depth-buffer steps that the lit surface never counts as inside,
    // also where a cloth's two sheets lie on each other (a thousandth left
    // the waving flag speckled).
    static constexpr float NEAR_CAP_OFFSET = 1.0e-2f;
    // A face is lit when its unit normal dotted with the vector from the face
    // to the light is at least this (world units).
    static constexpr float LIT_THRESHOLD = 0.1f;

private:
    // Index of the latest edge record of an unordered vertex pair, in an
    // open-addressed table sized for the edges of the current build.
    void ResetEdgeTable(size_t edgeCapacity);
    uint32_t& EdgeSlot(uint32_t a, uint32_t b);
    // The volume of the faces over `placed` (world positions); faceCorners(k,
    // corners) gives face k's 3 or 4 vertex indices, or 0 to leave it out.
    template <class Corners>
    void Build(const std::vector<Vector3>& placed, size_t faceCount, Corners faceCorners, const Vector3& light);

    std::vector<ShadowEdge> edges;
    std::vector<Vector3> triangles;
    uint32_t sideVertexCount = 0;
    int rebuildInterval = 1;
    int rebuildCounter = 0;
    Matrix4 transform;
    std::vector<Vector3> placedPoints, nearPoints, farPoints;
    // Lit edges per unordered vertex pair: net count of low-to-high minus
    // high-to-low, in first-seen order.
    struct DirectedPair {
        uint32_t low, high;
        int net;
    };
    std::vector<DirectedPair> directedPairs;
    std::unordered_map<uint64_t, uint32_t> pairIndex;

    std::vector<uint64_t> slotKeys;
    std::vector<uint32_t> slotEdges;
};
