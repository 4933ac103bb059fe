#pragma once

#include <GL/glew.h>
#include <string>
#include <vector>

// A material of an engine model. Its colours are kept for the model's users;
// drawing sends the per-vertex colours.
struct ModelMaterial {
    std::string name;
    std::string colormap;                 // empty without a colour map
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    GLuint texture = NO_TEXTURE;          // 0 until loaded, and when the colour map failed to load
    float opacity = 0.0f;

    // The texture of a material without a colour map (all bits set).
    static constexpr GLuint NO_TEXTURE = static_cast<GLuint>(-1);
};

struct ModelVertex {
    float x = 0, y = 0, z = 0;
    float u0 = -1.0f, v0 = 0, u1 = 0, v1 = 0, u2 = 0, v2 = 0, u3 = 0, v3 = 0; // u0 of -1: no coordinates
    float r = 0, g = 0, b = 0, a = 0;
};

struct ModelFace {
    int a = 0, b = 0, c = 0;
    int d = -1;                           // -1: a triangle; otherwise a quadrilateral
    int materialIndex = -1;               // -1: no material, drawn untextured
    float normal[3] = {0, 0, 0};          // unit length, or zero for a degenerate face
};

struct ModelSubObject {
    unsigned vertexCount = 0;
    unsigned faceCount = 0;
    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<ModelFace> faces;
    float position[3] = {0, 0, 0};
    float orientationAngle = 0.0f;
    float orientationAxis[3] = {0, 0, 0};
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
};

class XmlNode;
struct EngineModelReadResult;

// A polygon model in the engine's own XML format (root "MorvaModelFormat"):
// materials with optional colour maps, and sub-objects of vertices and faces.
class EngineModel {
public:
    // Reads the file into this record (ReadEngineModel), prints the reader's
    // messages and loads each colour map with LoadTexture, in the order the
    // file names them. A file that is not XML or has no "MorvaModelFormat"
    // element ends the program (OpenXmlFileOrExit). A model that lacks a
    // required value prints why, shuts SDL down and is abandoned: it keeps no
    // materials and no sub-objects. Returns *this.
    EngineModel& LoadEngineModel(const char* fileName);

    // The unit normal of face k from its first three vertices; zero when they
    // are collinear.
    static void ComputeFaceNormal(ModelSubObject& subObject, unsigned k);
    // The boxes of every sub-object and of the whole model; ±999999 without
    // vertices.
    void ComputeBounds();

    // Whether the last load read the whole model.
    bool IsLoaded() const { return loaded; }

    std::string name;
    std::string fileName;
    unsigned subObjectCount = 0;
    unsigned materialCount = 0;
    std::vector<ModelMaterial> materials;
    std::vector<ModelSubObject> subObjects;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};

private:
    friend EngineModelReadResult ReadEngineModel(const XmlNode& root, EngineModel& model);

    bool loaded = false;
};
