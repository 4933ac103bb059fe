#include "models/EngineModel.h"

#include "core/Engine.h"
#include "core/Managers.h"
#include "models/XmlFile.h"
#include "models/XmlNode.h"
#include "util/Utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

const float FAR_AWAY = 999999.0f;

// Integers and reals by the C library's rules; an absent attribute reads as 0.
int ToInt(const char* text)
{
    return text ? std::atoi(text) : 0;
}

float ToFloat(const char* text)
{
    return text ? static_cast<float>(std::atof(text)) : 0.0f;
}

unsigned ToCount(const char* text)
{
    return static_cast<unsigned>(ToInt(text));
}

// Reads a required attribute; when it is absent prints the message and
// returns false.
bool Required(const XmlNode& node, const char* attribute, const char* message, const char** value)
{
    *value = AttributeValue(node, attribute);
    if (*value)
        return true;
    std::cout << message << std::endl;
    return false;
}

bool RequiredFloat(const XmlNode& node, const char* attribute, const char* message, float* value)
{
    const char* text = nullptr;
    if (!Required(node, attribute, message, &text))
        return false;
    *value = ToFloat(text);
    return true;
}

// r, g, b, a of a colour element, with the messages of its four attributes.
bool ReadColour(const XmlNode& node, const char* const messages[4], float colour[4])
{
    static const char* const NAMES[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
        if (!RequiredFloat(node, NAMES[i], messages[i], &colour[i]))
            return false;
    return true;
}

// How many children of `node` are named `name`.
unsigned CountChildren(const XmlNode& node, const char* name)
{
    unsigned count = 0;
    int cursor = 0;
    while (!IsEmpty(ChildByName(node, name, &cursor)))
        ++count;
    return count;
}

// A count attribute that claims more elements than the file holds is cut to
// what is there, so a lying file cannot make us allocate without bound.
unsigned CheckedCount(unsigned claimed, const XmlNode& parent, const char* element, const char* attribute)
{
    unsigned present = CountChildren(parent, element);
    if (claimed <= present)
        return claimed;
    std::cout << "\nWARNING: " << attribute << " is " << claimed << " but only " << present << " " << element
              << " elements are present." << std::endl;
    return present;
}

} // namespace

void EngineModel::Abandon()
{
    Engine::QuitSdl();
    materials.clear();
    subObjects.clear();
    materialCount = 0;
    subObjectCount = 0;
    boundsMin[0] = boundsMin[1] = boundsMin[2] = FAR_AWAY;
    boundsMax[0] = boundsMax[1] = boundsMax[2] = -FAR_AWAY;
    loaded = false;
}

