#pragma once

#include "MeshModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What reading a 3DS file said, in order. Every message is one stdout line.
struct Model3dsReadResult {
    // The file is not a 3DS file, or one of its chunks lies about its size or
    // its contents: the model was left empty and the load must stop (the last
    // message says why).
    bool failed = false;
    std::vector<std::string> messages;
};

// The most materials a 3DS model may have (one texture each).
const int MAX_3DS_MATERIALS = 10;
// The longest object, material and texture file name kept; longer ones are cut.
const size_t MAX_3DS_NAME = 254;

// Reads a whole 3DS file held in memory into `model` (cleared first): one
// MeshObject per named object with its vertices (with swapAxes, (x, y, z)
// becomes (x, z, -y)), faces, texture coordinates and material; the materials
// with name, 24-bit diffuse colour and texture file; then the per-vertex
// normals (turned against the faces' Cross(A - C, C - B)), the boxes, the
// bounding sphere and drawVertexCount. `fileName` only goes into messages.
//
// The bytes are untrusted: a chunk shorter than its header or running past
// its parent, vertex and texture-coordinate lists whose size disagrees with
// their count, face lists shorter than their count, face corners beyond the
// vertices, more than MAX_3DS_MATERIALS materials or chunks nested too deep
// fail the read with a message and an empty model. Softer faults are mended:
// names are cut at MAX_3DS_NAME characters, a diffuse colour in any form other
// than three bytes is skipped (the colour stays black), and a mesh with fewer
// texture coordinates than vertices is not textured.
Model3dsReadResult Read3ds(const uint8_t* data, size_t size, const std::string& fileName, bool swapAxes,
                           MeshModel& model);

// One mesh expanded per face corner for drawing without indices: three
// positions and normals per face in face order, and texture coordinates when
// the mesh has a texture, as the textures take them (s = u, t = 1 - v).
struct Mesh3dsArrays {
    std::vector<float> positions; // x, y, z per corner
    std::vector<float> normals;   // x, y, z per corner
    std::vector<float> texCoords; // s, t per corner; empty without a texture
    int vertexCount = 0;          // corners: faceCount * 3
};

// Expands a mesh that Read3ds accepted (corners inside the vertices, and
// inside the texture coordinates when it has a texture).
Mesh3dsArrays ExpandMesh3ds(const MeshObject& mesh);
