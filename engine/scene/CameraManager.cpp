/*
 * Owns a list of 2D cameras and the index of the current one. Only AddCamera and SelectCamera set
 * that index, and each keeps it within the list. The current camera's offset becomes a GL
 * translation.
 */
#include "scene/CameraManager.h"

#include <GL/glew.h>

void CameraManager::AddCamera(Camera2D* camera)
{
    if (!camera)
        return;
    cameras.emplace_back(camera);
    current = GetCount() - 1;
}

void CameraManager::SelectCamera(unsigned i)
{
    if (i < GetCount())
        current = i;
}

void CameraManager::Apply() const
{
    if (const Camera2D* camera = GetCurrent())
        glTranslatef(camera->GetX(), camera->GetY(), 0.0f);
}

void CameraManager::MoveBy(float dx, float dy)
{
    if (Camera2D* camera = GetCurrent())
        camera->MoveBy(dx, dy);
}

Camera2D* CameraManager::GetCurrent() const
{
    return cameras.empty() ? nullptr : cameras[current].get();
}

Camera2D* CameraManager::GetCamera(unsigned i) const
{
    return i < GetCount() ? cameras[i].get() : GetCurrent();
}