EngineModel& EngineModel::LoadEngineModel(const char* file)
{
    static const char* const AMBIENT[4] = {
        "\nr attribute not found in the ambient tag! Not a valid Morva Engine Model file!",
        "\ng attribute not found in the ambient tag! Not a valid Morva Engine Model file!",
        "\nb attribute not found in the ambient tag! Not a valid Morva Engine Model file!",
        "\na attribute not found in the ambient tag! Not a valid Morva Engine Model file!"};
    static const char* const DIFFUSE[4] = {
        "\nr attribute not found in the diffuse tag! Not a valid Morva Engine Model file!",
        "\ng attribute not found in the diffuse tag! Not a valid Morva Engine Model file!",
        "\ngb attribute not found in the diffuse tag! Not a valid Morva Engine Model file!",
        "\na attribute not found in the diffuse tag! Not a valid Morva Engine Model file!"};
    static const char* const SPECULAR[4] = {
        "\nr attribute not found in the specular tag! Not a valid Morva Engine Model file!",
        "\ng attribute not found in the specular tag! Not a valid Morva Engine Model file!",
        "\nb attribute not found in the specular tag! Not a valid Morva Engine Model file!",
        "\na attribute not found in the specular tag! Not a valid Morva Engine Model file!"};

    fileName = file ? file : "";
    materials.clear();
    subObjects.clear();
    loaded = false;

    XmlNode root = OpenXmlFileOrExit(file, "MorvaModelFormat");
    XmlNode model = ChildByName(root, "model");

    const char* text = nullptr;
    if (!Required(model, "name", "\nModel Name not found in the xml! Not a valid Morva Engine Model file!", &text)) {
        Abandon();
        return *this;
    }
    name = text;
    if (!Required(model, "numsubobjects",
                  "\nnumsubobjects tag not found in the xml! Not a valid Morva Engine Model file!", &text)) {
        Abandon();
        return *this;
    }
    subObjectCount = ToCount(text);
    if (!Required(model, "nummaterials",
                  "\nnummaterials tag not found in the xml! Not a valid Morva Engine Model file!", &text)) {
        Abandon();
        return *this;
    }
    materialCount = ToCount(text);
    materialCount = CheckedCount(materialCount, model, "material", "nummaterials");
    subObjectCount = CheckedCount(subObjectCount, model, "object", "numsubobjects");

    int materialCursor = 0;
    materials.reserve(materialCount);
    for (unsigned i = 0; i < materialCount; ++i) {
        XmlNode element = ChildByName(model, "material", &materialCursor);
        ModelMaterial material;
        if (!Required(element, "name", "\nname tag not found in material tag! Not a valid Morva Engine Model file!",
                      &text)) {
            Abandon();
            return *this;
        }
        material.name = text;
        if (!RequiredFloat(element, "opacity",
                           "\nopacity attribute not found in material tag! Not a valid Morva Engine Model file!",
                           &material.opacity)
            || !ReadColour(ChildByName(element, "ambient"), AMBIENT, material.ambient)
            || !ReadColour(ChildByName(element, "diffuse"), DIFFUSE, material.diffuse)
            || !ReadColour(ChildByName(element, "specular"), SPECULAR, material.specular)) {
            Abandon();
            return *this;
        }
        XmlNode texture = ChildByName(element, "texture");
        if (IsEmpty(texture)) {
            std::cout << "\nWARNING: No colormap information found." << std::endl;
        } else {
            if (!Required(texture, "colormap",
                          "\ncolormap attribute not found in the texture tag! Not a valid Morva Engine Model file!",
                          &text)) {
                Abandon();
                return *this;
            }
            material.colormap = text;
            material.texture = Managers::utils ? Managers::utils->LoadTexture(text) : 0;
        }
        materials.push_back(std::move(material));
    }

    int objectCursor = 0;
    subObjects.reserve(subObjectCount);
    for (unsigned i = 0; i < subObjectCount; ++i) {
        XmlNode element = ChildByName(model, "object", &objectCursor);
        ModelSubObject sub;
        const char* subName = AttributeValue(element, "name");
        sub.name = subName ? subName : "";
        sub.vertexCount = CheckedCount(ToCount(AttributeValue(element, "numvertices")), element, "vertex", "numvertices");
        sub.faceCount = CheckedCount(ToCount(AttributeValue(element, "numfaces")), element, "face", "numfaces");
        XmlNode position = ChildByName(element, "position");
        sub.position[0] = ToFloat(AttributeValue(position, "x"));
        sub.position[1] = ToFloat(AttributeValue(position, "y"));
        sub.position[2] = ToFloat(AttributeValue(position, "z"));
        XmlNode orientation = ChildByName(element, "orientation");
        sub.orientationAngle = ToFloat(AttributeValue(orientation, "angle"));
        sub.orientationAxis[0] = ToFloat(AttributeValue(orientation, "x"));
        sub.orientationAxis[1] = ToFloat(AttributeValue(orientation, "y"));
        sub.orientationAxis[2] = ToFloat(AttributeValue(orientation, "z"));

        sub.vertices.resize(sub.vertexCount);
        int vertexCursor = 0;
        for (ModelVertex& v : sub.vertices) {
            XmlNode vertex = ChildByName(element, "vertex", &vertexCursor);
            v.x = ToFloat(AttributeValue(vertex, "x"));
            v.y = ToFloat(AttributeValue(vertex, "y"));
            v.z = ToFloat(AttributeValue(vertex, "z"));
            const char* u0 = AttributeValue(vertex, "u0");
            v.u0 = u0 ? ToFloat(u0) : -1.0f;
            v.u1 = ToFloat(AttributeValue(vertex, "u1"));
            v.u2 = ToFloat(AttributeValue(vertex, "u2"));
            v.u3 = ToFloat(AttributeValue(vertex, "u3"));
            v.v0 = ToFloat(AttributeValue(vertex, "v0"));
            v.v1 = ToFloat(AttributeValue(vertex, "v1"));
            v.v2 = ToFloat(AttributeValue(vertex, "v2"));
            v.v3 = ToFloat(AttributeValue(vertex, "v3"));
            v.r = ToFloat(AttributeValue(vertex, "r"));
            v.g = ToFloat(AttributeValue(vertex, "g"));
            v.b = ToFloat(AttributeValue(vertex, "b"));
            v.a = ToFloat(AttributeValue(vertex, "a"));
        }

        sub.faces.resize(sub.faceCount);
        std::printf("\nNum of faces: %d", static_cast<int>(sub.faceCount));
        int faceCursor = 0;
        for (unsigned k = 0; k < sub.faceCount; ++k) {
            XmlNode faceElement = ChildByName(element, "face", &faceCursor);
            ModelFace& face = sub.faces[k];
            face.a = ToInt(AttributeValue(faceElement, "a"));
            face.b = ToInt(AttributeValue(faceElement, "b"));
            face.c = ToInt(AttributeValue(faceElement, "c"));
            const char* d = AttributeValue(faceElement, "d");
            face.d = d ? ToInt(d) : -1;
            ComputeFaceNormal(sub, k);
            const char* material = AttributeValue(faceElement, "materialindex");
            if (material)
                face.materialIndex = ToInt(material);
        }
        subObjects.push_back(std::move(sub));
    }

    ComputeBounds();
    loaded = true;
    return *this;
}

