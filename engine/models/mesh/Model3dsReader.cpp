#include "models/mesh/Model3dsReader.h"

#include "models/mesh/MeshBounds.h"
#include "models/mesh/MeshNormals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const uint16_t PRIMARY = 0x4D4D;
const uint16_t VERSION = 0x0002;
const uint16_t EDITOR = 0x3D3D;
const uint16_t OBJECT = 0x4000;
const uint16_t MATERIAL = 0xAFFF;
const uint16_t MESH = 0x4100;
const uint16_t VERTEX_LIST = 0x4110;
const uint16_t FACE_LIST = 0x4120;
const uint16_t FACE_MATERIAL = 0x4130;
const uint16_t TEXTURE_COORDS = 0x4140;
const uint16_t MATERIAL_NAME = 0xA000;
const uint16_t DIFFUSE = 0xA020;
const uint16_t TEXTURE_MAP = 0xA200;
const uint16_t TEXTURE_FILE = 0xA300;

const size_t HEADER = 6;
// Real files nest five deep; a mesh or texture map chunk may hold another of
// its kind, so a lying file could nest one per six bytes.
const int MAX_DEPTH = 32;
const float FAR_AWAY = 999999.0f;

struct Chunk {
    uint16_t id = 0;
    size_t begin = 0; // first data byte
    size_t end = 0;   // one past the last byte
};

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
           | static_cast<uint32_t>(p[3]) << 24;
}

float F32(const uint8_t* p)
{
    uint32_t bits = U32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string Hex(uint16_t id)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", id);
    return text;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size, const std::string& fileName, bool swapAxes, MeshModel& model)
        : data(data), size(size), fileName(fileName), swapAxes(swapAxes), model(model)
    {
    }

    Model3dsReadResult Read()
    {
        model = MeshModel{};
        Chunk primary;
        if (size < HEADER || U16(data) != PRIMARY) {
            result.messages.push_back("Unable to load PRIMARY chuck from file: " + fileName + "!");
            result.failed = true;
            return result;
        }
        if (Next(0, size, primary) && Primary(primary) && Check())
            Finish();
        if (result.failed)
            model = MeshModel{};
        return result;
    }

