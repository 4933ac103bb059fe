#pragma once

#include "models/EngineModel.h"
#include "scene/WorldBox.h"

// A 3D object drawn from an engine XML model: the model itself, placed by a
// position, a scale and a turn about the y axis. Its world bounds are the box
// around the model's box placed the same way.
class XmlModelObject : public EngineModel {
public:
    XmlModelObject() = default;

    // Loads the model and places its bounds.
    void Load(const char* fileName);
    // Draws every sub-object whose placed box is in the camera's view, one
    // GL primitive per face; with textured false only the geometry (no
    // texture state is touched).
    void Draw(bool textured);

    void SetPosition(float x, float y, float z);
    const float* GetPosition() const { return position; }
    void SetScale(float x, float y, float z);
    const float* GetScale() const { return scale; }
    // Degrees about the y axis.
    void SetRotationAngle(float degrees);
    float GetRotationAngle() const { return rotationAngle; }
    const float* GetRotationAxis() const { return rotationAxis; }

    // The world box around the placed model box (PlaceModelBox), updated by
    // Load and by every setter.
    float worldBoundsMin[3] = {0, 0, 0};
    float worldBoundsMax[3] = {0, 0, 0};

private:
    void UpdateWorldBounds();
    // The world box around a model-space box of this object.
    WorldBox Place(const float min[3], const float max[3]) const;

    EngineModel* model = this;
    float position[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float rotationAngle = 0.0f;
    float rotationAxis[3] = {0, 1, 0};
};
