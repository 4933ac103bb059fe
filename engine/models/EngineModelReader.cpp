#include "models/EngineModelReader.h"

#include <cstdlib>

namespace {

const float FAR_AWAY = 999999.0f;

const char* const AMBIENT[4] = {
    "\nr attribute not found in the ambient tag! Not a valid Morva Engine Model file!",
    "\ng attribute not found in the ambient tag! Not a valid Morva Engine Model file!",
    "\nb attribute not found in the ambient tag! Not a valid Morva Engine Model file!",
    "\na attribute not found in the ambient tag! Not a valid Morva Engine Model file!"};
const char* const DIFFUSE[4] = {
    "\nr attribute not found in the diffuse tag! Not a valid Morva Engine Model file!",
    "\ng attribute not found in the diffuse tag! Not a valid Morva Engine Model file!",
    "\ngb attribute not found in the diffuse tag! Not a valid Morva Engine Model file!",
    "\na attribute not found in the diffuse tag! Not a valid Morva Engine Model file!"};
const char* const SPECULAR[4] = {
    "\nr attribute not found in the specular tag! Not a valid Morva Engine Model file!",
    "\ng attribute not found in the specular tag! Not a valid Morva Engine Model file!",
    "\nb attribute not found in the specular tag! Not a valid Morva Engine Model file!",
    "\na attribute not found in the specular tag! Not a valid Morva Engine Model file!"};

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

// How many children of `node` are named `name`.
unsigned CountChildren(const XmlNode& node, const char* name)
{
    unsigned count = 0;
    int cursor = 0;
    while (!IsEmpty(ChildByName(node, name, &cursor)))
        ++count;
    return count;
}

// One pass over a model tree, collecting what the loader is to print and load.
class Reader {
public:
    explicit Reader(EngineModel& model) : model(model) {}

    bool Read(const XmlNode& root);
    EngineModelReadResult result;

private:
    void Line(std::string text) { result.messages.push_back({EngineModelMessage::LINE, std::move(text)}); }

    // A required attribute; when it is absent records the message and
    // returns false.
    bool Required(const XmlNode& node, const char* attribute, const char* message, const char** value)
    {
        *value = AttributeValue(node, attribute);
        if (*value)
            return true;
        Line(message);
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

    // A count attribute that claims more elements than the tree holds is cut
    // to what is there, so a lying file cannot make us allocate without bound.
    unsigned CheckedCount(unsigned claimed, const XmlNode& parent, const char* element, const char* attribute)
    {
        unsigned present = CountChildren(parent, element);
        if (claimed <= present)
            return claimed;
        Line("\nWARNING: " + std::string(attribute) + " is " + std::to_string(claimed) + " but only "
             + std::to_string(present) + " " + element + " elements are present.");
        return present;
    }

    bool ReadMaterial(const XmlNode& element, unsigned index);
    void ReadSubObject(const XmlNode& element);

    EngineModel& model;
};

bool Reader::Read(const XmlNode& root)
{
    XmlNode element = ChildByName(root, "model");
    const char* text = nullptr;
    if (!Required(element, "name", "\nModel Name not found in the xml! Not a valid Morva Engine Model file!", &text))
        return false;
    model.name = text;
    if (!Required(element, "numsubobjects",
                  "\nnumsubobjects tag not found in the xml! Not a valid Morva Engine Model file!", &text))
        return false;
    model.subObjectCount = ToCount(text);
    if (!Required(element, "nummaterials",
                  "\nnummaterials tag not found in the xml! Not a valid Morva Engine Model file!", &text))
        return false;
    model.materialCount = ToCount(text);
    model.materialCount = CheckedCount(model.materialCount, element, "material", "nummaterials");
    model.subObjectCount = CheckedCount(model.subObjectCount, element, "object", "numsubobjects");

    int cursor = 0;
    model.materials.reserve(model.materialCount);
    for (unsigned i = 0; i < model.materialCount; ++i)
        if (!ReadMaterial(ChildByName(element, "material", &cursor), i))
            return false;

    cursor = 0;
    model.subObjects.reserve(model.subObjectCount);
    for (unsigned i = 0; i < model.subObjectCount; ++i)
        ReadSubObject(ChildByName(element, "object", &cursor));

    model.ComputeBounds();
    return true;
}

bool Reader::ReadMaterial(const XmlNode& element, unsigned index)
{
    ModelMaterial material;
    const char* text = nullptr;
    if (!Required(element, "name", "\nname tag not found in material tag! Not a valid Morva Engine Model file!", &text))
        return false;
    material.name = text;
    if (!RequiredFloat(element, "opacity",
                       "\nopacity attribute not found in material tag! Not a valid Morva Engine Model file!",
                       &material.opacity)
        || !ReadColour(ChildByName(element, "ambient"), AMBIENT, material.ambient)
        || !ReadColour(ChildByName(element, "diffuse"), DIFFUSE, material.diffuse)
        || !ReadColour(ChildByName(element, "specular"), SPECULAR, material.specular))
        return false;
    XmlNode texture = ChildByName(element, "texture");
    if (IsEmpty(texture)) {
        Line("\nWARNING: No colormap information found.");
    } else {
        if (!Required(texture, "colormap",
                      "\ncolormap attribute not found in the texture tag! Not a valid Morva Engine Model file!", &text))
            return false;
        material.colormap = text;
        material.texture = 0;
        result.textureLoads.push_back({index, material.colormap, result.messages.size()});
    }
    model.materials.push_back(std::move(material));
    return true;
}

void Reader::ReadSubObject(const XmlNode& element)
{
    ModelSubObject sub;
    const char* name = AttributeValue(element, "name");
    sub.name = name ? name : "";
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
    int cursor = 0;
    for (ModelVertex& v : sub.vertices) {
        XmlNode vertex = ChildByName(element, "vertex", &cursor);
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
    // The one message without an end of line: the next one starts with its own
    // line break.
    result.messages.push_back(
        {EngineModelMessage::TEXT, "\nNum of faces: " + std::to_string(static_cast<int>(sub.faceCount))});
    cursor = 0;
    for (unsigned k = 0; k < sub.faceCount; ++k) {
        XmlNode faceElement = ChildByName(element, "face", &cursor);
        ModelFace& face = sub.faces[k];
        face.a = ToInt(AttributeValue(faceElement, "a"));
        face.b = ToInt(AttributeValue(faceElement, "b"));
        face.c = ToInt(AttributeValue(faceElement, "c"));
        const char* d = AttributeValue(faceElement, "d");
        face.d = d ? ToInt(d) : -1;
        EngineModel::ComputeFaceNormal(sub, k);
        const char* material = AttributeValue(faceElement, "materialindex");
        if (material)
            face.materialIndex = ToInt(material);
    }
    model.subObjects.push_back(std::move(sub));
}

} // namespace

EngineModelReadResult ReadEngineModel(const XmlNode& root, EngineModel& model)
{
    model.materials.clear();
    model.subObjects.clear();
    model.loaded = false;

    Reader reader(model);
    if (reader.Read(root)) {
        model.loaded = true;
        return std::move(reader.result);
    }
    reader.result.abandoned = true;
    model.materials.clear();
    model.subObjects.clear();
    model.materialCount = 0;
    model.subObjectCount = 0;
    for (int i = 0; i < 3; ++i) {
        model.boundsMin[i] = FAR_AWAY;
        model.boundsMax[i] = -FAR_AWAY;
    }
    return std::move(reader.result);
}
