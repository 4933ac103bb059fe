#pragma once

#include "MeshModel.h"

// Sets the mesh's box around its vertices. Without vertices the box stays
// inside out: from (999999, 999999, 999999) to (-999999, -999999, -999999).
void ComputeMeshBounds(MeshObject& mesh);

// The largest distance of any vertex of the model's meshes from `center`;
// -1e9 when the meshes have no vertices.
float FarthestVertexDistance(const MeshModel& model, const MeshVector& center);
