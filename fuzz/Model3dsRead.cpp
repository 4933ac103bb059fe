// Feeds arbitrary bytes to the 3DS reader, with and without the axis swap,
// then expands every mesh the way the object uploads it. Checks that the
// record agrees with its counts and that every index the drawing follows lies
// inside its array.
#include "models/mesh/Model3dsReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts on a false condition so the fuzzer records a crash; every invariant below goes through it
// so each check stays on a single line.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MeshModel model;
    // The input's length picks the axis swap: odd sizes read with it, even sizes without, so
    // mutations that add or drop a byte try the same data both ways.
    const Model3dsReadResult result = Read3ds(data, size, "fuzz.3ds", size % 2 == 1, model);
    if (result.failed) {
        // A rejected file must explain itself and leave no objects or materials behind for the
        // upload.
        Check(!result.messages.empty() && model.objects.empty() && model.materials.empty());
        return 0;
    }
    Check(model.objects.size() == static_cast<size_t>(model.objectCount));
    Check(model.materials.size() == static_cast<size_t>(model.materialCount));
    Check(model.materialCount <= MAX_3DS_MATERIALS);
    int corners = 0;
    for (const MeshObject& mesh : model.objects) {
        Check(mesh.name.size() <= MAX_3DS_NAME);
        Check(mesh.vertices.size() == static_cast<size_t>(mesh.vertexCount));
        Check(mesh.normals.size() == mesh.vertices.size());
        Check(mesh.faces.size() == static_cast<size_t>(mesh.faceCount));
        Check(mesh.texVertices.size() == static_cast<size_t>(mesh.texVertexCount));
        // A materialId of -1 means no material; the upper bound admits 0 when there are no
        // materials, so with 3 materials the range is -1..2 and with none it is -1..0.
        Check(mesh.materialId >= -1 && mesh.materialId < model.materialCount + (model.materialCount == 0));
        // The materialId test comes first, so the material is indexed only when the mesh claims a
        // texture.
        Check(!mesh.hasTexture || (mesh.materialId >= 0 && !model.materials[static_cast<size_t>(mesh.materialId)].textureFile.empty()));
        Check(mesh.faceMaterials.size() == mesh.faces.size());
        for (int material : mesh.faceMaterials)
            Check(material >= -1 && material < model.materialCount);
        Check(mesh.smoothingGroups.empty() || mesh.smoothingGroups.size() == mesh.faces.size());
        // Each face carries one normal per corner, three in all.
        Check(mesh.cornerNormals.size() == mesh.faces.size() * 3);
        const Mesh3dsArrays arrays = ExpandMesh3ds(mesh, model.materials);
        // Expansion gives every face three vertices of its own, so 4 faces give 12 vertices and 36
        // position floats.
        Check(arrays.vertexCount == mesh.faceCount * 3);
        Check(arrays.positions.size() == static_cast<size_t>(arrays.vertexCount) * 3);
        Check(arrays.normals.size() == arrays.positions.size());
        int next = 0;
        bool textured = false;
        for (const Mesh3dsRange& range : arrays.ranges) {
            // Ranges must tile the expanded vertices in order with no gap or empty range; for 12
            // vertices, (0,6) then (6,6) passes.
            Check(range.first == next && range.count > 0);
            Check(range.materialId >= -1 && range.materialId < model.materialCount);
            Check(!range.textured || !model.materials[static_cast<size_t>(range.materialId)].textureFile.empty());
            next += range.count;
            textured = textured || range.textured;
        }
        Check(next == arrays.vertexCount);
        // Texture coordinates exist only if some range is textured, two floats per expanded
        // vertex.
        Check(arrays.texCoords.size() == (textured ? static_cast<size_t>(arrays.vertexCount) * 2 : 0));
        corners += arrays.vertexCount;
    }
    // The model's draw count must equal the sum of every mesh's expanded vertices.
    Check(corners == model.drawVertexCount);
    return 0;
}
