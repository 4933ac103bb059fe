#pragma once

// Flat white models for the shadow tests, written as engine XML text.
#include <array>
#include <string>
#include <utility>
#include <vector>

// An engine XML model of one sub-object of white faces facing +y (quads of
// vertex indices into the (x, z) corners at height 0).
inline std::string FlatModel(const std::vector<std::pair<float, float>>& corners,
                             const std::vector<std::array<int, 4>>& quads)
{
    std::string text = "<MorvaModelFormat><model name='m' numsubobjects='1' nummaterials='0'><object name='o' numvertices='"
                       + std::to_string(corners.size()) + "' numfaces='" + std::to_string(quads.size()) + "'>";
    for (const auto& c : corners)
        text += "<vertex x='" + std::to_string(c.first) + "' y='0' z='" + std::to_string(c.second)
                + "' r='1' g='1' b='1' a='1'/>";
    for (const auto& q : quads)
        text += "<face a='" + std::to_string(q[0]) + "' b='" + std::to_string(q[1]) + "' c='" + std::to_string(q[2])
                + "' d='" + std::to_string(q[3]) + "'/>";
    return text + "</object></model></MorvaModelFormat>";
}

// An L seen from above: a corner square at (0..2, 0..2) with an arm along +x
// to 6 and an arm along +z to 6.
const std::vector<std::pair<float, float>> L_CORNERS = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {6, 0}, {6, 2}, {0, 6}, {2, 6}};
const std::vector<std::array<int, 4>> L_QUADS = {{{0, 1, 2, 3}}, {{3, 2, 5, 4}}, {{1, 6, 7, 2}}};
