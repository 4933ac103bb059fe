/*
 * Expected console text of the engine's startup for tests to compare with what it prints: the
 * lines of creating the managers, and the block printed while loading the built-in shaders. Each
 * string is matched whole, including its empty lines.
 */
#pragma once

// The console text of creating the engine's thirteen managers.
inline const char* ManagerStartupText()
{
    // Starts with an empty line; after the version line and another empty line, thirteen
    // "Initialize ...done" lines follow in the same order as ManagerSlot, the last one ending the
    // text.
    return "\n"
           "Morva Engine version 0.02...\n"
           "\n"
           "Initialize Graphics Core...done\n"
           "Initialize Texture Manager...done\n"
           "Initialize Window Manager...done\n"
           "Initialize Event Manager...done\n"
           "Initialize Utils...done\n"
           "Initialize Sound Manager...done\n"
           "Initialize Shader Manager...done\n"
           "Initialize the Camera...done\n"
           "Initialize the Camera Manager...done\n"
           "Initialize the Font Manager...done\n"
           "Initialize the Logger...done\n"
           "Initialize the Light Manager...done\n"
           "Initialize the 3D Game Object Manager...done\n";
}

// The console text of loading the built-in shaders, from the empty line
// before the header to the empty line after the last program.
inline const char* BuiltinShaderText()
{
    // Thirteen "Loading ..." lines sit between the header block and the final empty line; the
    // leading and trailing newlines are part of what is matched.
    return "\n"
           "-------------========= Loading built in shaders ==========------------\n"
           "\n"
           "Loading simple texture shader...\n"
           "Loading simple color shader...\n"
           "Loading color eith texture shader...\n"
           "Loading heightmap texture shader...\n"
           "Loading Directional Per Pixel Diffuse lightning shader...\n"
           "Loading Directional Per Vertex Diffuse lightning shader...\n"
           "Loading Point Per Pixel lightning shader...\n"
           "Loading Spot Per Pixel lightning shader...\n"
           "Loading Toon shader...\n"
           "Loading vertex diffuse light with texture shader...\n"
           "Loading pixel diffuse light with texture shader...\n"
           "Loading shadow mapping shader...\n"
           "Loading shadow mapping pcf shader...\n"
           "\n";
}
