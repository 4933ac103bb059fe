/*
 * Wraps one of three model kinds (engine XML, MD2, 3DS) behind a single object. Each Load call
 * creates its model, loads it, and makes that kind the one every switch dispatches to. Placement,
 * drawing, bounds and animation are forwarded to that model. Moving, scaling or turning marks the
 * shadow volumes dirty; UpdateShadowVolume rebuilds them from the model and a light position, and
 * RenderShadowVolume draws them into the stencil buffer with colour and depth writes off. Every
 * accessor copes with an absent model by doing nothing or returning the origin or zero.
 */
#include "scene/GameObject3D.h"

#include "models/Md2Object.h"
#include "models/Object3ds.h"
#include "models/XmlModelObject.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "scene/LightManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

namespace {
// Static, so GetPosition and the bounds getters can return a reference to it when there is no
// model.
const Vector3 ORIGIN(0, 0, 0);

// The twelve edges of the box from min to max.
void DrawBox(const float* min, const float* max)
{
    const float x[2] = {min[0], max[0]}, y[2] = {min[1], max[1]}, z[2] = {min[2], max[2]};
    glBegin(GL_LINES);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            glVertex3f(x[0], y[a], z[b]);
            glVertex3f(x[1], y[a], z[b]);
            glVertex3f(x[a], y[0], z[b]);
            glVertex3f(x[a], y[1], z[b]);
            glVertex3f(x[a], y[b], z[0]);
            glVertex3f(x[a], y[b], z[1]);
        }
    glEnd();
}

// Ends counting into the stencil buffer: stencil test off, colour and depth
// writes back on.
void StopStencilCount()
{
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(1, 1, 1, 1);
}
} // namespace

GameObject3D::GameObject3D() = default;

GameObject3D::~GameObject3D() = default;

void GameObject3D::LoadXmlModelObject(const char* fileName)
{
    // Loading another kind later replaces only that kind's pointer; earlier models stay allocated,
    // but no switch reaches them.
    xmlModel = std::make_unique<XmlModelObject>();
    xmlModel->Load(fileName);
    kind = KIND_XML_MODEL;
}

void GameObject3D::LoadMd2Object(const char* modelFile, const char* skinFile)
{
    md2 = std::make_unique<Md2Object>();
    md2->Load(modelFile, skinFile);
    kind = KIND_MD2;
}

void GameObject3D::Load3dsObject(const char* textureDirectory, const char* fileName, bool swapAxes)
{
    model3ds = std::make_unique<Object3ds>();
    model3ds->Load(textureDirectory, fileName, swapAxes);
    kind = KIND_3DS;
}

ObjectPlacement* GameObject3D::Placement()
{
    // Reuses the const switch; this object is not const here, so the pointer handed back may be
    // written through.
    return const_cast<ObjectPlacement*>(static_cast<const GameObject3D*>(this)->Placement());
}

const ObjectPlacement* GameObject3D::Placement() const
{
    switch (kind) {
    case KIND_XML_MODEL:
        return xmlModel ? &xmlModel->Placement() : nullptr;
    case KIND_MD2:
        return md2 ? &md2->Placement() : nullptr;
    case KIND_3DS:
        return model3ds ? &model3ds->Placement() : nullptr;
    }
    return nullptr;
}

void GameObject3D::Draw(bool textured)
{
    Draw(textured, static_cast<float>(SDL_GetTicks()));
}

void GameObject3D::Draw(bool textured, float nowMilliseconds)
{
    switch (kind) {
    case KIND_XML_MODEL:
        if (xmlModel)
            xmlModel->Draw(textured);
        break;
    case KIND_MD2:
        if (md2)
            md2->Draw(textured, nowMilliseconds);
        break;
    case KIND_3DS:
        if (model3ds)
            model3ds->Draw(textured);
        break;
    }
}

void GameObject3D::SetPosition(float x, float y, float z)
{
    // Marked dirty even when no model holds a placement, so the next shadow update still runs.
    shadowDirty = true;
    if (ObjectPlacement* placement = Placement())
        placement->SetPosition(Vector3(x, y, z));
}

