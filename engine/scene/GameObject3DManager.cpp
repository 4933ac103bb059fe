#include "scene/GameObject3DManager.h"

#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

GameObject3DManager::GameObject3DManager() = default;

GameObject3DManager::~GameObject3DManager() = default;

void GameObject3DManager::AddObject(GameObject3D* object)
{
    if (!object)
        return;
    for (const auto& listed : objects)
        if (listed.get() == object)
            return; // owned once: a second add would delete it twice
    objects.emplace_back(object);
    polygonCount += object->GetPolygonCount();
}

GameObject3D* GameObject3DManager::GetObject(int index) const
{
    if (index < 0 || index >= static_cast<int>(objects.size()))
        return nullptr;
    return objects[static_cast<size_t>(index)].get();
}

void GameObject3DManager::TestFrustum(GameObject3D& object)
{
    const Camera* camera = Managers::camera;
    if (!camera) {
        object.SetInFrustum(true);
        return;
    }
    const Vector3& min = object.GetBoundsMin();
    const Vector3& max = object.GetBoundsMax();
    object.SetInFrustum(camera->GetFrustum().BoxVisibility(min.x, min.y, min.z, max.x, max.y, max.z) != 0);
}

void GameObject3DManager::Render()
{
    Render(SDL_GetTicks());
}

void GameObject3DManager::Render(unsigned nowMilliseconds)
{
    const float now = static_cast<float>(nowMilliseconds);
    const GraphicsCore* core = Managers::graphicsCore;
    // The 2D overlay of the frame before leaves blending on: the scene is
    // opaque, whatever alpha its pictures and colours carry.
    glDisable(GL_BLEND);
    // Placements scale the models, and GL scales their normals by the inverse:
    // the light must fall on a scaled model as on the model itself.
    const GLboolean normalize = glIsEnabled(GL_NORMALIZE);
    glEnable(GL_NORMALIZE);
    if (!core || !core->GetShadowsEnabled())
        RenderWithoutShadows(now);
    else if (core->GetShadowMapping() != 0)
        RenderShadowMapping(now);
    else
        RenderStencilShadows(now);
    if (!normalize)
        glDisable(GL_NORMALIZE);
}

void GameObject3DManager::RenderWithoutShadows(float nowMilliseconds)
{
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    for (const auto& object : objects) {
        if (!object->IsVisible())
            continue;
        TestFrustum(*object);
        if (!object->IsInFrustum())
            continue;
        object->Draw(true, nowMilliseconds);
        if (showBoundingBoxes)
            object->DrawBoundingBox();
    }
}
