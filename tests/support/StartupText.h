#pragma once

// The console text of loading the built-in shaders, from the empty line
// before the header to the empty line after the last program.
inline const char* BuiltinShaderText()
{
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
