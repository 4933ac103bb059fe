#pragma once

#include "MeshModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What reading an MD2 file said. On failure the model is left empty (as a
// fresh MeshModel) and `message` holds the one stderr line, without its end
// of line.
struct Md2ReadResult {
    bool ok = false;
    std::string message;
};

// Decodes a whole MD2 file (version 8) held in memory into `model`: one mesh
// per frame with the file's z axis as y and its y axis as -z, the first mesh
// holding the texture coordinates and faces all frames share, per-vertex
// normals, mesh bounds, the bounding sphere, the animations named by the
// frame names, and, when `skinFile` is not empty, one material naming it.
//
// The bytes are untrusted: a version other than 8, a header or block that
// lies beyond the end of the file, a negative count, a frame size too small
// for its vertices, or a face naming a vertex or texture coordinate the file
// lacks rejects the whole file. `fileName` only goes into the message.
Md2ReadResult ReadMd2(const uint8_t* data, size_t size, const std::string& fileName, const std::string& skinFile,
                      MeshModel& model);

// The animations of frames named in order: each run of frames whose names
// agree once the frame number is cut off (a digit among the last two
// characters starts it) is one animation, from its first frame (startFrame)
// to one past its last (endFrame). Every frame belongs to exactly one:
// stand01..stand40, run1..run6 give stand (0, 40) and run (40, 46); a single
// frame gives one animation of that frame.
void BuildMd2Animations(const std::vector<std::string>& frameNames, MeshModel& model);

// Half the z extent of the vertices the faces of the first mesh use, over
// every mesh (0 without meshes; the extent always takes in z = 0).
float Md2HalfDepth(const MeshModel& model);