const Vector3& GameObject3D::GetPosition() const
{
    const ObjectPlacement* placement = Placement();
    return placement ? placement->position : ORIGIN;
}

void GameObject3D::SetScale(float x, float y, float z)
{
    shadowDirty = true;
    if (ObjectPlacement* placement = Placement())
        placement->SetScale(Vector3(x, y, z));
}

void GameObject3D::SetRotationAngle(float degrees)
{
    shadowDirty = true;
    if (ObjectPlacement* placement = Placement())
        placement->SetRotationAngle(degrees);
}

const Vector3& GameObject3D::GetBoundsMin() const
{
    const ObjectPlacement* placement = Placement();
    return placement ? placement->worldBoundsMin : ORIGIN;
}

const Vector3& GameObject3D::GetBoundsMax() const
{
    const ObjectPlacement* placement = Placement();
    return placement ? placement->worldBoundsMax : ORIGIN;
}

unsigned GameObject3D::GetPolygonCount() const
{
    switch (kind) {
    case KIND_XML_MODEL:
        // An engine XML model counts no polygons.
        return 0;
    case KIND_MD2:
        return md2 ? md2->GetPolygonCount() : 0;
    case KIND_3DS:
        // Three corners are drawn per face.
        return model3ds ? static_cast<unsigned>(model3ds->Model().drawVertexCount / 3) : 0;
    }
    return 0;
}

void GameObject3D::DrawBoundingBox() const
{
    // Plain lines in the box colour, whatever picture the model's drawing
    // left bound and switched on.
    glDisable(GL_TEXTURE_2D);
    switch (kind) {
    case KIND_XML_MODEL:
        if (!xmlModel)
            return;
        glPushMatrix();
        // The boxes are in model space, so the placement transform is pushed around them and
        // popped afterwards, leaving the caller's matrix as it was.
        xmlModel->Placement().Apply();
        glColor3f(1.0f, 1.0f, 1.0f);
        DrawBox(xmlModel->boundsMin, xmlModel->boundsMax);
        for (const ModelSubObject& sub : xmlModel->subObjects)
            DrawBox(sub.boundsMin, sub.boundsMax);
        glPopMatrix();
        break;
    case KIND_MD2: {
        if (!md2 || md2->model.objects.empty())
            return;
        glPushMatrix();
        md2->Placement().Apply();
        glColor3f(0.9f, 0.2f, 0.1f);
        const MeshVector& low = md2->FrameBoundsMin();
        const MeshVector& high = md2->FrameBoundsMax();
        // The MeshVector corners are copied into plain arrays because DrawBox takes float
        // pointers.
        const float boxMin[3] = {low.x, low.y, low.z}, boxMax[3] = {high.x, high.y, high.z};
        DrawBox(boxMin, boxMax);
        glPopMatrix();
        break;
    }
    case KIND_3DS: {
        if (!model3ds)
            return;
        const MeshModel& model = model3ds->Model();
        glPushMatrix();
        model3ds->Placement().Apply();
        glColor3f(0.9f, 0.2f, 0.1f);
        auto drawMeshBox = [](const MeshVector& min, const MeshVector& max) {
            const float low[3] = {min.x, min.y, min.z}, high[3] = {max.x, max.y, max.z};
            DrawBox(low, high);
        };
        drawMeshBox(model.boundsMin, model.boundsMax);
        for (const MeshObject& mesh : model.objects)
            drawMeshBox(mesh.boundsMin, mesh.boundsMax);
        glPopMatrix();
        break;
    }
    }
}

void GameObject3D::SetAnimation(int index)
{
    if (kind == KIND_MD2 && md2)
        md2->SetAnimation(index);
}

void GameObject3D::SetAnimationSpeed(float framesPerSecond)
{
    if (kind == KIND_MD2 && md2)
        md2->SetAnimationSpeed(framesPerSecond);
}

void GameObject3D::UpdateShadowVolume()
{
    if (!shadowDirty)
        return;
    // Checked before the light manager is asked, so a clean object costs nothing; without a light
    // manager the light sits 100 units above the origin.
    const Vector3 light = Managers::lightManager ? Managers::lightManager->GetLightPosition(1)
                                                 : Vector3(0.0f, 100.0f, 0.0f);
    UpdateShadowVolume(light);
}

