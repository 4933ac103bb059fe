#include "models/EngineModelReader.h"

#include "models/xml/XmlCharacters.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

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

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The plain decimal numbers that files hold ([sign] digits [. digits], at
// most 2^53 without the point, at most 22 digits behind it) are exact as a
// double, and so is every power of ten up to 10^22: one division gives the
// correctly rounded value, as the C library's conversion does. Anything else
// (white space in front, an exponent, hexadecimal, inf, nan, more digits)
// is left to the C library: false.
bool PlainDecimal(const char* p, double* value)
{
    static const double powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    for (; IsDigit(*p); ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (*p == '.')
        for (++p; IsDigit(*p); ++p, ++digits, ++fraction)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    const char after = XmlLower(*p);
    if (digits == 0 || digits > 19 || fraction > 22 || after == 'e' || after == 'x' || after == 'p'
        || mantissa > (uint64_t(1) << 53))
        return false;
    const double magnitude = static_cast<double>(mantissa) / powers[fraction];
    *value = negative ? -magnitude : magnitude;
    return true;
}

// The C library's conversions read the decimal point of the locale; the
// plain reading above is used only while that is '.'.
bool DecimalPointIsDot()
{
    const char* point = std::localeconv()->decimal_point;
    return point && point[0] == '.' && point[1] == 0;
}

bool useFastNumbers = true;

// Integers and reals by the C library's rules; an absent attribute reads as 0.
int ToInt(const char* text)
{
    if (!text)
        return 0;
    // Up to nine digits cannot overflow; the rest is left to atoi.
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int value = 0;
    int digits = 0;
    for (; IsDigit(*p) && digits < 9; ++p, ++digits)
        value = value * 10 + (*p - '0');
    if (digits == 0 || IsDigit(*p))
        return std::atoi(text);
    return negative ? -value : value;
}

float ToFloat(const char* text)
{
    if (!text)
        return 0.0f;
    double value;
    if (useFastNumbers && PlainDecimal(text, &value))
        return static_cast<float>(value);
    return static_cast<float>(std::atof(text));
}

// The values of the first attributes named like `names` (ASCII case
// ignored), as AttributeValue gives them, found in one pass over the
// attributes. Files list them in the order asked for, so attribute i is
// tried against name i first.
template <int N>
void AttributeValues(const XmlNode& node, const char* const (&names)[N], const char* (&values)[N])
{
    bool found[N] = {};
    for (int i = 0; i < N; ++i)
        values[i] = nullptr;
    const int count = AttributeCount(node);
    int missing = N;
    for (int i = 0; i < count && missing > 0; ++i) {
        const XmlAttribute attribute = AttributeAt(node, i);
        for (int k = 0; k < N; ++k) {
            const int slot = (i + k) % N;
            if (!found[slot] && XmlNamesEqual(attribute.name, names[slot])) {
                found[slot] = true;
                values[slot] = attribute.value;
                --missing;
                break;
            }
        }
    }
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
        return CheckedCount(claimed, CountChildren(parent, element), element, attribute);
    }

    unsigned CheckedCount(unsigned claimed, unsigned present, const char* element, const char* attribute)
    {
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
    // The vertex and face elements, found in one pass over the children.
    std::vector<int> vertexAt;
    std::vector<int> faceAt;
    const int children = ChildCount(element);
    for (int i = 0; i < children; ++i) {
        const char* childName = NodeName(ChildAt(element, i));
        if (!childName)
            continue;
        if (XmlNamesEqual(childName, "vertex"))
            vertexAt.push_back(i);
        else if (XmlNamesEqual(childName, "face"))
            faceAt.push_back(i);
    }
    sub.vertexCount = CheckedCount(ToCount(AttributeValue(element, "numvertices")),
                                   static_cast<unsigned>(vertexAt.size()), "vertex", "numvertices");
    sub.faceCount = CheckedCount(ToCount(AttributeValue(element, "numfaces")), static_cast<unsigned>(faceAt.size()),
                                 "face", "numfaces");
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
    static const char* const VERTEX[15] = {"x", "y", "z", "u0", "v0", "u1", "v1", "u2", "v2", "u3", "v3",
                                           "r", "g", "b", "a"};
    const char* values[15];
    for (unsigned j = 0; j < sub.vertexCount; ++j) {
        ModelVertex& v = sub.vertices[j];
        AttributeValues(ChildAt(element, vertexAt[j]), VERTEX, values);
        v.x = ToFloat(values[0]);
        v.y = ToFloat(values[1]);
        v.z = ToFloat(values[2]);
        v.u0 = values[3] ? ToFloat(values[3]) : -1.0f;
        v.v0 = ToFloat(values[4]);
        v.u1 = ToFloat(values[5]);
        v.v1 = ToFloat(values[6]);
        v.u2 = ToFloat(values[7]);
        v.v2 = ToFloat(values[8]);
        v.u3 = ToFloat(values[9]);
        v.v3 = ToFloat(values[10]);
        v.r = ToFloat(values[11]);
        v.g = ToFloat(values[12]);
        v.b = ToFloat(values[13]);
        v.a = ToFloat(values[14]);
    }

    sub.faces.resize(sub.faceCount);
    // The one message without an end of line: the next one starts with its own
    // line break.
    result.messages.push_back(
        {EngineModelMessage::TEXT, "\nNum of faces: " + std::to_string(static_cast<int>(sub.faceCount))});
    static const char* const FACE[5] = {"a", "b", "c", "d", "materialindex"};
    const char* faceValues[5];
    for (unsigned k = 0; k < sub.faceCount; ++k) {
        AttributeValues(ChildAt(element, faceAt[k]), FACE, faceValues);
        ModelFace& face = sub.faces[k];
        face.a = ToInt(faceValues[0]);
        face.b = ToInt(faceValues[1]);
        face.c = ToInt(faceValues[2]);
        face.d = faceValues[3] ? ToInt(faceValues[3]) : -1;
        EngineModel::ComputeFaceNormal(sub, k);
        if (faceValues[4])
            face.materialIndex = ToInt(faceValues[4]);
    }
    model.subObjects.push_back(std::move(sub));
}

} // namespace

EngineModelReadResult ReadEngineModel(const XmlNode& root, EngineModel& model)
{
    model.materials.clear();
    model.subObjects.clear();
    model.loaded = false;

    useFastNumbers = DecimalPointIsDot();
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
    // Without sub-objects the box is the far-away one.
    model.ComputeBounds();
    return std::move(reader.result);
}
