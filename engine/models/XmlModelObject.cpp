/*
 * Draws an engine model as a placed 3D object. Load fills the model and hands its box to the
 * placement. Draw pushes the GL matrix and applies the placement. For each sub-object the frustum
 * does not cull, it sends each valid face as immediate-mode triangles, binding a texture only when
 * a face's texture differs from the last one bound, then pops the matrix.
 */
#include "models/XmlModelObject.h"

#include "scene/Frustum.h"

#include <GL/glew.h>

namespace {
Vector3 ToVector3(const float v[3])
{
    return Vector3(v[0], v[1], v[2]);
}
} // namespace

void XmlModelObject::Load(const char* fileName)
{
    LoadEngineModel(fileName);
    // Draw reads sub-objects and materials through this pointer, which points at the object
    // itself.
    model = this;
    placement.SetModelBox(ToVector3(model->boundsMin), ToVector3(model->boundsMax));
}

void XmlModelObject::Draw(bool textured, const Frustum* cullAgainst)
{
    // Tracks the texture bound during this call, so a run of faces with one texture binds it once.
    // It goes back to NO_TEXTURE after texturing is disabled, so the next textured face enables it
    // again.
    GLuint lastTexture = ModelMaterial::NO_TEXTURE;
    glPushMatrix();
    placement.Apply();

    for (const ModelSubObject& sub : model->subObjects) {
        WorldBox box = placement.Place(ToVector3(sub.boundsMin), ToVector3(sub.boundsMax));
        // Only a box wholly outside is skipped; a partly visible sub-object is drawn whole.
        if (cullAgainst
            && cullAgainst->BoxVisibility(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z)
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

            // A quad a,b,c,d is sent as the triangles a,b,c and c,d,a; a triangle uses only the
            // first three entries.
            const int corners[6] = {face.a, face.b, face.c, face.c, face.d, face.a};
            const int count = quad ? 6 : 3;
            glBegin(GL_TRIANGLES);
            for (int i = 0; i < count; ++i) {
                const ModelVertex& v = sub.vertices[static_cast<size_t>(corners[i])];
                // A u0 of -1 marks a vertex without a texture coordinate, so none is sent for it.
                if (v.u0 != -1.0f)
                    glTexCoord2f(v.u0, v.v0);
                glColor4f(v.r, v.g, v.b, v.a);
                // The face normal is set once, before the first corner; GL keeps it as the current
                // normal for the remaining corners.
                if (i == 0)
                    glNormal3f(face.normal[0], face.normal[1], face.normal[2]);
                glVertex3f(v.x, v.y, v.z);
            }
            glEnd();
        }
    }
    glPopMatrix();
}
