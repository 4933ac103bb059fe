#include "GalleryEffects.h"

#include <string>

const char* const GALLERY_TEXTURE_FOLDER = "Data/Effects/Textures/";

namespace {

std::string Texture(const char* name)
{
    return std::string(GALLERY_TEXTURE_FOLDER) + name;
}

EffectSettings Placed(std::uint64_t seed, const Vector3& position, const LayerSettings& layer)
{
    EffectSettings settings;
    settings.seed = seed;
    settings.position = position;
    settings.layers.push_back(layer);
    return settings;
}

// Flames licking up from a disc: additive quads whose texture runs through a
// 4x4 flipbook over each flame's life, from yellow-white to a deep red.
EffectSettings Fire(const Vector3& at)
{
    LayerSettings flames;
    flames.capacity = 160;
    flames.rate = 70.0f;
    flames.shape.kind = SHAPE_DISC;
    flames.shape.radius = 0.7f;
    flames.shape.direction = DIRECTION_CONE;
    flames.shape.spreadAngle = 8.0f;
    flames.life = ValueRange(0.8f, 1.3f);
    flames.speed = ValueRange(1.2f, 2.0f);
    flames.size = ValueRange(1.7f, 2.2f);
    flames.rotation = ValueRange(-12.0f, 12.0f);
    flames.sizeOverLife = Curve({{0.0f, 0.7f}, {0.3f, 1.0f}, {1.0f, 0.35f}});
    // The flipbook has the flame's own colours; these only warm it as it goes.
    flames.colorOverLife.AddColorKey(0.0f, 1.0f, 1.0f, 1.0f);
    flames.colorOverLife.AddColorKey(1.0f, 1.0f, 0.7f, 0.5f);
    flames.colorOverLife.AddAlphaKey(0.0f, 0.0f);
    flames.colorOverLife.AddAlphaKey(0.15f, 0.8f);
    flames.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    // Hot gas rises faster as it goes.
    flames.forces.push_back(EffectForce::Gravity(Vector3(0.0f, 1.5f, 0.0f)));
    flames.blend = BLEND_ADDITIVE;
    flames.texture = Texture("flame_atlas.png");
    flames.flipbookRows = 4;
    flames.flipbookColumns = 4;
    flames.flipbookMode = FLIPBOOK_BY_AGE;
    return Placed(11, at, flames);
}

// A grey column pushed about by turbulence and drifting with the wind,
// growing and thinning as it rises: puffs blended by alpha.
EffectSettings Smoke(const Vector3& at)
{
    LayerSettings puffs;
    puffs.capacity = 150;
    puffs.rate = 30.0f;
    puffs.shape.kind = SHAPE_DISC;
    puffs.shape.radius = 0.5f;
    puffs.shape.center = Vector3(0.0f, 0.4f, 0.0f);
    puffs.shape.direction = DIRECTION_CONE;
    puffs.shape.spreadAngle = 12.0f;
    puffs.life = ValueRange(3.5f, 4.5f);
    puffs.speed = ValueRange(1.7f, 2.1f);
    puffs.size = ValueRange(0.9f, 1.1f);
    puffs.rotation = ValueRange(0.0f, 360.0f);
    puffs.rotationSpeed = ValueRange(-25.0f, 25.0f);
    puffs.sizeOverLife = Curve({{0.0f, 0.7f}, {1.0f, 2.4f}});
    puffs.colorOverLife.AddColorKey(0.0f, 0.45f, 0.42f, 0.4f);
    puffs.colorOverLife.AddColorKey(1.0f, 0.8f, 0.8f, 0.84f);
    puffs.colorOverLife.AddAlphaKey(0.0f, 0.3f);
    puffs.colorOverLife.AddAlphaKey(0.06f, 0.9f);
    puffs.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    puffs.forces.push_back(EffectForce::Turbulence(2.0f, 0.6f));
    puffs.forces.push_back(EffectForce::Constant(Vector3(0.35f, 0.0f, 0.0f)));
    puffs.forces.push_back(EffectForce::Drag(0.15f));
    puffs.blend = BLEND_ALPHA;
    puffs.texture = Texture("smoke.png");
    return Placed(22, at, puffs);
}

// Bursts of sparks thrown up and falling back, each a streak stretched along
// its velocity, cooling from white to red.
EffectSettings Sparks(const Vector3& at)
{
    LayerSettings sparks;
    sparks.capacity = 500;
    sparks.rate = 60.0f;
    sparks.bursts.push_back(EffectBurst{0.0f, 120, 1, 0.0f});
    sparks.duration = 0.8f;
    sparks.looping = true;
    sparks.shape.kind = SHAPE_SPHERE;
    sparks.shape.radius = 0.15f;
    sparks.shape.center = Vector3(0.0f, 0.3f, 0.0f);
    sparks.shape.direction = DIRECTION_CONE;
    sparks.shape.spreadAngle = 40.0f;
    sparks.life = ValueRange(0.7f, 1.3f);
    sparks.speed = ValueRange(4.5f, 8.0f);
    sparks.size = ValueRange(0.12f, 0.16f);
    sparks.color = ColorRange(EffectColor{1.0f, 1.0f, 1.0f, 1.0f}, EffectColor{1.0f, 0.85f, 0.6f, 1.0f});
    sparks.colorOverLife.AddColorKey(0.0f, 1.0f, 1.0f, 0.8f);
    sparks.colorOverLife.AddColorKey(0.4f, 1.0f, 0.7f, 0.2f);
    sparks.colorOverLife.AddColorKey(1.0f, 0.9f, 0.15f, 0.05f);
    sparks.colorOverLife.AddAlphaKey(0.7f, 1.0f);
    sparks.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    sparks.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -9.8f, 0.0f)));
    sparks.forces.push_back(EffectForce::Drag(0.4f));
    sparks.drawMode = DRAW_STRETCHED;
    sparks.stretch = 0.11f;
    sparks.blend = BLEND_ADDITIVE;
    sparks.texture = Texture("spark.png");
    return Placed(33, at, sparks);
}

