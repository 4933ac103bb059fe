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

// The most materials a 3DS model keeps (one texture each); later ones are
// dropped with a message.
const int MAX_3DS_MATERIALS = 10;
// The longest object, material and texture file name kept; longer ones are cut.
const size_t MAX_3DS_NAME = 254;

// Reads a whole 3DS file held in memory into `model` (cleared first): one
// MeshObject per named object with its vertices (with swapAxes, (x, y, z)
// becomes (x, z, -y)), faces, texture coordinates, the material of each face
// (from the face material groups; the mesh's materialId and hasTexture are
// the last group's) and smoothing groups; the materials with name, diffuse
// colour and texture file; then the per-vertex normals (turned against the
// faces' Cross(A - C, C - B)), the per-corner normals (split where smoothing
// groups part), the boxes, the bounding sphere and drawVertexCount.
// `fileName` only goes into messages.
//
// The bytes are untrusted: a chunk shorter than its header or running past
// its parent, vertex, texture-coordinate, smoothing and face material lists
// whose size disagrees with their count, face lists shorter than their count,
// face corners beyond the vertices, face groups naming faces that are not
// there, or chunks nested too deep fail the read with a message and an empty
// model. Softer faults are mended: materials past MAX_3DS_MATERIALS are
// dropped with one message naming them, names are cut at MAX_3DS_NAME
// characters, a diffuse colour in no known form (three bytes or three floats)
// is skipped (the material then has none), and a mesh with fewer texture
// coordinates than vertices is not textured.
Model3dsReadResult Read3ds(const uint8_t* data, size_t size, const std::string& fileName, bool swapAxes,
                           MeshModel& model);

// A run of corners of one material, drawn with one call.
struct Mesh3dsRange {
    int first = 0;        // first corner
    int count = 0;        // corners
    int materialId = -1;  // -1: no material (drawn white)
    bool textured = false; // the material has a texture file and the mesh the coordinates for it
};

// One mesh expanded per face corner for drawing without indices: three
// positions and normals per face, the faces grouped by material (no material
// first, then by material number, in file order within each), and texture
// coordinates when any group is textured, as the textures take them
// (s = u, t = 1 - v).
struct Mesh3dsArrays {
    std::vector<float> positions; // x, y, z per corner
    std::vector<float> normals;   // x, y, z per corner
    std::vector<float> texCoords; // s, t per corner; empty when no group is textured
    std::vector<Mesh3dsRange> ranges; // in corner order, covering every corner
    int vertexCount = 0;          // corners: faceCount * 3
};

// Expands a mesh that Read3ds accepted (corners inside the vertices) with
// the model's materials. The normals are the mesh's corner normals when it
// has them, else its vertex normals.
Mesh3dsArrays ExpandMesh3ds(const MeshObject& mesh, const std::vector<MeshMaterial>& materials);
