// Feeds arbitrary bytes to the engine model reader the way the loader sees a
// file: the stepping table guessed from the first 200 bytes, the tree parsed
// from memory with the first tag "MorvaModelFormat", any parse error ending
// the run. Checks that the record agrees with its counts and the messages.
#include "models/EngineModelReader.h"
#include "models/xml/XmlCharacters.h"
#include "models/xml/XmlParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetParseOptions(true, GuessUtf8(data, std::min<size_t>(size, 200), true));
    std::string text(reinterpret_cast<const char*>(data), size);
    XmlParseResult parse;
    XmlNode root = ParseXmlText(text.c_str(), "MorvaModelFormat", &parse);
    if (parse.error != XML_NO_ERROR)
        return 0;

    EngineModel model;
    EngineModelReadResult result = ReadEngineModel(root, model);
    if (result.abandoned != !model.IsLoaded() || model.materials.size() != model.materialCount
        || model.subObjects.size() != model.subObjectCount)
        std::abort();
    if (result.abandoned && (result.messages.empty() || !model.materials.empty() || !model.subObjects.empty()))
        std::abort();
    for (const EngineModelTextureLoad& load : result.textureLoads)
        if (load.messagesBefore > result.messages.size()
            || (!result.abandoned && model.materials[load.material].colormap != load.colormap))
            std::abort();
    for (const ModelSubObject& sub : model.subObjects)
        if (sub.vertices.size() != sub.vertexCount || sub.faces.size() != sub.faceCount)
            std::abort();
    return 0;
}
