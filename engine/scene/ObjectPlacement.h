#pragma once

#include "Vector3.h"
#include "WorldBox.h"

// Where a model object stands in the world: scaled, turned by `angle`
// degrees about the fixed axis (0, 1, 0), then moved to `position`; applied
// to the modelview in that order as glTranslatef, glRotatef, glScalef. The
// world bounds are the model's box placed the same way (PlaceModelBox), kept
// up to date by every setter.
struct ObjectPlacement {
    Vector3 position{0, 0, 0};
    Vector3 scale{1, 1, 1};
    float angle = 0.0f;
    Vector3 worldBoundsMin{0, 0, 0};
    Vector3 worldBoundsMax{0, 0, 0};

    // Takes the model's box (model coordinates) and places it.
    void SetModelBox(const Vector3& boxMin, const Vector3& boxMax);
    void SetPosition(const Vector3& at);
    void SetScale(const Vector3& factors);
    void SetRotationAngle(float degrees);

    // Any model-space box (a sub-object's, say) placed like the model.
    WorldBox Place(const Vector3& boxMin, const Vector3& boxMax) const;
    // glTranslatef, glRotatef, glScalef on the current matrix.
    void Apply() const;

    // The axis every turn is about.
    static Vector3 RotationAxis() { return Vector3(0, 1, 0); }

private:
    void UpdateWorldBounds();

    Vector3 modelBoundsMin{0, 0, 0};
    Vector3 modelBoundsMax{0, 0, 0};
};
