/*
 * Loads the engine's thirteen built-in GLSL programs from a fixed table and hands them out by
 * position. LoadBuiltinShaders walks the table in order, prints each row's console line and
 * appends one Shader per row. The row order must therefore match the BuiltinShader numbering that
 * callers pass to GetShader.
 */
#include "render/ShaderManager.h"

#include <iostream>

namespace {

struct BuiltinShaderFiles {
    const char* message;
    const char* vertexFile;
    const char* fragmentFile;
};

// Rows are in BuiltinShader order: row 3 holds the hfield files that SHADER_HEIGHT_FIELD = 3
// names, and the array length is SHADER_BUILTIN_COUNT.
const BuiltinShaderFiles BUILTIN_SHADERS[SHADER_BUILTIN_COUNT] = {
    {"Loading simple texture shader...", "shaders/simpleTexture.vert", "shaders/simpleTexture.frag"},
    {"Loading simple color shader...", "shaders/color.vert", "shaders/color.frag"},
    {"Loading color eith texture shader...", "shaders/colorWithTex.vert", "shaders/colorWithTex.frag"},
    {"Loading heightmap texture shader...", "shaders/hfield.vert", "shaders/hfield.frag"},
    {"Loading Directional Per Pixel Diffuse lightning shader...", "shaders/dirPerPixel.vert", "shaders/dirPerPixel.frag"},
    {"Loading Directional Per Vertex Diffuse lightning shader...", "shaders/dirPerVertex.vert", "shaders/dirPerVertex.frag"},
    {"Loading Point Per Pixel lightning shader...", "shaders/pointlight.vert", "shaders/pointlight.frag"},
    {"Loading Spot Per Pixel lightning shader...", "shaders/spotlight.vert", "shaders/spotlight.frag"},
    {"Loading Toon shader...", "shaders/toonf2.vert", "shaders/toonf2.frag"},
    {"Loading vertex diffuse light with texture shader...", "shaders/dirPerVertexTEX.vert", "shaders/dirPerVertexTEX.frag"},
    {"Loading pixel diffuse light with texture shader...", "shaders/dirPerPixelTEX.vert", "shaders/dirPerPixelTEX.frag"},
    {"Loading shadow mapping shader...", "shaders/ShadowMapping.vert", "shaders/ShadowMapping.frag"},
    {"Loading shadow mapping pcf shader...", "shaders/ShadowMappingPCF.vert", "shaders/ShadowMappingPCF.frag"},
};

} // namespace

void ShaderManager::LoadBuiltinShaders()
{
    std::cout << std::endl << "-------------========= Loading built in shaders ==========------------\n" << std::endl;
    for (const BuiltinShaderFiles& files : BUILTIN_SHADERS) {
        std::cout << files.message << std::endl;
        auto shader = std::make_unique<Shader>();
        // LoadFiles takes the fragment file first, the reverse of the table's column order.
        shader->LoadFiles(files.fragmentFile, files.vertexFile);
        // Appended even when loading failed, so a missing file never shifts the positions of later
        // programs.
        shaders.push_back(std::move(shader));
    }
    std::cout << std::endl;
}

Shader* ShaderManager::GetShader(int index) const
{
    // Before LoadBuiltinShaders runs the list is empty, and every index gives null.
    if (index < 0 || index >= static_cast<int>(shaders.size()))
        return nullptr;
    return shaders[static_cast<size_t>(index)].get();
}
