/*
 * Parses a 3DS file held in memory as a tree of chunks, each a 16-bit id and a 32-bit length that
 * counts its own 6-byte header, all little-endian. Reader walks the primary, editor, object and
 * material chunks and writes straight into the caller's MeshModel. Next checks every child against
 * its parent's end. Any fault goes through Fail, which records a message and sets result.failed,
 * and Read then empties the model. Only after every chunk is read do Check, ReportDroppedMaterials
 * and Finish run; Finish adds normals, bounds and the bounding sphere. ExpandMesh3ds separately
 * turns one accepted mesh into per-corner arrays grouped by material.
 */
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
const uint16_t SMOOTHING_GROUPS = 0x4150;
const uint16_t MATERIAL_NAME = 0xA000;
const uint16_t DIFFUSE = 0xA020;
const uint16_t TEXTURE_MAP = 0xA200;
const uint16_t TEXTURE_FILE = 0xA300;
// The forms a colour chunk takes: three floats from 0 to 1 or three bytes,
// each also in a gamma-corrected variant.
const uint16_t COLOR_FLOAT = 0x0010;
const uint16_t COLOR_24 = 0x0011;
const uint16_t LINEAR_COLOR_24 = 0x0012;
const uint16_t LINEAR_COLOR_FLOAT = 0x0013;

// A chunk header is the 16-bit id followed by the 32-bit length.
const size_t HEADER = 6;
// Real files nest five deep; a mesh or texture map chunk may hold another of
// its kind, so a lying file could nest one per six bytes.
const int MAX_DEPTH = 32;
// The starting box is inverted so that the first mesh's box replaces it; a model with no objects
// keeps these values.
const float FAR_AWAY = 999999.0f;

// A chunk's place in `data` as absolute offsets; begin is 6 past the header's start, and end never
// passes the parent's end.
struct Chunk {
    uint16_t id = 0;
    size_t begin = 0; // first data byte
    size_t end = 0;   // one past the last byte
};

// Little-endian read; the caller must have checked that two bytes remain.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
           | static_cast<uint32_t>(p[3]) << 24;
}

