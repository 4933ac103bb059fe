#pragma once

#include "effects/Effect.h"

#include <vector>

// Draws the colliders of every layer of `effects` as yellow lines, where
// they are in the world (the effects' positions added): a square of the
// plane about its point, the edges of each box, three circles round each
// sphere and the lines of each height grid. Leaves texturing, lighting and
// the colour as a 3D pass finds them: texturing and lighting off, white.
void DrawColliders(const std::vector<Effect*>& effects);

// Draws the box colliders of `effects` as solid dark crates, each face a
// little lighter or darker, so that what particles bounce off can be seen.
// Same state as DrawColliders leaves.
void DrawColliderBoxes(const std::vector<Effect*>& effects);
