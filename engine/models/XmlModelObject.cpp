#include "models/XmlModelObject.h"

#include "core/Managers.h"
#include "scene/Camera.h"

#include <GL/glew.h>

void XmlModelObject::Load(const char* fileName)
{
    LoadEngineModel(fileName);
    model = this;
    UpdateWorldBounds();
}

void XmlModelObject::SetPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    UpdateWorldBounds();
}

void XmlModelObject::SetScale(float x, float y, float z)
{
    scale[0] = x;
    scale[1] = y;
    scale[2] = z;
    UpdateWorldBounds();
}

void XmlModelObject::SetRotationAngle(float degrees)
{
    rotationAngle = degrees;
    UpdateWorldBounds();
}

WorldBox XmlModelObject::Place(const float min[3], const float max[3]) const
{
    // The axis is fixed at (0, 1, 0).
    return PlaceModelBox(Vector3(min[0], min[1], min[2]), Vector3(max[0], max[1], max[2]),
                         Vector3(position[0], position[1], position[2]), Vector3(scale[0], scale[1], scale[2]),
                         rotationAngle);
}

void XmlModelObject::UpdateWorldBounds()
{
    WorldBox box = Place(model->boundsMin, model->boundsMax);
    worldBoundsMin[0] = box.min.x, worldBoundsMin[1] = box.min.y, worldBoundsMin[2] = box.min.z;
    worldBoundsMax[0] = box.max.x, worldBoundsMax[1] = box.max.y, worldBoundsMax[2] = box.max.z;
}

void XmlModelObject::Draw(bool textured)
{
    const Camera* camera = Managers::camera;
    GLuint lastTexture = ModelMaterial::NO_TEXTURE;
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(rotationAngle, rotationAxis[0], rotationAxis[1], rotationAxis[2]);
    glScalef(scale[0], scale[1], scale[2]);

    for (const ModelSubObject& sub : model->subObjects) {
        WorldBox box = Place(sub.boundsMin, sub.boundsMax);
        if (camera
            && camera->GetFrustum().BoxVisibility(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z)
                   == Frustum::BOX_OUTSIDE)
            continue;

        const size_t vertexCount = sub.vertices.size();
        for (const ModelFace& face : sub.faces) {
            // A face naming a vertex the sub-object lacks is skipped.
            auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertexCount; };
            bool quad = face.d != -1;
            if (!valid(face.a) || !valid(face.b) || !valid(face.c) || (quad && !valid(face.d)))
                continue;

            if (textured) {
                // No material, or one outside the list, draws like a material
                // without a colour map.
                GLuint texture = ModelMaterial::NO_TEXTURE;
                if (face.materialIndex >= 0 && static_cast<size_t>(face.materialIndex) < model->materials.size())
                    texture = model->materials[static_cast<size_t>(face.materialIndex)].texture;
                if (texture == ModelMaterial::NO_TEXTURE) {
                    glDisable(GL_TEXTURE_2D);
                    lastTexture = ModelMaterial::NO_TEXTURE;
                } else if (texture != lastTexture) {
                    lastTexture = texture;
                    glActiveTextureARB(GL_TEXTURE0_ARB);
                    glEnable(GL_TEXTURE_2D);
                    glBindTexture(GL_TEXTURE_2D, texture);
                }
            }

            const int corners[6] = {face.a, face.b, face.c, face.c, face.d, face.a};
            const int count = quad ? 6 : 3;
            glBegin(GL_TRIANGLES);
            for (int i = 0; i < count; ++i) {
                const ModelVertex& v = sub.vertices[static_cast<size_t>(corners[i])];
                if (v.u0 != -1.0f)
                    glTexCoord2f(v.u0, v.v0);
                glColor4f(v.r, v.g, v.b, v.a);
                if (i == 0)
                    glNormal3f(face.normal[0], face.normal[1], face.normal[2]);
                glVertex3f(v.x, v.y, v.z);
            }
            glEnd();
        }
    }
    glPopMatrix();
}
