#include "scene/GameObject3DManager.h"

#include "scene/GameObject3D.h"

#include <GL/glew.h>

// The scene with stencil shadow volumes: the lit scene, the volumes of the
// casters in view counted into the stencil buffer (which must hold 0 when the
// pass starts), then every pixel with a non-zero count keeps half its colour.
void GameObject3DManager::RenderStencilShadows(float nowMilliseconds)
{
    for (const auto& object : objects) {
        if (!object->IsVisible())
            continue;
        TestFrustum(*object);
        if (!object->CastsShadow())
            continue;
        if (lightsChanged)
            object->SetShadowDirty(true);
        if (object->IsInFrustum())
            object->UpdateShadowVolume();
    }

    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_STENCIL_TEST);
    for (const auto& object : objects) {
        if (!object->IsVisible() || !object->IsInFrustum())
            continue;
        object->Draw(true, nowMilliseconds);
        if (showBoundingBoxes)
            object->DrawBoundingBox();
    }

    glDisable(GL_LIGHTING);
    for (const auto& object : objects)
        if (object->IsVisible() && object->IsInFrustum() && object->CastsShadow())
            object->RenderShadowVolume();

    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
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
