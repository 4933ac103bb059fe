#pragma once

#include "ShapeMesh.h"

class EngineModel;
struct MeshModel;

// Emitter meshes from the records the model readers fill, in the model's own
// space as it is drawn. Faces that name a missing vertex, faces without area
// and faces with a corner that is not finite are left out; a record with
// nothing left gives an empty mesh (whose samples are neutral).

// Every face of every sub-object; a quadrilateral a, b, c, d becomes the
// triangles a, b, c and c, d, a, as it is drawn. Front faces are
// anticlockwise.
ShapeMesh ShapeMeshFromEngineModel(const EngineModel& model);

// MD2 key frame `frame` (0-based): its positions with the first frame's
// triangles (as many as the frame's face count), whose front faces are
// clockwise. A frame outside the model gives an empty mesh.
ShapeMesh ShapeMeshFromMd2Frame(const MeshModel& model, int frame);

// 3DS: the faces of mesh `mesh` (0-based), or of every mesh with
// ALL_3DS_MESHES. Front faces are anticlockwise. A mesh outside the model
// gives an empty mesh.
constexpr int ALL_3DS_MESHES = -1;
ShapeMesh ShapeMeshFrom3ds(const MeshModel& model, int mesh = ALL_3DS_MESHES);