private:
    bool Fail(const std::string& why)
    {
        result.messages.push_back("Invalid 3DS file (" + why + "): " + fileName + "!");
        result.failed = true;
        return false;
    }

    // The chunk whose header starts at `at`, which must lie wholly before
    // `end` (its parent's end).
    bool Next(size_t at, size_t end, Chunk& chunk)
    {
        if (end - at < HEADER)
            return Fail("chunk header cut off at byte " + std::to_string(at));
        chunk.id = U16(data + at);
        const uint32_t length = U32(data + at + 2);
        if (length < HEADER)
            return Fail("chunk " + Hex(chunk.id) + " at byte " + std::to_string(at) + " shorter than its header");
        if (length > end - at)
            return Fail("chunk " + Hex(chunk.id) + " at byte " + std::to_string(at) + " runs past its parent");
        chunk.begin = at + HEADER;
        chunk.end = at + length;
        return true;
    }

    // A NUL-terminated name from `at`, cut at the end of its chunk and at
    // MAX_3DS_NAME characters; `at` moves past the NUL.
    std::string Name(size_t& at, size_t end)
    {
        const uint8_t* begin = data + at;
        const void* nul = std::memchr(begin, 0, end - at);
        const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - begin) : end - at;
        at += nul ? length + 1 : length;
        return std::string(reinterpret_cast<const char*>(begin), std::min(length, MAX_3DS_NAME));
    }

    bool Primary(const Chunk& primary)
    {
        for (size_t at = primary.begin; at < primary.end;) {
            Chunk chunk;
            if (!Next(at, primary.end, chunk))
                return false;
            if (chunk.id == VERSION) {
                if (chunk.end - chunk.begin < 4)
                    return Fail("version chunk too short");
                if (U32(data + chunk.begin) > 3)
                    result.messages.push_back("This 3DS file is over version 3 so it may load incorrectly");
            } else if (chunk.id == EDITOR && !Editor(chunk)) {
                return false;
            }
            at = chunk.end;
        }
        return true;
    }

    bool Editor(const Chunk& editor)
    {
        size_t at = editor.begin;
        // The first chunk inside is the mesh version, whatever its id says.
        if (at < editor.end) {
            Chunk meshVersion;
            if (!Next(at, editor.end, meshVersion))
                return false;
            at = meshVersion.end;
        }
        for (; at < editor.end;) {
            Chunk chunk;
            if (!Next(at, editor.end, chunk))
                return false;
            if (chunk.id == OBJECT) {
                model.objects.emplace_back();
                model.objectCount++;
                size_t from = chunk.begin;
                model.objects.back().name = Name(from, chunk.end);
                if (!ObjectChunks(from, chunk.end, model.objects.back(), 1))
                    return false;
            } else if (chunk.id == MATERIAL) {
                if (model.materialCount == MAX_3DS_MATERIALS)
                    return Fail("more than " + std::to_string(MAX_3DS_MATERIALS) + " materials");
                model.materials.emplace_back();
                model.materialCount++;
                if (!MaterialChunks(chunk.begin, chunk.end, model.materials.back(), 1))
                    return false;
            }
            at = chunk.end;
        }
        return true;
    }

    bool ObjectChunks(size_t at, size_t end, MeshObject& mesh, int depth)
    {
        if (depth > MAX_DEPTH)
            return Fail("chunks nested too deep");
        while (at < end) {
            Chunk chunk;
            if (!Next(at, end, chunk))
                return false;
            bool ok = true;
            switch (chunk.id) {
            case MESH:
                ok = ObjectChunks(chunk.begin, chunk.end, mesh, depth + 1);
                break;
            case VERTEX_LIST:
                ok = Vertices(chunk, mesh);
                break;
            case FACE_LIST:
                ok = Faces(chunk, mesh, depth);
                break;
            case FACE_MATERIAL:
                FaceMaterial(chunk, mesh);
                break;
            case TEXTURE_COORDS:
                ok = TexCoords(chunk, mesh);
                break;
            default:
                break;
            }
            if (!ok)
                return false;
            at = chunk.end;
        }
        return true;
    }

    bool Vertices(const Chunk& chunk, MeshObject& mesh)
    {
        const size_t bytes = chunk.end - chunk.begin;
        const size_t count = bytes >= 2 ? U16(data + chunk.begin) : 0;
        if (bytes != 2 + count * 12)
            return Fail("vertex list of " + std::to_string(bytes) + " bytes for " + std::to_string(count) + " vertices");
        mesh.vertexCount = static_cast<int>(count);
        mesh.vertices.resize(count);
        const uint8_t* p = data + chunk.begin + 2;
        for (MeshVector& v : mesh.vertices) {
            const float x = F32(p), y = F32(p + 4), z = F32(p + 8);
            v = swapAxes ? MeshVector{x, z, -y} : MeshVector{x, y, z};
            p += 12;
        }
        return true;
    }

    bool Faces(const Chunk& chunk, MeshObject& mesh, int depth)
    {
        const size_t bytes = chunk.end - chunk.begin;
        const size_t count = bytes >= 2 ? U16(data + chunk.begin) : 0;
        if (bytes < 2 + count * 8)
            return Fail("face list of " + std::to_string(bytes) + " bytes for " + std::to_string(count) + " faces");
        mesh.faceCount = static_cast<int>(count);
        mesh.faces.resize(count);
        const uint8_t* p = data + chunk.begin + 2;
        for (MeshFace& face : mesh.faces) {
            // The fourth word holds the edge flags, which are not used.
            face.vertexIndex[0] = U16(p);
            face.vertexIndex[1] = U16(p + 2);
            face.vertexIndex[2] = U16(p + 4);
            p += 8;
        }
        // The face list's own chunks (its material groups) count as the mesh's.
        return ObjectChunks(chunk.begin + 2 + count * 8, chunk.end, mesh, depth + 1);
    }

    void FaceMaterial(const Chunk& chunk, MeshObject& mesh)
    {
        size_t at = chunk.begin;
        const std::string name = Name(at, chunk.end);
        // A later group overrides an earlier one, its texture flag included.
        mesh.hasTexture = false;
        for (size_t i = 0; i < model.materials.size(); ++i) {
            if (model.materials[i].name == name) {
                mesh.materialId = static_cast<int>(i);
                mesh.hasTexture = !model.materials[i].textureFile.empty();
                return;
            }
            mesh.materialId = -1;
        }
    }

    bool TexCoords(const Chunk& chunk, MeshObject& mesh)
    {
        const size_t bytes = chunk.end - chunk.begin;
        const size_t count = bytes >= 2 ? U16(data + chunk.begin) : 0;
        if (bytes != 2 + count * 8)
            return Fail("texture coordinate list of " + std::to_string(bytes) + " bytes for " + std::to_string(count)
                        + " coordinates");
        mesh.texVertexCount = static_cast<int>(count);
        mesh.texVertices.resize(count);
        const uint8_t* p = data + chunk.begin + 2;
        for (MeshTexCoord& t : mesh.texVertices) {
            t = MeshTexCoord{F32(p), F32(p + 4)};
            p += 8;
        }
        return true;
    }

    bool MaterialChunks(size_t at, size_t end, MeshMaterial& material, int depth)
    {
        if (depth > MAX_DEPTH)
            return Fail("chunks nested too deep");
        while (at < end) {
            Chunk chunk;
            if (!Next(at, end, chunk))
                return false;
            size_t from = chunk.begin;
            switch (chunk.id) {
            case MATERIAL_NAME:
                material.name = Name(from, chunk.end);
                break;
            case DIFFUSE: {
                // Only the 24-bit form, a colour chunk of exactly three bytes.
                Chunk colour;
                if (!Next(chunk.begin, chunk.end, colour))
                    return false;
                if (colour.end - colour.begin == 3)
                    std::memcpy(material.color, data + colour.begin, 3);
                break;
            }
            case TEXTURE_MAP:
                if (!MaterialChunks(chunk.begin, chunk.end, material, depth + 1))
                    return false;
                break;
            case TEXTURE_FILE:
                material.textureFile = Name(from, chunk.end);
                break;
            default:
                break;
            }
            at = chunk.end;
        }
        return true;
    }

    // Whole-model checks once every chunk is read.
    bool Check()
    {
        for (MeshObject& mesh : model.objects) {
            for (const MeshFace& face : mesh.faces)
                for (int c = 0; c < 3; ++c)
                    if (face.vertexIndex[c] >= mesh.vertexCount)
                        return Fail("object \"" + mesh.name + "\" has a face corner beyond its "
                                    + std::to_string(mesh.vertexCount) + " vertices");
            // Texture coordinates are taken by vertex index: too few of them
            // and the mesh is drawn untextured.
            if (mesh.texVertexCount < mesh.vertexCount)
                mesh.hasTexture = false;
        }
        return true;
    }

    void Finish()
    {
        model.drawVertexCount = 0;
        MeshVector sum;
        size_t total = 0;
        model.boundsMin = MeshVector{FAR_AWAY, FAR_AWAY, FAR_AWAY};
        model.boundsMax = MeshVector{-FAR_AWAY, -FAR_AWAY, -FAR_AWAY};
        for (MeshObject& mesh : model.objects) {
            model.drawVertexCount += mesh.faceCount * 3;
            ComputeVertexNormals(mesh, mesh.faces, mesh.faceCount, -1.0f);
            ComputeMeshBounds(mesh);
            for (const MeshVector& v : mesh.vertices)
                sum = MeshVector{sum.x + v.x, sum.y + v.y, sum.z + v.z};
            total += mesh.vertices.size();
            model.boundsMin = MeshVector{std::min(model.boundsMin.x, mesh.boundsMin.x),
                                         std::min(model.boundsMin.y, mesh.boundsMin.y),
                                         std::min(model.boundsMin.z, mesh.boundsMin.z)};
            model.boundsMax = MeshVector{std::max(model.boundsMax.x, mesh.boundsMax.x),
                                         std::max(model.boundsMax.y, mesh.boundsMax.y),
                                         std::max(model.boundsMax.z, mesh.boundsMax.z)};
        }
        // A model without vertices keeps a sphere of radius 0 at the origin.
        if (total == 0)
            return;
        const float n = static_cast<float>(total);
        model.sphereCenter = MeshVector{sum.x / n, sum.y / n, sum.z / n};
        model.sphereRadius = FarthestVertexDistance(model, model.sphereCenter);
    }

    const uint8_t* data;
    size_t size;
    const std::string& fileName;
    bool swapAxes;
    MeshModel& model;
    Model3dsReadResult result;
};

} // namespace

