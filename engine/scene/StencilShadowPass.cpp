#include "scene/GameObject3DManager.h"

#include "core/Managers.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"

#include <GL/glew.h>

// The scene with stencil shadow volumes: the lit scene, the volumes of the
// casters whose shadow can reach the view counted into the stencil buffer
// (which must hold 0 when the pass starts), then every pixel with a non-zero
// count keeps half its colour.
void GameObject3DManager::RenderStencilShadows(float nowMilliseconds)
{
    const Frustum* view = Managers::camera ? &Managers::camera->GetFrustum() : nullptr;
    const Vector3 light = GameObject3D::ShadowLightPosition();
    // Per object: whether its shadow volume is counted this frame.
    std::vector<bool> casting(objects.size(), false);
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject3D& object = *objects[i];
        if (!object.IsVisible())
            continue;
        TestFrustum(object);
        if (!object.CastsShadow())
            continue;
        if (lightsChanged)
            object.SetShadowDirty(true);
        const Vector3& min = object.GetBoundsMin();
        const Vector3& max = object.GetBoundsMax();
        casting[i] = !view || view->ShadowMayReach(min.x, min.y, min.z, max.x, max.y, max.z, light);
        if (casting[i])
            object.UpdateShadowVolume(light, nowMilliseconds);
    }

    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_STENCIL_TEST);
    for (const auto& object : objects) {
        if (!object->IsVisible() || !object->IsInFrustum())
            continue;
        object->Draw(true, nowMilliseconds, view);
        if (showBoundingBoxes)
            object->DrawBoundingBox();
    }

    glDisable(GL_LIGHTING);
    for (size_t i = 0; i < objects.size(); ++i)
        if (casting[i])
            objects[i]->RenderShadowVolume();

    // The quad darkens whatever is already drawn: it neither tests nor
    // writes depth, so what is drawn after the pass is not hidden by it.
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    glEnable(GL_LIGHTING);
    if (showShadowVolumes)
        for (const auto& object : objects)
            if (object->CastsShadow() && object->IsVisible())
                object->DrawShadowVolume();
    lightsChanged = false;
}
