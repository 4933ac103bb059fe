/*
 * Decodes MD2 model bytes, read little-endian, into a MeshModel. A Reader works in a fixed order.
 * CheckHeader validates every count and offset against the buffer, and ReadFrames builds one mesh
 * per frame while collecting frame names. ReadFaces fills the faces and texture coordinates held
 * by the first mesh, then Read derives animations, normals, bounds, the bounding sphere and the
 * skin material. ReadMd2 wraps the Reader and resets the model before reading and again after a
 * failure.
 */
#include "models/mesh/Md2Reader.h"

#include "models/mesh/MeshBounds.h"
#include "models/mesh/MeshNormals.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// 17 four-byte header fields give 68 bytes.
const size_t HEADER_SIZE = 68;
const size_t SKIN_SIZE = 64;
const size_t TEX_COORD_SIZE = 4;
// Three 16-bit vertex indices, then three 16-bit texture coordinate indices: 12 bytes.
const size_t TRIANGLE_SIZE = 12;
// 12 bytes of scale floats, 12 of translate floats, then the name; each vertex after this head
// takes 4 bytes.
const size_t FRAME_HEAD_SIZE = 40; // scale, translate, 16-byte name
const size_t NAME_SIZE = 16;

int32_t Int32(const uint8_t* p)
{
    // Assembles the value from the bytes in little-endian order whatever the host's order, so
    // bytes 08 00 00 00 give 8.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
                                | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int16_t Int16(const uint8_t* p)
{
    // Bytes FF FF give 0xFFFF, which the cast turns into -1.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

float Float32(const uint8_t* p)
{
    // The 32 bits are copied into a float with memcpy, taking them as the float's bit pattern.
    const uint32_t bits = static_cast<uint32_t>(Int32(p));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct Header {
    int32_t version, skinWidth, skinHeight, frameSize;
    int32_t skinCount, vertexCount, texCoordCount, triangleCount, frameCount;
    int32_t skinOffset, texCoordOffset, triangleOffset, frameOffset;
};

Header ReadHeader(const uint8_t* p)
{
    // Field 0 is the magic (not tested), 9 the GL command count, 15 and 16
    // the GL command and end offsets (not read).
    auto field = [p](int i) { return Int32(p + 4 * i); };
    // Fields 1 to 8 fill version through frameCount; fields 10 to 14 fill the four offsets, so
    // field 9 is skipped.
    return Header{field(1),  field(2),  field(3),  field(4),  field(5),  field(6),  field(7),
                  field(8),  field(10), field(11), field(12), field(13), field(14)};
}

// Whether `count` elements of `elementSize` bytes at `offset` lie inside the
// file (count and offset already known not to be negative).
bool Inside(int32_t offset, int32_t count, size_t elementSize, size_t fileSize)
{
    // Computed in 64 bits: an offset and a count of up to 2^31-1 times 64 bytes cannot overflow
    // there, where 32-bit arithmetic could wrap and pass the check.
    const uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * elementSize;
    return end <= fileSize;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size, const std::string& fileName, MeshModel& model)
        : data(data), size(size), fileName(fileName), model(model)
    {
    }

    bool Read(Md2ReadResult& result, const std::string& skinFile);

private:
    // Formats the message the way the loader prints it: at most 254
    // characters.
    bool Fail(Md2ReadResult& result, const char* why)
    {
        // 255 bytes including the terminator; snprintf cuts a longer message.
        char line[255];
        std::snprintf(line, sizeof line, "Invalid file format (%s): %s!", why, fileName.c_str());
        result.message = line;
        return false;
    }

    bool CheckHeader(Md2ReadResult& result);
    void ReadFrames(std::vector<std::string>& names);
    bool ReadFaces(Md2ReadResult& result);
    void ComputeBoundsAndSphere();

    const uint8_t* data;
    size_t size;
    // Held by reference, so the Reader must not outlive the caller's string; ReadMd2 keeps it
    // within one call.
    const std::string& fileName;
    MeshModel& model;
    // Filled by CheckHeader; the later steps read it and rely on that check having passed.
    Header header{};
};

bool Reader::CheckHeader(Md2ReadResult& result)
{
    if (size < HEADER_SIZE)
        return Fail(result, "header cut short");
    header = ReadHeader(data);
    if (header.version != 8)
        return Fail(result, "Version not 8");
    const int32_t numbers[] = {header.skinCount,      header.vertexCount,    header.texCoordCount,
                               header.triangleCount,  header.frameCount,     header.frameSize,
                               header.skinOffset,     header.texCoordOffset, header.triangleOffset,
                               header.frameOffset};
    for (int32_t n : numbers)
        if (n < 0)
            return Fail(result, "negative count or offset");
    // Each frame must hold its 40-byte head plus 4 bytes per vertex: 100 vertices need a frameSize
    // of at least 440.
    if (static_cast<uint64_t>(header.frameSize) < FRAME_HEAD_SIZE + 4 * static_cast<uint64_t>(header.vertexCount))
        return Fail(result, "frame size too small");
    if (!Inside(header.skinOffset, header.skinCount, SKIN_SIZE, size))
        return Fail(result, "skins beyond the end of the file");
    if (!Inside(header.texCoordOffset, header.texCoordCount, TEX_COORD_SIZE, size))
        return Fail(result, "texture coordinates beyond the end of the file");
    if (!Inside(header.triangleOffset, header.triangleCount, TRIANGLE_SIZE, size))
        return Fail(result, "triangles beyond the end of the file");
    // With frameSize as the element size, the whole block of frames must fit. Together with the
    // earlier checks, this keeps every later read inside the buffer.
    if (!Inside(header.frameOffset, header.frameCount, static_cast<size_t>(header.frameSize), size))
        return Fail(result, "frames beyond the end of the file");
    return true;
}

void Reader::ReadFrames(std::vector<std::string>& names)
{
    const size_t vertexCount = static_cast<size_t>(header.vertexCount);
    // One mesh per frame, and one name per frame in the same order.
    model.objects.resize(static_cast<size_t>(header.frameCount));
    names.reserve(model.objects.size());
    const uint8_t* frame = data + header.frameOffset;
    for (MeshObject& mesh : model.objects) {
        const float scale[3] = {Float32(frame), Float32(frame + 4), Float32(frame + 8)};
        const float move[3] = {Float32(frame + 12), Float32(frame + 16), Float32(frame + 20)};
        const char* name = reinterpret_cast<const char*>(frame + 24);
        // The 16-byte name need not end in a zero byte; without one, all 16 bytes are taken.
        const void* end = std::memchr(name, 0, NAME_SIZE);
        names.emplace_back(name, end ? static_cast<const char*>(end) - name : NAME_SIZE);

        // Every mesh records the header counts, though only the first receives faces and texture
        // coordinates.
        mesh.vertexCount = header.vertexCount;
        mesh.faceCount = header.triangleCount;
        mesh.texVertexCount = header.texCoordCount;
        mesh.vertices.resize(vertexCount);
        const uint8_t* v = frame + FRAME_HEAD_SIZE;
        for (MeshVector& position : mesh.vertices) {
            // The file's z is up: it becomes y, and the file's y becomes -z.
            position.x = v[0] * scale[0] + move[0];
            position.y = v[2] * scale[2] + move[2];
            position.z = -(v[1] * scale[1] + move[1]);
            v += 4;
        }
        frame += header.frameSize;
    }
}

bool Reader::ReadFaces(Md2ReadResult& result)
{
    // With zero frames there is no mesh to hold faces, and the read still succeeds.
    if (model.objects.empty())
        return true;
    MeshObject& first = model.objects[0];
    const int vertexCount = header.vertexCount;
    const int texCoordCount = header.texCoordCount;

    first.faces.resize(static_cast<size_t>(header.triangleCount));
    const uint8_t* triangle = data + header.triangleOffset;
    for (MeshFace& face : first.faces) {
        for (int c = 0; c < 3; ++c) {
            // Vertex indices sit at bytes 0, 2 and 4 of the triangle, texture indices at 6, 8 and
            // 10.
            face.vertexIndex[c] = Int16(triangle + 2 * c);
            face.texCoordIndex[c] = Int16(triangle + 6 + 2 * c);
            // One bad corner fails the whole read; ReadMd2 then empties the model.
            if (face.vertexIndex[c] < 0 || face.vertexIndex[c] >= vertexCount)
                return Fail(result, "vertex index out of range");
            // Without texture coordinates the indices are never used.
            if (texCoordCount > 0 && (face.texCoordIndex[c] < 0 || face.texCoordIndex[c] >= texCoordCount))
                return Fail(result, "texture coordinate index out of range");
        }
        triangle += TRIANGLE_SIZE;
    }

    first.texVertices.resize(static_cast<size_t>(texCoordCount));
    const uint8_t* st = data + header.texCoordOffset;
    for (MeshTexCoord& uv : first.texVertices) {
        uv.u = static_cast<float>(static_cast<double>(Int16(st)) / header.skinWidth);
        // v counts from the skin's bottom row: t = 64 on a 256-row skin gives v = 0.75.
        uv.v = static_cast<float>(1.0 - static_cast<double>(Int16(st + 2)) / header.skinHeight);
        st += TEX_COORD_SIZE;
    }
    return true;
}

void Reader::ComputeBoundsAndSphere()
{
    // The centre is the mean of every vertex of every frame, not of one frame, summed in double
    // precision.
    double sum[3] = {0, 0, 0};
    size_t total = 0;
    for (MeshObject& mesh : model.objects) {
        ComputeMeshBounds(mesh);
        for (const MeshVector& v : mesh.vertices) {
            sum[0] += v.x;
            sum[1] += v.y;
            sum[2] += v.z;
        }
        total += mesh.vertices.size();
    }
    // A model without vertices keeps the sphere at the origin with radius 0.
    if (total == 0)
        return;
    // Vertices at x = 0 and x = 4 give a centre x of 2. The radius is then the farthest distance
    // from that centre over all frames.
    model.sphereCenter = MeshVector{static_cast<float>(sum[0] / total), static_cast<float>(sum[1] / total),
                                    static_cast<float>(sum[2] / total)};
    model.sphereRadius = FarthestVertexDistance(model, model.sphereCenter);
}

bool Reader::Read(Md2ReadResult& result, const std::string& skinFile)
{
    // The order matters: nothing is read before the header passes, and normals need the faces
    // ReadFaces stores.
    if (!CheckHeader(result))
        return false;
    std::vector<std::string> names;
    ReadFrames(names);
    if (!ReadFaces(result))
        return false;

    BuildMd2Animations(names, model);
    model.objectCount = header.frameCount;
    if (!model.objects.empty()) {
        const std::vector<MeshFace>& faces = model.objects[0].faces;
        // Every frame's normals come from the first mesh's faces, limited to the faceCount that
        // ReadFrames set from the header.
        for (MeshObject& mesh : model.objects)
            ComputeVertexNormals(mesh, faces, mesh.faceCount, 1.0f);
        // Three corners per triangle: 100 triangles give 300.
        model.drawVertexCount = 3 * header.triangleCount;
    }
    ComputeBoundsAndSphere();

    if (!skinFile.empty()) {
        MeshMaterial material;
        // Only the first 254 characters of the skin name are kept; uTile is 1 and the other fields
        // keep their defaults.
        material.textureFile = skinFile.substr(0, 254);
        material.uTile = 1.0f;
        model.materials.push_back(material);
        model.materialCount = 1;
    }
    return true;
}

} // namespace

Md2ReadResult ReadMd2(const uint8_t* data, size_t size, const std::string& fileName, const std::string& skinFile,
                      MeshModel& model)
{
    // The model is emptied first so no earlier contents mix in, and emptied again on failure so a
    // half-filled model is never left behind.
    model = MeshModel();
    Md2ReadResult result;
    Reader reader(data, size, fileName, model);
    result.ok = reader.Read(result, skinFile);
    if (!result.ok)
        model = MeshModel();
    return result;
}

void BuildMd2Animations(const std::vector<std::string>& frameNames, MeshModel& model)
{
    const int count = static_cast<int>(frameNames.size());
    for (int i = 0; i < count; ++i) {
        // A copy, since it may be shortened.
        std::string name = frameNames[static_cast<size_t>(i)];
        // The frame number is cut off the name. Only a digit among the last
        // two characters starts it: "pain101" is frame 1 of "pain1".
        const size_t length = name.size();
        for (size_t j = 0; j < length; ++j) {
            // Cuts at the first digit no more than two characters from the end. For "stand01"
            // (length 7), '0' at 5 qualifies since 5+2 >= 7, leaving "stand". The name "7" becomes
            // the empty string.
            if (std::isdigit(static_cast<unsigned char>(name[j])) && j + 2 >= length) {
                name.resize(j);
                break;
            }
        }
        // A run of frames of one name is one animation, whatever numbers the
        // names carry: every frame belongs to exactly one animation.
        if (!model.animations.empty() && model.animations.back().name == name) {
            model.animations.back().endFrame = i + 1;
            continue;
        }
        Md2Animation animation;
        animation.name = name;
        animation.startFrame = i;
        animation.endFrame = i + 1;
        model.animations.push_back(animation);
    }
    model.animationCount = static_cast<int>(model.animations.size());
}

float Md2HalfDepth(const MeshModel& model)
{
    if (model.objects.empty())
        return 0.0f;
    const std::vector<MeshFace>& faces = model.objects[0].faces;
    // Both limits start at 0, so the extent always spans z = 0: z from 2 to 6 gives low 0, high 6
    // and a result of 3.
    float low = 0.0f, high = 0.0f;
    for (const MeshObject& mesh : model.objects) {
        // Each mesh uses the first mesh's faces, up to its own faceCount, with a negative count
        // taken as 0; corners outside the mesh's vertices are skipped.
        const size_t used = std::min(faces.size(), static_cast<size_t>(std::max(mesh.faceCount, 0)));
        for (size_t i = 0; i < used; ++i)
            for (int c = 0; c < 3; ++c) {
                const int v = faces[i].vertexIndex[c];
                if (v < 0 || static_cast<size_t>(v) >= mesh.vertices.size())
                    continue;
                const float z = mesh.vertices[static_cast<size_t>(v)].z;
                low = std::min(low, z);
                high = std::max(high, z);
            }
    }
    return (high - low) * 0.5f;
}
