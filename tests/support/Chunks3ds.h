#pragma once

// Builds 3DS chunk streams byte by byte for the reader's tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace chunks3ds {

inline std::string U16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string U32(uint32_t v)
{
    return U16(static_cast<uint16_t>(v & 0xFFFF)) + U16(static_cast<uint16_t>(v >> 16));
}

inline std::string Floats(const std::vector<float>& values)
{
    std::string bytes;
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        bytes += U32(bits);
    }
    return bytes;
}

// A chunk: id, length including the 6 header bytes, then the body.
inline std::string Chunk(uint16_t id, const std::string& body)
{
    return U16(id) + U32(static_cast<uint32_t>(body.size() + 6)) + body;
}

inline std::string Text(const std::string& text)
{
    return text + '\0';
}

// Colour chunks: three bytes, or three floats from 0 to 1.
inline std::string ByteColour(uint8_t r, uint8_t g, uint8_t b)
{
    return Chunk(0x0011, std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)});
}

inline std::string FloatColour(float r, float g, float b)
{
    return Chunk(0x0010, Floats({r, g, b}));
}

// A material whose diffuse chunk holds `colours` (colour chunks, or nothing
// for a material without a colour) and, when textureFile is not empty, a
// texture map.
inline std::string MaterialWith(const std::string& name, const std::string& colours, const std::string& textureFile)
{
    std::string body = Chunk(0xA000, Text(name));
    if (!colours.empty())
        body += Chunk(0xA020, colours);
    if (!textureFile.empty())
        body += Chunk(0xA200, Chunk(0xA300, Text(textureFile)));
    return Chunk(0xAFFF, body);
}

// A material with a 24-bit diffuse colour and, when textureFile is not
// empty, a texture map.
inline std::string Material(const std::string& name, uint8_t r, uint8_t g, uint8_t b, const std::string& textureFile)
{
    return MaterialWith(name, ByteColour(r, g, b), textureFile);
}

// A face material group naming the given faces.
inline std::string Group(const std::string& material, const std::vector<uint16_t>& faces)
{
    std::string numbers = U16(static_cast<uint16_t>(faces.size()));
    for (uint16_t f : faces)
        numbers += U16(f);
    return Chunk(0x4130, Text(material) + numbers);
}

// Smoothing group bits, one mask per face.
inline std::string Smoothing(const std::vector<uint32_t>& masks)
{
    std::string bytes;
    for (uint32_t mask : masks)
        bytes += U32(mask);
    return Chunk(0x4150, bytes);
}

// An object with one mesh: vertices (x, y, z each), faces (three corners
// each) followed inside the face list by `faceChunks` (face material groups,
// smoothing groups), and texture coordinates (u, v each). Empty parts are
// left out.
inline std::string ObjectWith(const std::string& name, const std::vector<float>& vertices,
                              const std::vector<uint16_t>& corners, const std::string& faceChunks,
                              const std::vector<float>& texCoords = {})
{
    std::string mesh;
    if (!vertices.empty())
        mesh += Chunk(0x4110, U16(static_cast<uint16_t>(vertices.size() / 3)) + Floats(vertices));
    if (!corners.empty() || !faceChunks.empty()) {
        std::string faces = U16(static_cast<uint16_t>(corners.size() / 3));
        for (size_t i = 0; i + 2 < corners.size(); i += 3)
            faces += U16(corners[i]) + U16(corners[i + 1]) + U16(corners[i + 2]) + U16(7);
        mesh += Chunk(0x4120, faces + faceChunks);
    }
    if (!texCoords.empty())
        mesh += Chunk(0x4140, U16(static_cast<uint16_t>(texCoords.size() / 2)) + Floats(texCoords));
    return Chunk(0x4000, Text(name) + Chunk(0x4100, mesh));
}

// An object with one mesh: vertices (x, y, z each), faces (three corners
// each), face material groups (each naming all faces) inside the face list,
// and texture coordinates (u, v each). Empty parts are left out.
inline std::string Object(const std::string& name, const std::vector<float>& vertices,
                          const std::vector<uint16_t>& corners, const std::vector<std::string>& groups,
                          const std::vector<float>& texCoords = {})
{
    std::vector<uint16_t> all;
    for (uint16_t f = 0; f < corners.size() / 3; ++f)
        all.push_back(f);
    std::string faceChunks;
    for (const std::string& group : groups)
        faceChunks += Group(group, all);
    return ObjectWith(name, vertices, corners, faceChunks, texCoords);
}

// A whole file: a version chunk, then the editor chunk with (unless
// meshVersion is false) its mesh version chunk first and the given parts
// after it.
inline std::string File(const std::vector<std::string>& parts, uint32_t version = 3, bool meshVersion = true)
{
    std::string editor = meshVersion ? Chunk(0x3D3E, U32(3)) : "";
    for (const std::string& part : parts)
        editor += part;
    return Chunk(0x4D4D, Chunk(0x0002, U32(version)) + Chunk(0x3D3D, editor));
}

} // namespace chunks3ds
