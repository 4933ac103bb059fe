#pragma once

#include "Shader.h"

#include <memory>
#include <vector>

// Index of a built-in program in the load order of LoadBuiltinShaders.
enum BuiltinShader {
    SHADER_SIMPLE_TEXTURE = 0,
    SHADER_COLOR = 1,
    SHADER_COLOR_WITH_TEXTURE = 2,
    SHADER_HEIGHT_FIELD = 3,
    SHADER_DIRECTIONAL_PER_PIXEL = 4,
    SHADER_DIRECTIONAL_PER_VERTEX = 5,
    SHADER_POINT_PER_PIXEL = 6,
    SHADER_SPOT_PER_PIXEL = 7,
    SHADER_TOON = 8,
    SHADER_DIRECTIONAL_PER_VERTEX_TEXTURE = 9,
    SHADER_DIRECTIONAL_PER_PIXEL_TEXTURE = 10,
    SHADER_SHADOW_MAPPING = 11,
    SHADER_SHADOW_MAPPING_PCF = 12,
    SHADER_BUILTIN_COUNT = 13
};

// Holds the engine's GLSL programs, by position.
class ShaderManager {
public:
    ShaderManager() = default;

    // Loads the thirteen built-in programs from "shaders/" with their console
    // lines. A program whose source is missing keeps its place (program 0).
    void LoadBuiltinShaders();

    // The program at this position; null for a position that was not loaded.
    Shader* GetShader(int index) const;
    int GetCount() const { return static_cast<int>(shaders.size()); }

private:
    std::vector<std::unique_ptr<Shader>> shaders;
};
