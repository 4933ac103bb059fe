#pragma once

#include "MeshModel.h"

// Per-vertex normals of one mesh from the faces that use each vertex. The
// face normal is Cross(A - C, C - B) of its corners A, B, C, unnormalised; a
// vertex's normal is the sum of the normals of the faces that use it (once
// per face, whichever corners), divided by `divisor` times their count, then
// normalised (a zero vector stays zero; a vertex no face uses gets zero).
// MD2 divides by the count (divisor 1), 3DS by its negative (divisor -1),
// which turns its normals around.
//
// `faces` may belong to another mesh (every MD2 frame uses the first frame's
// faces); `faceCount` of them are used. Corners whose index lies outside the
// mesh's vertices make the face count for nothing. One pass over the faces.
void ComputeVertexNormals(MeshObject& mesh, const std::vector<MeshFace>& faces, int faceCount, float divisor);

// The normal of every face corner of a 3DS mesh into mesh.cornerNormals (three
// per face, in face order). Without smoothing groups (mesh.smoothingGroups not
// one per face) a corner takes its vertex's normal from mesh.normals, which
// ComputeVertexNormals must have set. With them, a corner sums the normals of
// the faces around its vertex whose smoothing bits meet its own face's (its
// own face included), divides by `divisor` times their count and normalises;
// a face of no smoothing group (bits 0) is flat.
void ComputeCornerNormals(MeshObject& mesh, float divisor);