// Reinterprets four little-endian bytes as a float; going through memcpy keeps this within the
// language's aliasing rules.
float F32(const uint8_t* p)
{
    uint32_t bits = U32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Formats a chunk id for messages, such as 0x4D4D; the six characters and the NUL fit the buffer.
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

    // The model is cleared before anything else, so a failure leaves none of its earlier contents.
    // The first two bytes are tested for the primary id before Next reads the header, and bytes
    // past the primary chunk's stated end are never looked at. Check, the dropped-material message
    // and Finish run only when every chunk parsed. A failure at any point empties the model again,
    // so the caller never sees part of one.
    Model3dsReadResult Read()
    {
        model = MeshModel{};
        Chunk primary;
        if (size < HEADER || U16(data) != PRIMARY) {
            result.messages.push_back("Unable to load PRIMARY chuck from file: " + fileName + "!");
            result.failed = true;
            return result;
        }
        if (Next(0, size, primary) && Primary(primary) && Check()) {
            ReportDroppedMaterials();
            Finish();
        }
        if (result.failed)
            model = MeshModel{};
        return result;
    }

private:
    // Always returns false, so a parsing step can end with return Fail(...); the message is
    // appended, so earlier warnings stay before it.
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
        // Callers pass at < end, so this subtraction cannot wrap. A length is at least 6 and at
        // most end - at, so each sibling loop advances by 6 or more bytes and stops at its
        // parent's end. For example, at 10 with end 20, a length of 12 fails.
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
        // memchr looks only within the chunk, so a name without a NUL ends at the chunk's end. For
        // the bytes of "Box" followed by a NUL, length is 3 and at moves 4. The cut to
        // MAX_3DS_NAME comes after at has moved, so the rest of an overlong name is still skipped.
        const uint8_t* begin = data + at;
        const void* nul = std::memchr(begin, 0, end - at);
        const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - begin) : end - at;
        at += nul ? length + 1 : length;
        return std::string(reinterpret_cast<const char*>(begin), std::min(length, MAX_3DS_NAME));
    }

    bool Primary(const Chunk& primary)
    {
        // Only the version and editor chunks are read; any other child is skipped whole by moving
        // to its end.
        for (size_t at = primary.begin; at < primary.end;) {
            Chunk chunk;
            if (!Next(at, primary.end, chunk))
                return false;
            if (chunk.id == VERSION) {
                // The size is checked first so that the four-byte version read stays inside the
                // chunk; a newer version only adds a warning and the read goes on.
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

    // Not every writer starts the editor chunk with the mesh version chunk,
    // so that chunk is skipped like any unknown one.
    bool Editor(const Chunk& editor)
    {
        for (size_t at = editor.begin; at < editor.end;) {
            Chunk chunk;
            if (!Next(at, editor.end, chunk))
                return false;
            if (chunk.id == OBJECT) {
                // objects and objectCount grow together. The name comes first in the object chunk,
                // and the subchunks start right after its NUL.
                model.objects.emplace_back();
                model.objectCount++;
                size_t from = chunk.begin;
                model.objects.back().name = Name(from, chunk.end);
                if (!ObjectChunks(from, chunk.end, model.objects.back(), 1))
                    return false;
            } else if (chunk.id == MATERIAL && model.materialCount == MAX_3DS_MATERIALS) {
                // Read like the others for its name (and the file's soundness).
                MeshMaterial dropped;
                if (!MaterialChunks(chunk.begin, chunk.end, dropped, 1))
                    return false;
                // Names are gathered here and reported once, by ReportDroppedMaterials, after a
                // successful parse.
                droppedMaterials.push_back(dropped.name);
            } else if (chunk.id == MATERIAL) {
                // Materials are stored in file order, and FaceMaterial matches names only against
                // those read so far, so a face group naming a material that comes later in the
                // file gets -1.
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
        // This is checked before any child is read, so the call at depth 33 fails whatever the
        // file claims.
        if (depth > MAX_DEPTH)
            return Fail("chunks nested too deep");
        // Used both for an object's body and for the chunks after a face list's records, so one
        // mesh collects vertex, face, material, smoothing and texture chunks from either place;
        // unknown ids are skipped.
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
                ok = FaceMaterial(chunk, mesh);
                break;
            case SMOOTHING_GROUPS:
                ok = SmoothingGroups(chunk, mesh);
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
        // A chunk under two bytes gives count 0 and then fails the size test, since 2 differs from
        // 0 or 1. The size must match exactly: three vertices need 2 + 36 = 38 bytes.
        const size_t count = bytes >= 2 ? U16(data + chunk.begin) : 0;
        if (bytes != 2 + count * 12)
            return Fail("vertex list of " + std::to_string(bytes) + " bytes for " + std::to_string(count) + " vertices");
        // A later vertex list in the same object replaces this one; vertexCount is set to the new
        // vertices.size().
        mesh.vertexCount = static_cast<int>(count);
        mesh.vertices.resize(count);
        const uint8_t* p = data + chunk.begin + 2;
        for (MeshVector& v : mesh.vertices) {
            const float x = F32(p), y = F32(p + 4), z = F32(p + 8);
            // With swapAxes, (1, 2, 3) becomes (1, 3, -2).
            v = swapAxes ? MeshVector{x, z, -y} : MeshVector{x, y, z};
            p += 12;
        }
        return true;
    }

    bool Faces(const Chunk& chunk, MeshObject& mesh, int depth)
    {
        const size_t bytes = chunk.end - chunk.begin;
        const size_t count = bytes >= 2 ? U16(data + chunk.begin) : 0;
        // This is only a minimum, since material groups may follow the records: with 2 faces the
        // records take 16 bytes and the groups begin 18 bytes in. Corners are not checked against
        // the vertices here, because the vertex list may come later in the file; Check does that.
        if (bytes < 2 + count * 8)
            return Fail("face list of " + std::to_string(bytes) + " bytes for " + std::to_string(count) + " faces");
        mesh.faceCount = static_cast<int>(count);
        mesh.faces.resize(count);
        // Every face starts with no material. Smoothing groups from an earlier face list are
        // dropped so that none are kept for faces they were not counted for.
        mesh.faceMaterials.assign(count, -1);
        mesh.smoothingGroups.clear();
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

    // A material name, then a 16-bit count of the face numbers that follow.
    // The faces listed take the material (-1 when the name matches none);
    // the mesh as a whole keeps the last group's material.
    bool FaceMaterial(const Chunk& chunk, MeshObject& mesh)
    {
        size_t at = chunk.begin;
        // The name is read first, and the count and face numbers follow its NUL. For a group of
        // two faces, the rest must be 2 + 4 = 6 bytes.
        const std::string name = Name(at, chunk.end);
        const size_t bytes = chunk.end - at;
        const size_t count = bytes >= 2 ? U16(data + at) : 0;
        if (bytes != 2 + count * 2)
            return Fail("face material group \"" + name + "\" of " + std::to_string(bytes) + " bytes for "
                        + std::to_string(count) + " faces");
        int material = -1;
        // The first material of that name wins; the loop stops once it is found.
        for (size_t i = 0; i < model.materials.size() && material < 0; ++i)
            if (model.materials[i].name == name)
                material = static_cast<int>(i);
        // With no materials at all the mesh keeps material 0.
        if (!model.materials.empty())
            mesh.materialId = material;
        // Set again by every group, so the last group read decides it, like materialId.
        mesh.hasTexture = material >= 0 && !model.materials[static_cast<size_t>(material)].textureFile.empty();
        for (size_t i = 0; i < count; ++i) {
            const size_t face = U16(data + at + 2 + i * 2);
            // Face numbers are checked against the latest face list. A group read before any face
            // list has no faces to name, so only an empty group passes.
            if (face >= mesh.faceMaterials.size())
                return Fail("face material group \"" + name + "\" names face " + std::to_string(face) + " of "
                            + std::to_string(mesh.faceMaterials.size()));
            mesh.faceMaterials[face] = material;
        }
        return true;
    }

    // One 32-bit mask per face: faces share vertex normals where their masks
    // have a bit in common.
    bool SmoothingGroups(const Chunk& chunk, MeshObject& mesh)
    {
        const size_t bytes = chunk.end - chunk.begin;
        // Must come after the face list it belongs to: with no faces yet, only an empty chunk
        // passes.
        if (bytes != mesh.faces.size() * 4)
            return Fail("smoothing groups of " + std::to_string(bytes) + " bytes for " + std::to_string(mesh.faces.size())
                        + " faces");
        mesh.smoothingGroups.resize(mesh.faces.size());
        for (size_t i = 0; i < mesh.smoothingGroups.size(); ++i)
            mesh.smoothingGroups[i] = U32(data + chunk.begin + i * 4);
        return true;
    }

    bool TexCoords(const Chunk& chunk, MeshObject& mesh)
    {
        const size_t bytes = chunk.end - chunk.begin;
        const size_t count = bytes >= 2 ? U16(data + chunk.begin) : 0;
        // Each coordinate is two floats, u then v, so five coordinates need 2 + 40 = 42 bytes.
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
            // `from` is reset for each child because Name moves it; only the name and texture file
            // chunks use it.
            size_t from = chunk.begin;
            switch (chunk.id) {
            case MATERIAL_NAME:
                material.name = Name(from, chunk.end);
                break;
            case DIFFUSE:
                if (!Diffuse(chunk, material))
                    return false;
                break;
            // A texture map chunk holds the texture file chunk, so it is walked into the same
            // material one level deeper; a later name or file chunk overwrites an earlier one.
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

    // The colour chunks inside a diffuse chunk: the first one of a known form
    // and size gives the colour; writers follow it with the same colour in
    // another form, which changes nothing.
    bool Diffuse(const Chunk& diffuse, MeshMaterial& material)
    {
        for (size_t at = diffuse.begin; at < diffuse.end;) {
            Chunk colour;
            if (!Next(at, diffuse.end, colour))
                return false;
            // at moves on before the skip, so every colour chunk still passes Next's bounds check
            // after the colour is set. A second diffuse chunk in the same material is ignored once
            // hasColor is set.
            at = colour.end;
            if (material.hasColor)
                continue;
            const size_t bytes = colour.end - colour.begin;
            const uint8_t* p = data + colour.begin;
            if ((colour.id == COLOR_24 || colour.id == LINEAR_COLOR_24) && bytes == 3) {
                std::memcpy(material.color, p, 3);
                material.hasColor = true;
            } else if ((colour.id == COLOR_FLOAT || colour.id == LINEAR_COLOR_FLOAT) && bytes == 12) {
                for (int c = 0; c < 3; ++c) {
                    const float value = F32(p + c * 4);
                    // Out of range and NaN both end up inside 0 to 255.
                    const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
                    // Rounds to the nearest byte: 0.5 gives 128 and 1.0 gives 255.
                    material.color[c] = static_cast<uint8_t>(clamped * 255.0f + 0.5f);
                }
                material.hasColor = true;
            }
        }
        return true;
    }

    // One message for all the materials past the tenth, which were left out.
    void ReportDroppedMaterials()
    {
        // For two dropped materials named A and B, the list reads "A", "B".
        if (droppedMaterials.empty())
            return;
        std::string names;
        for (const std::string& name : droppedMaterials)
            names += (names.empty() ? "" : ", ") + ("\"" + name + "\"");
        result.messages.push_back("Only the first " + std::to_string(MAX_3DS_MATERIALS) + " materials of " + fileName
                                  + " are kept; dropped " + std::to_string(droppedMaterials.size()) + ": " + names);
    }

    // Whole-model checks once every chunk is read.
    bool Check()
    {
        // Runs after every chunk, so the vertex list and the face list may come in either order. A
        // corner equal to vertexCount is already out of range, and one bad corner fails the whole
        // read.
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
            // Three drawn vertices per face, summed over all objects.
            model.drawVertexCount += mesh.faceCount * 3;
            // ComputeVertexNormals must run first, because a mesh without one smoothing mask per
            // face takes its corner normals from mesh.normals. Both calls use divisor -1, which
            // turns the normals against the faces' cross products.
            ComputeVertexNormals(mesh, mesh.faces, mesh.faceCount, -1.0f);
            ComputeCornerNormals(mesh, -1.0f);
            ComputeMeshBounds(mesh);
            for (const MeshVector& v : mesh.vertices)
                sum = MeshVector{sum.x + v.x, sum.y + v.y, sum.z + v.z};
            total += mesh.vertices.size();
            // The model box is the union of the mesh boxes, folded in from the inverted FAR_AWAY
            // box.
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
        // The centre is the mean of all vertices of all meshes, with each vertex weighing the
        // same. One mesh with a vertex at (0, 0, 0) and another with three at (4, 0, 0) give (3,
        // 0, 0); the radius is measured from that centre.
        model.sphereCenter = MeshVector{sum.x / n, sum.y / n, sum.z / n};
        model.sphereRadius = FarthestVertexDistance(model, model.sphereCenter);
    }

    const uint8_t* data;
    size_t size;
    // A reference to the caller's string; it stays valid because a Reader lives only for one
    // Read3ds call.
    const std::string& fileName;
    bool swapAxes;
    // The caller's model, written in place as chunks are read.
    MeshModel& model;
    Model3dsReadResult result;
    // Names of the materials past MAX_3DS_MATERIALS, in file order.
    std::vector<std::string> droppedMaterials;
};

} // namespace

Model3dsReadResult Read3ds(const uint8_t* data, size_t size, const std::string& fileName, bool swapAxes,
                           MeshModel& model)
{
    // A fresh Reader per call, so no state carries over between files.
    return Reader(data, size, fileName, swapAxes, model).Read();
}

Mesh3dsArrays ExpandMesh3ds(const MeshObject& mesh, const std::vector<MeshMaterial>& materials)
{
    Mesh3dsArrays arrays;
    const size_t faceCount = mesh.faces.size();
    // The faces in material order (-1 first), keeping file order within each.
    std::vector<size_t> order(faceCount);
    for (size_t f = 0; f < faceCount; ++f)
        order[f] = f;
    // A face with no entry in faceMaterials counts as having no material.
    auto materialOf = [&](size_t f) { return f < mesh.faceMaterials.size() ? mesh.faceMaterials[f] : -1; };
    // stable_sort keeps file order among faces of equal material. For face materials 2, -1, 2, 0
    // the order is faces 1, 3, 0, 2. The ranges then become -1 from corner 0 for 3 corners, 0 from
    // corner 3 for 3, and 2 from corner 6 for 6.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return materialOf(a) < materialOf(b); });
    // Texture coordinates are taken by vertex index, so a textured range
    // needs one for every vertex.
    const bool coordinates = !mesh.vertices.empty() && mesh.texVertices.size() >= mesh.vertices.size();
    // A material number past the list counts as untextured rather than being looked up.
    auto textured = [&](int material) {
        return coordinates && material >= 0 && static_cast<size_t>(material) < materials.size()
               && !materials[static_cast<size_t>(material)].textureFile.empty();
    };
    for (size_t k = 0; k < faceCount; ++k) {
        const int material = materialOf(order[k]);
        // After the sort, equal materials are adjacent, so each material gets exactly one range.
        if (arrays.ranges.empty() || arrays.ranges.back().materialId != material)
            arrays.ranges.push_back(Mesh3dsRange{static_cast<int>(k * 3), 0, material, textured(material)});
        arrays.ranges.back().count += 3;
    }
    bool anyTextured = false;
    for (const Mesh3dsRange& range : arrays.ranges)
        anyTextured = anyTextured || range.textured;

    const size_t corners = faceCount * 3;
    // Corner normals are used only when there are exactly three per face. Otherwise mesh.normals
    // is indexed by vertex and must hold one entry per vertex.
    const bool perCorner = mesh.cornerNormals.size() == corners;
    arrays.vertexCount = static_cast<int>(corners);
    arrays.positions.resize(corners * 3);
    arrays.normals.resize(corners * 3);
    // When any range is textured, every corner gets coordinates, including corners in untextured
    // ranges, so the three arrays stay in step by corner.
    if (anyTextured)
        arrays.texCoords.resize(corners * 2);
    float* position = arrays.positions.data();
    float* normal = arrays.normals.data();
    // Empty when nothing is textured, and then never written through.
    float* texCoord = arrays.texCoords.data();
    for (size_t f : order)
        for (int c = 0; c < 3; ++c) {
            const size_t j = static_cast<size_t>(mesh.faces[f].vertexIndex[c]);
            const MeshVector& p = mesh.vertices[j];
            const MeshVector& n = perCorner ? mesh.cornerNormals[f * 3 + static_cast<size_t>(c)] : mesh.normals[j];
            *position++ = p.x;
            *position++ = p.y;
            *position++ = p.z;
            *normal++ = n.x;
            *normal++ = n.y;
            *normal++ = n.z;
            // Here coordinates is true, so texVertices has an entry for every vertex index; v =
            // 0.25 gives t = 0.75.
            if (anyTextured) {
                *texCoord++ = mesh.texVertices[j].u;
                *texCoord++ = 1.0f - mesh.texVertices[j].v; // t = 0 is the picture's top row
            }
        }
    return arrays;
}
