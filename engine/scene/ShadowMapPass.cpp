// The shadow-mapping pass of GameObject3DManager::Render.
#include "scene/GameObject3DManager.h"

#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"
#include "scene/Camera.h"
#include "scene/Frustum.h"
#include "scene/GameObject3D.h"
#include "scene/Light.h"
#include "scene/LightManager.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <iostream>

namespace {

const int SHADOW_SHADER = 12;

// The yellow test sphere every shadow-mapped frame draws and shadows.
void DrawTestSphere(GLUquadric* quadric)
{
    gluQuadricDrawStyle(quadric, GLU_FILL);
    glColor4f(1, 1, 0, 1);
    glPushMatrix();
    glTranslatef(30, 25, 10);
    gluSphere(quadric, 10.5, 25, 25);
    glPopMatrix();
}

// Makes the 1 x 1 white texture unless `texture` still names one (a new
// context has none of the old one's textures).
void MakeWhite(GLuint& texture)
{
    if (texture != 0 && glIsTexture(texture))
        return;
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

} // namespace

void GameObject3DManager::RenderShadowMapping(float nowMilliseconds)
{
    GraphicsCore* core = Managers::graphicsCore;
    const Light* light = Managers::lightManager ? Managers::lightManager->GetLight(1) : nullptr;
    Shader* shader = Managers::shaderManager ? Managers::shaderManager->GetShader(SHADOW_SHADER) : nullptr;
    if (!light || !shader) {
        if (!reportedNoShadowLight)
            std::cerr << (light ? "Shadow mapping needs shader 12; drawing without shadows"
                                : "Shadow mapping needs light 1; drawing without shadows")
                      << std::endl;
        reportedNoShadowLight = true;
        RenderWithoutShadows(nowMilliseconds);
        return;
    }
    const Matrix4 lightProjection = light->GetProjection();
    const Matrix4 lightView = light->GetView();
    const int mapWidth = core->GetShadowMapWidth();
    const int mapHeight = core->GetShadowMapHeight();

    // Depth as seen from the light.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glViewport(0, 0, mapWidth, mapHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(lightProjection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(lightView.m);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glPolygonOffset(8.0f, 4.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Every kind is culled alike against what the light sees, whether or not
    // the camera sees it: a caster out of view can still shadow the view.
    Frustum lightFrustum;
    lightFrustum.ExtractFrom(lightProjection.m, lightView.m);
    for (const auto& object : objects) {
        if (!object->IsVisible() || !object->CastsShadow())
            continue;
        const Vector3& min = object->GetBoundsMin();
        const Vector3& max = object->GetBoundsMax();
        if (lightFrustum.BoxVisibility(min.x, min.y, min.z, max.x, max.y, max.z) == Frustum::BOX_OUTSIDE)
            continue;
        object->Draw(false, nowMilliseconds, &lightFrustum);
    }
    GLUquadric* quadric = gluNewQuadric();
    DrawTestSphere(quadric);

    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, core->GetShadowMapTexture());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, mapWidth, mapHeight);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glViewport(0, 0, core->GetWidth(), core->GetHeight());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // The scene from the camera, each fragment compared with the light's depth.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    Matrix4 inverseView;
    const Frustum* view = Managers::camera ? &Managers::camera->GetFrustum() : nullptr;
    if (Managers::camera) {
        Managers::camera->Apply();
        Managers::camera->InverseViewMatrix(inverseView);
    }

    shader->Bind();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, core->GetShadowMapTexture());
    shader->SetUniformInt("shadowMap", 1);
    shader->SetUniformInt("colourMap", 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(core->GetShadowBiasMatrix()->m);
    glMultMatrixf(lightProjection.m);
    glMultMatrixf(lightView.m);
    glMultMatrixf(inverseView.m);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);

    // The objects draw with unit 0 active, where they bind their colour maps;
    // an object without one leaves the white texture for the shader to read.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    MakeWhite(whiteTexture);
    for (const auto& object : objects) {
        if (!object->IsVisible())
            continue;
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        object->Draw(true, nowMilliseconds, view);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    DrawTestSphere(quadric);
    gluDeleteQuadric(quadric);

    // Back to what the 2D overlay and the next frame expect.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    shader->Unbind();
}
