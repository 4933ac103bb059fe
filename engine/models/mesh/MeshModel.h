#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The in-memory model that the MD2 and 3DS readers fill. Plain data: no GL
// names (the objects that draw a model keep their textures and buffers).

struct MeshVector {
    float x = 0, y = 0, z = 0;
};

// v counts up from the picture's bottom row, as 3DS files hold it (and as the
// MD2 reader turns its skin's pixel rows into it). Textures have the picture's
// top row at t = 0, so the objects drawing a mesh send t = 1 - v.
struct MeshTexCoord {
    float u = 0, v = 0;
};

struct MeshFace {
    int vertexIndex[3] = {0, 0, 0};
    int texCoordIndex[3] = {0, 0, 0};
};

struct MeshMaterial {
    std::string name;          // at most 254 characters
    std::string textureFile;   // empty without a texture; at most 254 characters
    uint8_t color[3] = {0, 0, 0};
    bool hasColor = false;     // 3DS: the file gave a diffuse colour (without one the material draws white)
    int textureId = 0;
    float uTile = 0, vTile = 0, uOffset = 0, vOffset = 0;
};

struct Md2Animation {
    std::string name;
    int startFrame = 0;
    int endFrame = 0;
};

// One mesh: an MD2 key frame, or a named 3DS object.
struct MeshObject {
    int vertexCount = 0;
    int faceCount = 0;
    int texVertexCount = 0;
    int materialId = 0;        // 3DS: -1 when the face material group matches no material
    bool hasTexture = false;   // 3DS: the matched material has a texture file
    std::string name;          // 3DS: at most 254 characters
    std::vector<MeshVector> vertices;
    std::vector<MeshVector> normals;
    std::vector<MeshTexCoord> texVertices;
    std::vector<MeshFace> faces;
    MeshVector boundsMin, boundsMax;
    // 3DS only, one entry per face: the material of the last face material
    // group that lists the face (-1 for none), and its smoothing group bits
    // (empty when the file gives none: then every face is smooth with its
    // neighbours).
    std::vector<int> faceMaterials;
    std::vector<uint32_t> smoothingGroups;
    // 3DS only: the normal of each face corner, three per face. Corners of one
    // vertex share a normal only across faces whose smoothing groups meet.
    std::vector<MeshVector> cornerNormals;
};

struct MeshModel {
    int objectCount = 0;       // MD2: the frame count
    int materialCount = 0;
    int animationCount = 0;
    int currentAnimation = 0;
    int currentFrame = 0;
    std::vector<Md2Animation> animations;
    std::vector<MeshMaterial> materials;
    std::vector<MeshObject> objects;
    MeshVector boundsMin, boundsMax; // 3DS only
    MeshVector sphereCenter;
    float sphereRadius = 0;
    int drawVertexCount = 0;   // three times a face count: MD2 of the first mesh, 3DS summed over all meshes
};
