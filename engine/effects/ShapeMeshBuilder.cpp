/*
 * Turns model records into emitter triangles. Each builder walks the faces, skips any face with a
 * vertex index outside its vertex list, and hands the rest to ShapeMesh::AddTriangle. AddTriangle
 * itself drops faces without area or with non-finite corners and returns false, which these
 * builders ignore.
 */
#include "ShapeMeshBuilder.h"

#include "../models/EngineModel.h"
#include "../models/mesh/MeshModel.h"

#include <algorithm>

namespace {

Vector3 ToVector3(const MeshVector& v)
{
    return Vector3(v.x, v.y, v.z);
}

// The faces of `faces` that `faceCount` allows, with corners from
// `vertices`; `clockwise` turns each face round so that its front is
// anticlockwise.
void AddMeshFaces(ShapeMesh& mesh, const std::vector<MeshVector>& vertices, const std::vector<MeshFace>& faces,
                  int faceCount, bool clockwise)
{
    // A negative faceCount counts as 0, and one above faces.size() is capped, so faceCount can
    // only shorten the face list.
    const std::size_t used = std::min(faces.size(), static_cast<std::size_t>(std::max(faceCount, 0)));
    for (std::size_t i = 0; i < used; ++i) {
        const int* corner = faces[i].vertexIndex;
        bool inside = true;
        for (int c = 0; c < 3; ++c)
            inside = inside && corner[c] >= 0 && static_cast<std::size_t>(corner[c]) < vertices.size();
        if (!inside)
            continue;
        const Vector3 a = ToVector3(vertices[static_cast<std::size_t>(corner[0])]);
        const Vector3 b = ToVector3(vertices[static_cast<std::size_t>(corner[1])]);
        const Vector3 c = ToVector3(vertices[static_cast<std::size_t>(corner[2])]);
        // Passing the corners as a, c, b reverses the winding, so a clockwise front becomes
        // anticlockwise and AddTriangle's normal points out of the front face.
        if (clockwise)
            mesh.AddTriangle(a, c, b);
        else
            mesh.AddTriangle(a, b, c);
    }
}

}

ShapeMesh ShapeMeshFromEngineModel(const EngineModel& model)
{
    ShapeMesh mesh;
    for (const ModelSubObject& sub : model.subObjects) {
        const std::size_t vertexCount = sub.vertices.size();
        auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < vertexCount; };
        auto at = [&](int i) {
            const ModelVertex& v = sub.vertices[static_cast<std::size_t>(i)];
            return Vector3(v.x, v.y, v.z);
        };
        for (const ModelFace& face : sub.faces) {
            // A fourth index of -1 marks a triangle. Any other value makes a quadrilateral whose
            // fourth corner must also index a vertex.
            const bool quad = face.d != -1;
            if (!valid(face.a) || !valid(face.b) || !valid(face.c) || (quad && !valid(face.d)))
                continue;
            mesh.AddTriangle(at(face.a), at(face.b), at(face.c));
            // The second triangle shares the diagonal c–a with the first and keeps the same
            // winding.
            if (quad)
                mesh.AddTriangle(at(face.c), at(face.d), at(face.a));
        }
    }
    return mesh;
}

ShapeMesh ShapeMeshFromMd2Frame(const MeshModel& model, int frame)
{
    ShapeMesh mesh;
    if (frame < 0 || static_cast<std::size_t>(frame) >= model.objects.size())
        return mesh;
    const MeshObject& positions = model.objects[static_cast<std::size_t>(frame)];
    // Every frame uses the triangles of object 0, which exists because the check above found frame
    // below objects.size(). The chosen frame's faceCount limits how many of them are used.
    AddMeshFaces(mesh, positions.vertices, model.objects[0].faces, positions.faceCount, true);
    return mesh;
}

ShapeMesh ShapeMeshFrom3ds(const MeshModel& model, int meshIndex)
{
    ShapeMesh mesh;
    // ALL_3DS_MESHES skips the range check. Any other negative or too large index returns the
    // empty mesh.
    if (meshIndex != ALL_3DS_MESHES && (meshIndex < 0 || static_cast<std::size_t>(meshIndex) >= model.objects.size()))
        return mesh;
    for (std::size_t i = 0; i < model.objects.size(); ++i) {
        if (meshIndex != ALL_3DS_MESHES && i != static_cast<std::size_t>(meshIndex))
            continue;
        const MeshObject& object = model.objects[i];
        AddMeshFaces(mesh, object.vertices, object.faces, object.faceCount, false);
    }
    return mesh;
}
