/*
 * Keeps an object's placement and its world bounding box in step: each setter stores its value,
 * then recomputes the world box by placing the stored model box with the current position, scale
 * and angle. Apply issues the same placement on the current GL matrix.
 */
#include "scene/ObjectPlacement.h"

#include <GL/glew.h>

void ObjectPlacement::SetModelBox(const Vector3& boxMin, const Vector3& boxMax)
{
    modelBoundsMin = boxMin;
    modelBoundsMax = boxMax;
    UpdateWorldBounds();
}

void ObjectPlacement::SetPosition(const Vector3& at)
{
    position = at;
    UpdateWorldBounds();
}

void ObjectPlacement::SetScale(const Vector3& factors)
{
    scale = factors;
    UpdateWorldBounds();
}

void ObjectPlacement::SetRotationAngle(float degrees)
{
    angle = degrees;
    UpdateWorldBounds();
}

WorldBox ObjectPlacement::Place(const Vector3& boxMin, const Vector3& boxMax) const
{
    return PlaceModelBox(boxMin, boxMax, position, scale, angle);
}

void ObjectPlacement::Apply() const
{
    const Vector3 axis = RotationAxis();
    // Each GL call multiplies on the right, so vertices are scaled first, then turned, then moved.
    glTranslatef(position.x, position.y, position.z);
    glRotatef(angle, axis.x, axis.y, axis.z);
    glScalef(scale.x, scale.y, scale.z);
}

void ObjectPlacement::UpdateWorldBounds()
{
    WorldBox box = Place(modelBoundsMin, modelBoundsMax);
    worldBoundsMin = box.min;
    worldBoundsMax = box.max;
}
