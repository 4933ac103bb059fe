#pragma once

#include "EngineModel.h"
#include "xml/XmlNode.h"

#include <string>
#include <vector>

// One console message of the model reader, in the words the loader prints.
struct EngineModelMessage {
    enum Kind {
        LINE, // printed with an end of line after it (and flushed)
        TEXT  // printed as it stands, no end of line
    };
    Kind kind = LINE;
    std::string text;
};

// A colour map the loader has to load: after the first messagesBefore
// messages are printed, `colormap` goes to LoadTexture and the result becomes
// the texture of material `material`.
struct EngineModelTextureLoad {
    unsigned material = 0;
    std::string colormap;
    size_t messagesBefore = 0;
};

// What reading a model tree said and asked for, in the order of the file.
struct EngineModelReadResult {
    // A required value was missing: the record is left neutral (no materials,
    // no sub-objects, far-away bounds) and the last message says why.
    bool abandoned = false;
    std::vector<EngineModelMessage> messages;
    // Also listed for an abandoned model: the colour maps met before the
    // missing value.
    std::vector<EngineModelTextureLoad> textureLoads;
};

// Reads the "MorvaModelFormat" element of a parsed model file into `model`:
// materials (each colour map only by name; a material with one has texture
// 0 until it is loaded), sub-objects with their vertices, faces and face
// normals, and the bounds. The tree is untrusted: a count attribute that
// claims more elements than are present is cut to what is there, with a
// warning. Prints nothing and touches no GL state; fileName is left alone.
EngineModelReadResult ReadEngineModel(const XmlNode& root, EngineModel& model);