void GameObject3D::UpdateShadowVolume(const Vector3& light)
{
    if (!shadowDirty)
        return;
    switch (kind) {
    case KIND_XML_MODEL:
        // Cleared before the checks, so a missing model, or one without sub-objects, is not
        // retried until the object moves again.
        shadowDirty = false;
        if (!xmlModel || xmlModel->subObjects.empty())
            return;
        // Only the first sub-object casts a shadow.
        shadowVolumes.resize(1);
        shadowVolumes[0].BuildFromModel(xmlModel->subObjects[0], light, xmlModel->Placement());
        break;
    case KIND_MD2: {
        // Animated: stays dirty and rebuilds on every request.
        if (!md2 || md2->model.objects.empty())
            return;
        shadowVolumes.resize(1);
        ShadowVolume& volume = shadowVolumes[0];
        // The build happens only when the volume's CountRebuildRequest returns true; otherwise the
        // last volume is kept.
        if (!volume.CountRebuildRequest())
            return;
        const std::vector<MeshObject>& frames = md2->model.objects;
        // The fraction of a frame the last drawing was at; a drawing that
        // moved to the next frame starts it again.
        float t = md2->elapsed * md2->GetAnimationSpeed() / 1000.0f;
        // Example: 50 ms elapsed at 10 frames per second gives 0.5; anything outside [0, 1), NaN
        // included, falls back to 0.
        if (!(t >= 0.0f && t < 1.0f))
            t = 0.0f;
        // Frame 0 goes in first, then the current and next frames, blended by t.
        volume.BuildFromMesh(frames[0], frames[static_cast<size_t>(md2->CurrentFrame())],
                             frames[static_cast<size_t>(md2->NextFrame())], t, light, md2->Placement());
        break;
    }
    case KIND_3DS: {
        shadowDirty = false;
        if (!model3ds)
            return;
        const std::vector<MeshObject>& meshes = model3ds->Model().objects;
        shadowVolumes.resize(meshes.size());
        for (size_t i = 0; i < meshes.size(); ++i)
            shadowVolumes[i].BuildFromMesh(meshes[i], meshes[i], meshes[i], 0.0f, light, model3ds->Placement());
        break;
    }
    }
}

void GameObject3D::DrawShadowVolume() const
{
    for (const ShadowVolume& volume : shadowVolumes)
        volume.Draw();
}

void GameObject3D::RenderShadowVolume()
{
    const bool twoSided = Managers::graphicsCore && Managers::graphicsCore->HasStencilTwoSide();
    // With two-sided stencil, one pass does the counting: back faces decrement and front faces
    // increment, wrapping, on pixels that pass the depth test. Culling is off so both faces reach
    // the stencil buffer.
    if (twoSided) {
        // No depth or colour writes, so the volume changes only the stencil buffer.
        glDepthMask(GL_FALSE);
        glColorMask(0, 0, 0, 0);
        glDisable(GL_CULL_FACE);
        glEnable(GL_STENCIL_TEST);
        glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        glActiveStencilFaceEXT(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP_EXT);
        glStencilMask(~0u);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        glActiveStencilFaceEXT(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP_EXT);
        glStencilMask(~0u);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        DrawShadowVolume();
        StopStencilCount();
        return;
    }
    // The two-sided path leaves its enable on; with it on the back faces
    // would keep that path's operation.
    if (GLEW_EXT_stencil_two_side)
        glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    // Without the extension, two passes: back faces (front culled) count up on pixels passing the
    // depth test, then front faces (back culled) count down.
    glColorMask(0, 0, 0, 0);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    // With GL_ALWAYS, a mask of 0 still passes every fragment.
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    DrawShadowVolume();
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glCullFace(GL_BACK);
    DrawShadowVolume();
    StopStencilCount();
    // Culling is left off, as the two-sided path also leaves it.
    glDisable(GL_CULL_FACE);
}
