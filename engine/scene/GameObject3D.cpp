#include "scene/GameObject3D.h"

#include "models/XmlModelObject.h"

#include <GL/glew.h>

namespace {
const float ORIGIN[3] = {0, 0, 0};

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
} // namespace

GameObject3D::~GameObject3D()
{
    delete xmlModel;
}

void GameObject3D::LoadXmlModelObject(const char* fileName)
{
    delete xmlModel;
    xmlModel = new XmlModelObject();
    xmlModel->Load(fileName);
    kind = KIND_XML_MODEL;
}

// The MD2 and 3DS kinds join these switches with their loaders.
void GameObject3D::Draw(bool textured)
{
    switch (kind) {
    case KIND_XML_MODEL:
        if (xmlModel)
            xmlModel->Draw(textured);
        break;
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
}

void GameObject3D::SetPosition(float x, float y, float z)
{
    shadowDirty = true;
    switch (kind) {
    case KIND_XML_MODEL:
        if (xmlModel)
            xmlModel->SetPosition(x, y, z);
        break;
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
}

const float* GameObject3D::GetPosition() const
{
    switch (kind) {
    case KIND_XML_MODEL:
        return xmlModel ? xmlModel->GetPosition() : ORIGIN;
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
    return ORIGIN;
}

void GameObject3D::SetScale(float x, float y, float z)
{
    shadowDirty = true;
    switch (kind) {
    case KIND_XML_MODEL:
        if (xmlModel)
            xmlModel->SetScale(x, y, z);
        break;
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
}

void GameObject3D::SetRotationAngle(float degrees)
{
    shadowDirty = true;
    switch (kind) {
    case KIND_XML_MODEL:
        if (xmlModel)
            xmlModel->SetRotationAngle(degrees);
        break;
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
}

const float* GameObject3D::GetBoundsMin() const
{
    switch (kind) {
    case KIND_XML_MODEL:
        return xmlModel ? xmlModel->worldBoundsMin : ORIGIN;
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
    return ORIGIN;
}

const float* GameObject3D::GetBoundsMax() const
{
    switch (kind) {
    case KIND_XML_MODEL:
        return xmlModel ? xmlModel->worldBoundsMax : ORIGIN;
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
    return ORIGIN;
}

unsigned GameObject3D::GetPolygonCount() const
{
    // An engine XML model counts no polygons.
    return 0;
}

void GameObject3D::DrawBoundingBox() const
{
    switch (kind) {
    case KIND_XML_MODEL: {
        if (!xmlModel)
            return;
        const float* p = xmlModel->GetPosition();
        const float* s = xmlModel->GetScale();
        const float* axis = xmlModel->GetRotationAxis();
        glPushMatrix();
        glTranslatef(p[0], p[1], p[2]);
        glRotatef(xmlModel->GetRotationAngle(), axis[0], axis[1], axis[2]);
        glScalef(s[0], s[1], s[2]);
        glColor3f(1.0f, 1.0f, 1.0f);
        DrawBox(xmlModel->boundsMin, xmlModel->boundsMax);
        for (const ModelSubObject& sub : xmlModel->subObjects)
            DrawBox(sub.boundsMin, sub.boundsMax);
        glPopMatrix();
        break;
    }
    case KIND_MD2:
    case KIND_3DS:
        break;
    }
}
