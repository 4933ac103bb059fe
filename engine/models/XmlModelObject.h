#pragma once

#include "EngineModel.h"
#include "../scene/ObjectPlacement.h"

class Frustum;

// A 3D object drawn from an engine XML model: the model itself, placed by a
// position, a scale and a turn about the y axis. Its world bounds are the box
// around the model's box placed the same way.
class XmlModelObject : public EngineModel {
public:
    XmlModelObject() = default;
    // A copy would still draw the model of the object it was copied from.
    XmlModelObject(const XmlModelObject&) = delete;
    XmlModelObject& operator=(const XmlModelObject&) = delete;

    // Loads the model and places its bounds.
    void Load(const char* fileName);
    // Draws every sub-object, one GL primitive per face, but those whose
    // placed box lies outside `cullAgainst` (none left out when it is null);
    // with textured false only the geometry (no texture state is touched).
    void Draw(bool textured, const Frustum* cullAgainst = nullptr);

    void SetPosition(float x, float y, float z) { placement.SetPosition(Vector3(x, y, z)); }
    const Vector3& GetPosition() const { return placement.position; }
    void SetScale(float x, float y, float z) { placement.SetScale(Vector3(x, y, z)); }
    // Degrees about the y axis.
    void SetRotationAngle(float degrees) { placement.SetRotationAngle(degrees); }
    float GetRotationAngle() const { return placement.angle; }

    // Position, scale, turn and the world box around the placed model box,
    // updated by Load and by every setter.
    ObjectPlacement& Placement() { return placement; }
    const ObjectPlacement& Placement() const { return placement; }

private:
    EngineModel* model = this;
    ObjectPlacement placement;
};
