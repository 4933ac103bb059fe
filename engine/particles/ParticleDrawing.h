#pragma once

#include "../scene/Vector3.h"

#include <GL/glew.h>

// The drawing state both particle systems share.

// The world-space axes of the screen, taken from a modelview matrix.
struct BillboardAxes {
    Vector3 right;
    Vector3 up;
};

// Reads the modelview matrix into `viewMatrix` and sets the state of a batch
// of camera-facing quads: texture modulated by the particle colour through
// built-in program 2, depth writes off, blending with the given destination
// factor. Returns the camera's right and up vectors.
BillboardAxes BeginBillboards(float viewMatrix[16], GLenum blendDestination, GLuint texture);
// Program off, depth writes on, blending off; texturing stays on.
void EndBillboards();

// Particles always face the camera, so anisotropic filtering of their
// texture changes no pixel; on a software rasterizer it costs several times
// the whole particle frame. Sets the texture back to plain filtering.
void FaceCameraFiltering(GLuint texture);
