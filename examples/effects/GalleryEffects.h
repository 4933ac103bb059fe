#pragma once

#include "effects/EffectSettings.h"

#include <string>
#include <vector>

// One effect of the gallery: its name (shown under its square) and its
// settings.
struct GalleryEffect {
    std::string name;
    EffectSettings settings;
};

// Where the textures of the gallery's effects are.
extern const char* const GALLERY_TEXTURE_FOLDER;

// The gallery's six effects, each seeded and placed on its own square of the
// ground grid: fire, smoke, sparks, a fountain, a vortex and snow.
std::vector<GalleryEffect> MakeGalleryEffects();
