// Feeds arbitrary bytes to the MD2 reader and checks that the model agrees
// with its counts: a rejected file leaves an empty model and a message, an
// accepted one has frames of equal size whose faces name vertices they have.
#include "models/mesh/Md2Reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MeshModel model;
    Md2ReadResult result = ReadMd2(data, size, "fuzz.md2", "skin.png", model);
    if (!result.ok) {
        if (result.message.empty() || !model.objects.empty() || !model.materials.empty() || model.objectCount != 0)
            std::abort();
        return 0;
    }
    if (!result.message.empty() || model.objects.size() != static_cast<size_t>(model.objectCount)
        || model.animations.size() != static_cast<size_t>(model.animationCount) || model.materialCount != 1)
        std::abort();
    if (model.objects.empty())
        return 0;
    const MeshObject& first = model.objects[0];
    if (first.faces.size() != static_cast<size_t>(first.faceCount)
        || first.texVertices.size() != static_cast<size_t>(first.texVertexCount))
        std::abort();
    for (const MeshObject& mesh : model.objects)
        if (mesh.vertices.size() != static_cast<size_t>(mesh.vertexCount) || mesh.normals.size() != mesh.vertices.size()
            || mesh.vertexCount != first.vertexCount)
            std::abort();
    for (const MeshFace& face : first.faces)
        for (int c = 0; c < 3; ++c)
            if (face.vertexIndex[c] < 0 || face.vertexIndex[c] >= first.vertexCount
                || (first.texVertexCount > 0
                    && (face.texCoordIndex[c] < 0 || face.texCoordIndex[c] >= first.texVertexCount)))
                std::abort();
    Md2HalfDepth(model);
    return 0;
}
