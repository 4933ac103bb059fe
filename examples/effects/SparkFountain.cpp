#include "GalleryEffects.h"

#include <string>

EffectSettings MakeSparkFountain(int count, bool computed)
{
    if (count < 1)
        count = 1;
    LayerSettings sparks;
    sparks.computed = computed;
    sparks.capacity = count;
    // Lives of 2.4 to 3 s: a rate of the count over 3 s never finds the pool
    // full, so both paths have the very same particles.
    sparks.rate = static_cast<float>(count) / 3.0f;
    sparks.duration = 0.0f;
    sparks.shape.kind = SHAPE_CONE;
    sparks.shape.emitFrom = EMIT_FROM_EDGE;
    sparks.shape.radius = 0.3f;
    sparks.shape.height = 0.3f;
    sparks.shape.coneAngle = 18.0f;
    sparks.shape.direction = DIRECTION_NORMAL;
    sparks.life = ValueRange(2.4f, 3.0f);
    sparks.speed = ValueRange(7.0f, 10.0f);
    sparks.size = ValueRange(0.035f, 0.06f);
    sparks.color = ColorRange(EffectColor{1.0f, 0.7f, 0.3f, 1.0f}, EffectColor{0.9f, 0.3f, 0.1f, 1.0f});
    sparks.sizeOverLife = Curve({{0.0f, 1.0f}, {1.0f, 0.4f}});
    sparks.colorOverLife.AddColorKey(0.0f, 1.0f, 1.0f, 1.0f);
    sparks.colorOverLife.AddColorKey(1.0f, 0.9f, 0.3f, 0.6f);
    // A million of them add up: each is faint.
    sparks.colorOverLife.AddAlphaKey(0.0f, 0.35f);
    sparks.colorOverLife.AddAlphaKey(0.7f, 0.2f);
    sparks.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    sparks.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -6.5f, 0.0f)));
    sparks.forces.push_back(EffectForce::Drag(0.35f));
    sparks.drawMode = DRAW_POINT_SPRITES;
    sparks.blend = BLEND_ADDITIVE;
    sparks.texture = std::string(GALLERY_TEXTURE_FOLDER) + "disc.png";
    EffectSettings settings;
    settings.seed = 81;
    settings.layers.push_back(sparks);
    return settings;
}
