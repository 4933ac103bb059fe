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

// The second page's six effects, on the same squares: effects that touch the
// world (collision, sub-emitters, trails, ribbons, soft particles): an
// explosion, fireworks, lightning, rain, a sword swing and soft smoke.
std::vector<GalleryEffect> MakeWorldEffects();

// The third page's fountain of `count` sparks (at least 1), in the middle of
// the grid: additive point sprites thrown up from a cone's rim, falling under
// gravity and drag, cooling and fading; a layer whose every module has a
// closed form in time, so it can run `computed` (birth records, the sparks
// worked out by a vertex program) or on the CPU path, with the same sparks.
EffectSettings MakeSparkFountain(int count, bool computed);
