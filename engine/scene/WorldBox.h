#pragma once

#include "Vector3.h"

// An axis-aligned box in world coordinates.
struct WorldBox {
    Vector3 min;
    Vector3 max;
};

// The world box around a model-space box placed the way the model objects
// draw it: scaled, turned by `degrees` about (0, 1, 0), then moved to
// `position`. All eight corners are placed, so a turned or mirrored box still
// encloses the model and min <= max in every component. An empty box (min
// above max in some component, as a model without vertices has) is returned
// as it is.
WorldBox PlaceModelBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& position, const Vector3& scale,
                       float degrees);