void EngineModel::ComputeFaceNormal(ModelSubObject& subObject, unsigned k)
{
    if (k >= subObject.faces.size())
        return;
    ModelFace& face = subObject.faces[k];
    const std::vector<ModelVertex>& v = subObject.vertices;
    // A face that names a vertex the sub-object does not have keeps no normal
    // (and is not drawn).
    auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < v.size(); };
    if (!valid(face.a) || !valid(face.b) || !valid(face.c))
        return;
    const ModelVertex& a = v[static_cast<size_t>(face.a)];
    const ModelVertex& b = v[static_cast<size_t>(face.b)];
    const ModelVertex& c = v[static_cast<size_t>(face.c)];
    float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    double length = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1]
                              + static_cast<double>(n[2]) * n[2]);
    if (length == 0.0)
        return;
    for (int i = 0; i < 3; ++i)
        face.normal[i] = static_cast<float>(n[i] / length);
}

void EngineModel::ComputeBounds()
{
    for (int i = 0; i < 3; ++i) {
        boundsMin[i] = FAR_AWAY;
        boundsMax[i] = -FAR_AWAY;
    }
    for (ModelSubObject& sub : subObjects) {
        for (int i = 0; i < 3; ++i) {
            sub.boundsMin[i] = FAR_AWAY;
            sub.boundsMax[i] = -FAR_AWAY;
        }
        for (const ModelVertex& v : sub.vertices) {
            const float p[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) {
                if (p[i] < sub.boundsMin[i])
                    sub.boundsMin[i] = p[i];
                if (p[i] > sub.boundsMax[i])
                    sub.boundsMax[i] = p[i];
                if (p[i] < boundsMin[i])
                    boundsMin[i] = p[i];
                if (p[i] > boundsMax[i])
                    boundsMax[i] = p[i];
            }
        }
    }
}