Model3dsReadResult Read3ds(const uint8_t* data, size_t size, const std::string& fileName, bool swapAxes,
                           MeshModel& model)
{
    return Reader(data, size, fileName, swapAxes, model).Read();
}

Mesh3dsArrays ExpandMesh3ds(const MeshObject& mesh)
{
    Mesh3dsArrays arrays;
    const size_t corners = mesh.faces.size() * 3;
    arrays.vertexCount = static_cast<int>(corners);
    arrays.positions.resize(corners * 3);
    arrays.normals.resize(corners * 3);
    if (mesh.hasTexture)
        arrays.texCoords.resize(corners * 2);
    float* position = arrays.positions.data();
    float* normal = arrays.normals.data();
    float* texCoord = arrays.texCoords.data();
    for (const MeshFace& face : mesh.faces)
        for (int c = 0; c < 3; ++c) {
            const size_t j = static_cast<size_t>(face.vertexIndex[c]);
            const MeshVector& p = mesh.vertices[j];
            const MeshVector& n = mesh.normals[j];
            *position++ = p.x;
            *position++ = p.y;
            *position++ = p.z;
            *normal++ = n.x;
            *normal++ = n.y;
            *normal++ = n.z;
            if (mesh.hasTexture) {
                *texCoord++ = mesh.texVertices[j].u;
                *texCoord++ = 1.0f - mesh.texVertices[j].v; // t = 0 is the picture's top row
            }
        }
    return arrays;
}