// Water leaving a cone's mouth along its sides and falling back in an
// umbrella of blue drops.
EffectSettings Fountain(const Vector3& at)
{
    LayerSettings water;
    water.capacity = 900;
    water.rate = 420.0f;
    water.shape.kind = SHAPE_CONE;
    water.shape.emitFrom = EMIT_FROM_EDGE;
    water.shape.radius = 0.15f;
    water.shape.height = 0.2f;
    water.shape.coneAngle = 14.0f;
    water.shape.center = Vector3(0.0f, 0.2f, 0.0f);
    water.shape.direction = DIRECTION_NORMAL;
    water.life = ValueRange(1.7f, 2.0f);
    water.speed = ValueRange(7.4f, 8.0f);
    water.size = ValueRange(0.16f, 0.24f);
    water.sizeOverLife = Curve({{0.0f, 0.6f}, {1.0f, 1.4f}});
    water.color = ColorRange(EffectColor{0.35f, 0.65f, 1.0f, 1.0f}, EffectColor{0.7f, 0.9f, 1.0f, 1.0f});
    water.colorOverLife.AddAlphaKey(0.0f, 0.9f);
    water.colorOverLife.AddAlphaKey(0.85f, 0.7f);
    water.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    water.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -9.8f, 0.0f)));
    water.blend = BLEND_ALPHA;
    water.texture = Texture("disc.png");
    return Placed(44, at, water);
}

// Glowing points born on a ring, whirled about the upright axis and pulled in
// towards it as they climb: a violet funnel.
EffectSettings Vortex(const Vector3& at)
{
    LayerSettings points;
    points.capacity = 700;
    points.rate = 200.0f;
    points.shape.kind = SHAPE_RING;
    points.shape.radius = 2.0f;
    points.shape.innerRadius = 1.6f;
    points.shape.center = Vector3(0.0f, 0.2f, 0.0f);
    points.shape.direction = DIRECTION_FIXED;
    points.life = ValueRange(2.5f, 3.2f);
    points.speed = ValueRange(1.2f, 1.8f);
    points.size = ValueRange(0.16f, 0.24f);
    points.color = ColorRange(EffectColor{0.75f, 0.3f, 1.0f, 1.0f}, EffectColor{0.3f, 0.5f, 1.0f, 1.0f});
    points.colorOverLife.AddAlphaKey(0.0f, 0.0f);
    points.colorOverLife.AddAlphaKey(0.2f, 1.0f);
    points.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    points.forces.push_back(EffectForce::Vortex(at, Vector3(0.0f, 1.0f, 0.0f), 220.0f));
    points.forces.push_back(EffectForce::Attractor(at + Vector3(0.0f, 3.5f, 0.0f), 1.2f, 6.0f));
    points.drawMode = DRAW_POINT_SPRITES;
    points.blend = BLEND_ADDITIVE;
    points.texture = Texture("disc.png");
    return Placed(55, at, points);
}

// Flakes falling from a box above the square, drifting in a light turbulence.
EffectSettings Snow(const Vector3& at)
{
    LayerSettings flakes;
    flakes.capacity = 700;
    flakes.rate = 90.0f;
    flakes.shape.kind = SHAPE_BOX;
    flakes.shape.halfSize = Vector3(2.0f, 0.2f, 2.0f);
    flakes.shape.center = Vector3(0.0f, 5.0f, 0.0f);
    flakes.shape.direction = DIRECTION_FIXED;
    flakes.shape.fixedDirection = Vector3(0.0f, -1.0f, 0.0f);
    flakes.life = ValueRange(3.0f, 3.4f);
    flakes.speed = ValueRange(1.3f, 1.8f);
    flakes.size = ValueRange(0.22f, 0.3f);
    flakes.rotation = ValueRange(0.0f, 360.0f);
    flakes.rotationSpeed = ValueRange(-90.0f, 90.0f);
    flakes.color = ColorRange(EffectColor{0.85f, 0.92f, 1.0f, 1.0f}, EffectColor{1.0f, 1.0f, 1.0f, 1.0f});
    flakes.colorOverLife.AddAlphaKey(0.0f, 0.0f);
    flakes.colorOverLife.AddAlphaKey(0.1f, 1.0f);
    flakes.colorOverLife.AddAlphaKey(0.9f, 1.0f);
    flakes.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    flakes.forces.push_back(EffectForce::Turbulence(0.4f, 0.8f));
    flakes.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -0.6f, 0.0f)));
    flakes.forces.push_back(EffectForce::SpeedLimit(1.8f));
    flakes.blend = BLEND_ALPHA;
    flakes.texture = Texture("snow.png");
    return Placed(66, at, flakes);
}

} // namespace

std::vector<GalleryEffect> MakeGalleryEffects()
{
    // Two rows of three squares; the far row holds the tall effects.
    return {
        {"smoke", Smoke(Vector3(-7.0f, 0.0f, -3.5f))},
        {"fountain", Fountain(Vector3(0.0f, 0.0f, -3.5f))},
        {"vortex", Vortex(Vector3(7.0f, 0.0f, -3.5f))},
        {"fire", Fire(Vector3(-7.0f, 0.0f, 3.5f))},
        {"sparks", Sparks(Vector3(0.0f, 0.0f, 3.5f))},
        {"snow", Snow(Vector3(7.0f, 0.0f, 3.5f))},
    };
}
