/*
 * LoadEngineModel runs ReadEngineModel, then prints the reader's messages with each colour-map
 * load placed at its recorded message index, and shuts SDL down when the reader abandoned the
 * model. ComputeFaceNormal and ComputeBounds are called by the reader while it fills the model, so
 * a loaded model already has its normals and boxes.
 */
#include "models/EngineModel.h"

#include "util/StartupFailure.h"
#include "core/Managers.h"
#include "models/EngineModelReader.h"
#include "models/XmlFile.h"
#include "util/Utils.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// Start of every box: min at +999999 and max at -999999, so the first vertex replaces both.
const float FAR_AWAY = 999999.0f;

// LINE messages end with a newline and flush; TEXT messages are printed as they are.
void Print(const EngineModelMessage& message)
{
    if (message.kind == EngineModelMessage::LINE)
        std::cout << message.text << std::endl;
    else
        std::printf("%s", message.text.c_str());
}

} // namespace

EngineModel& EngineModel::LoadEngineModel(const char* file)
{
    fileName = file ? file : "";
    XmlNode root = OpenXmlFileOrExit(file, "MorvaModelFormat");
    EngineModelReadResult result = ReadEngineModel(root, *this);

    // Each colour map is loaded where the file names it: after the messages
    // that come before it, so the texture loaders' own messages fall in place.
    size_t printed = 0;
    for (const EngineModelTextureLoad& load : result.textureLoads) {
        // With messagesBefore 3, messages 0 to 2 are printed before this map loads; the size bound
        // stops at the end of the list.
        for (; printed < load.messagesBefore && printed < result.messages.size(); ++printed)
            Print(result.messages[printed]);
        GLuint texture = Managers::utils ? Managers::utils->LoadTexture(load.colormap.c_str()) : 0;
        // An abandoned model still loads its maps, but their handles are not stored because its
        // materials were cleared.
        if (!result.abandoned && load.material < materials.size())
            materials[load.material].texture = texture;
    }
    for (; printed < result.messages.size(); ++printed)
        Print(result.messages[printed]);

    // Only after every message, so the reason for abandoning is printed first.
    if (result.abandoned)
        StartupFailure::QuitSdl();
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
    // The normal is (b-a)×(c-a): for a=(0,0,0), b=(1,0,0), c=(0,1,0) it is (0,0,1) with length 1.
    float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    // Squares are summed in double before the root.
    double length = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1]
                              + static_cast<double>(n[2]) * n[2]);
    // Zero length leaves the face's normal as it was (zero for a new face).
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
    // One pass per vertex widens both its sub-object's box and the model's; a sub-object without
    // vertices keeps the far-away box.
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
