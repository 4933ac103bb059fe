#include "GalleryEffects.h"

#include <string>

namespace {

std::string Texture(const char* name)
{
    return std::string(GALLERY_TEXTURE_FOLDER) + name;
}

EffectSettings Placed(std::uint64_t seed, const Vector3& position, std::vector<LayerSettings> layers)
{
    EffectSettings settings;
    settings.seed = seed;
    settings.position = position;
    settings.layers = std::move(layers);
    return settings;
}

// The ground of every square: the plane y = 0 in the effect's space.
EffectCollider Ground()
{
    return EffectCollider::Plane(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
}

// Streaks of rain falling on the ground and on a crate; each drop dies where
// it hits and throws up a few droplets there.
EffectSettings Rain(const Vector3& at)
{
    const EffectCollider crate = EffectCollider::Box(Vector3(0.8f, 0.5f, 0.3f), Vector3(0.7f, 0.5f, 0.7f),
                                                     Vector3(0.0f, 1.0f, 0.0f), 30.0f);
    LayerSettings drops;
    drops.capacity = 400;
    drops.rate = 160.0f;
    drops.shape.kind = SHAPE_BOX;
    drops.shape.halfSize = Vector3(2.6f, 0.0f, 2.6f);
    drops.shape.center = Vector3(0.0f, 6.5f, 0.0f);
    drops.shape.direction = DIRECTION_FIXED;
    drops.shape.fixedDirection = Vector3(0.15f, -1.0f, 0.0f);
    drops.life = 2.0f;
    drops.speed = ValueRange(9.0f, 11.0f);
    drops.size = ValueRange(0.05f, 0.07f);
    drops.color = ColorRange(EffectColor{0.6f, 0.75f, 1.0f, 0.8f});
    drops.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -9.8f, 0.0f)));
    drops.colliders = {Ground(), crate};
    drops.collisionResponse = COLLISION_DIE;
    drops.drawMode = DRAW_STRETCHED;
    drops.stretch = 0.05f;
    drops.blend = BLEND_ADDITIVE;
    drops.texture = Texture("spark.png");
    EffectSubEmitter splash;
    splash.event = EVENT_COLLISION;
    splash.childLayer = 1;
    splash.minCount = 3;
    splash.maxCount = 5;
    drops.subEmitters.push_back(splash);

    LayerSettings droplets;
    droplets.capacity = 900;
    droplets.rate = 0.0f;
    droplets.duration = 0.0f;
    droplets.shape.kind = SHAPE_POINT;
    droplets.shape.center = Vector3(0.0f, 0.02f, 0.0f);
    droplets.shape.direction = DIRECTION_CONE;
    droplets.shape.spreadAngle = 50.0f;
    droplets.life = ValueRange(0.3f, 0.5f);
    droplets.speed = ValueRange(1.2f, 2.2f);
    droplets.size = ValueRange(0.06f, 0.1f);
    droplets.color = ColorRange(EffectColor{0.7f, 0.85f, 1.0f, 0.9f});
    droplets.colorOverLife.AddAlphaKey(0.0f, 1.0f);
    droplets.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    droplets.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -9.8f, 0.0f)));
    droplets.drawMode = DRAW_POINT_SPRITES;
    droplets.blend = BLEND_ADDITIVE;
    droplets.texture = Texture("disc.png");
    return Placed(71, at, {drops, droplets});
}

// A blast every four seconds: a flash, debris thrown up that falls, bounces
// off the ground and a crate, and a puff of smoke rising where each piece
// first lands.
EffectSettings Explosion(const Vector3& at)
{
    LayerSettings flash;
    flash.capacity = 60;
    flash.rate = 0.0f;
    flash.duration = 4.0f;
    flash.bursts.push_back(EffectBurst{0.0f, 40, 1, 0.0f});
    flash.shape.kind = SHAPE_SPHERE;
    flash.shape.radius = 0.4f;
    flash.shape.center = Vector3(0.0f, 0.6f, 0.0f);
    flash.life = ValueRange(0.25f, 0.45f);
    flash.speed = ValueRange(2.0f, 4.0f);
    flash.size = ValueRange(1.2f, 1.8f);
    flash.sizeOverLife = Curve({{0.0f, 0.6f}, {1.0f, 1.6f}});
    flash.color = ColorRange(EffectColor{1.0f, 0.9f, 0.6f, 1.0f}, EffectColor{1.0f, 0.5f, 0.1f, 1.0f});
    flash.colorOverLife.AddAlphaKey(0.0f, 1.0f);
    flash.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    flash.blend = BLEND_ADDITIVE;
    flash.texture = Texture("smoke.png");

    LayerSettings debris;
    debris.capacity = 80;
    debris.rate = 0.0f;
    debris.duration = 4.0f;
    debris.bursts.push_back(EffectBurst{0.0f, 36, 1, 0.0f});
    debris.shape.kind = SHAPE_SPHERE;
    debris.shape.radius = 0.3f;
    debris.shape.center = Vector3(0.0f, 0.5f, 0.0f);
    debris.shape.direction = DIRECTION_CONE;
    debris.shape.spreadAngle = 55.0f;
    debris.life = ValueRange(3.0f, 3.8f);
    debris.speed = ValueRange(4.0f, 7.5f);
    debris.size = ValueRange(0.14f, 0.22f);
    debris.rotation = ValueRange(0.0f, 360.0f);
    debris.rotationSpeed = ValueRange(-400.0f, 400.0f);
    debris.color = ColorRange(EffectColor{1.0f, 0.55f, 0.2f, 1.0f}, EffectColor{0.55f, 0.4f, 0.3f, 1.0f});
    debris.colorOverLife.AddAlphaKey(0.85f, 1.0f);
    debris.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    debris.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -9.8f, 0.0f)));
    debris.colliders = {Ground(), EffectCollider::Box(Vector3(-1.6f, 0.4f, -0.8f), Vector3(0.5f, 0.4f, 0.5f))};
    debris.collisionResponse = COLLISION_BOUNCE;
    debris.restitution = 0.4f;
    debris.friction = 0.3f;
    debris.drawMode = DRAW_BILLBOARDS;
    debris.blend = BLEND_ALPHA;
    debris.texture = Texture("disc.png");
    EffectSubEmitter landing;
    landing.event = EVENT_COLLISION;
    landing.childLayer = 2;
    landing.maxPerStep = 6;
    debris.subEmitters.push_back(landing);

    LayerSettings smoke;
    smoke.capacity = 160;
    smoke.rate = 0.0f;
    smoke.duration = 0.0f;
    smoke.shape.kind = SHAPE_POINT;
    smoke.shape.direction = DIRECTION_CONE;
    smoke.shape.spreadAngle = 20.0f;
    smoke.life = ValueRange(1.4f, 2.0f);
    smoke.speed = ValueRange(0.3f, 0.6f);
    smoke.size = ValueRange(0.5f, 0.7f);
    smoke.rotation = ValueRange(0.0f, 360.0f);
    smoke.sizeOverLife = Curve({{0.0f, 0.5f}, {1.0f, 1.8f}});
    smoke.color = ColorRange(EffectColor{0.5f, 0.47f, 0.44f, 1.0f});
    smoke.colorOverLife.AddAlphaKey(0.0f, 0.0f);
    smoke.colorOverLife.AddAlphaKey(0.1f, 0.7f);
    smoke.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    smoke.forces.push_back(EffectForce::Gravity(Vector3(0.0f, 0.8f, 0.0f)));
    smoke.blend = BLEND_ALPHA;
    smoke.soft = true;
    smoke.softDistance = 0.4f;
    smoke.texture = Texture("smoke.png");
    return Placed(72, at, {flash, debris, smoke});
}

// A rocket every 1.6 seconds, climbing on a short tail; where it burns out
// it bursts into sparks that fall away in a shower, each leaving a trail.
EffectSettings Fireworks(const Vector3& at)
{
    LayerSettings rockets;
    rockets.capacity = 4;
    rockets.rate = 0.0f;
    rockets.duration = 1.6f;
    rockets.bursts.push_back(EffectBurst{0.0f, 1, 1, 0.0f});
    rockets.shape.kind = SHAPE_POINT;
    rockets.shape.center = Vector3(0.0f, 0.2f, 0.0f);
    rockets.shape.direction = DIRECTION_CONE;
    rockets.shape.spreadAngle = 12.0f;
    rockets.life = ValueRange(0.85f, 1.0f);
    rockets.speed = ValueRange(9.0f, 10.0f);
    rockets.size = 0.12f;
    rockets.color = ColorRange(EffectColor{1.0f, 0.8f, 0.5f, 1.0f});
    rockets.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -6.0f, 0.0f)));
    rockets.drawMode = DRAW_TRAILS;
    rockets.trailPoints = 8;
    rockets.trailInterval = 0.03f;
    rockets.trailWidth = Curve({{0.0f, 1.0f}, {1.0f, 0.2f}});
    rockets.trailColor.AddAlphaKey(0.0f, 1.0f);
    rockets.trailColor.AddAlphaKey(1.0f, 0.0f);
    rockets.blend = BLEND_ADDITIVE;
    rockets.texture = Texture("trail.png");
    EffectSubEmitter burst;
    burst.event = EVENT_DEATH;
    burst.childLayer = 1;
    burst.minCount = 70;
    burst.maxCount = 90;
    burst.inheritVelocity = 0.3f;
    rockets.subEmitters.push_back(burst);

    LayerSettings sparks;
    sparks.capacity = 400;
    sparks.rate = 0.0f;
    sparks.duration = 0.0f;
    sparks.shape.kind = SHAPE_SPHERE;
    sparks.shape.radius = 0.05f;
    sparks.shape.emitFrom = EMIT_FROM_SURFACE;
    sparks.shape.direction = DIRECTION_NORMAL;
    sparks.life = ValueRange(1.1f, 1.6f);
    sparks.speed = ValueRange(2.8f, 3.6f);
    sparks.size = ValueRange(0.08f, 0.12f);
    sparks.color = ColorRange(EffectColor{1.0f, 0.35f, 0.6f, 1.0f}, EffectColor{0.5f, 0.8f, 1.0f, 1.0f});
    sparks.colorOverLife.AddColorKey(0.0f, 1.0f, 1.0f, 1.0f);
    sparks.colorOverLife.AddColorKey(1.0f, 0.8f, 0.5f, 0.4f);
    sparks.colorOverLife.AddAlphaKey(0.6f, 1.0f);
    sparks.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    sparks.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -3.0f, 0.0f)));
    sparks.forces.push_back(EffectForce::Drag(1.2f));
    sparks.drawMode = DRAW_TRAILS;
    sparks.trailPoints = 12;
    sparks.trailInterval = 0.04f;
    sparks.trailWidth = Curve({{0.0f, 1.0f}, {1.0f, 0.0f}});
    sparks.trailColor.AddAlphaKey(0.0f, 1.0f);
    sparks.trailColor.AddAlphaKey(1.0f, 0.0f);
    sparks.blend = BLEND_ADDITIVE;
    sparks.texture = Texture("trail.png");
    return Placed(73, at, {rockets, sparks});
}

// The arc a blade's tip leaves as it whirls: points born at the tip, each
// carried round the upright axis by a vortex from its birth on, joined
// oldest to newest into a ribbon that thins and fades towards its tail.
EffectSettings SwordSwing(const Vector3& at)
{
    LayerSettings arc;
    arc.capacity = 80;
    arc.rate = 120.0f;
    arc.shape.kind = SHAPE_POINT;
    arc.shape.center = Vector3(2.2f, 1.0f, 0.0f);
    arc.speed = 0.0f;
    arc.life = 0.5f;
    arc.size = 0.7f;
    arc.color = ColorRange(EffectColor{0.75f, 0.9f, 1.0f, 1.0f});
    arc.forces.push_back(EffectForce::Vortex(at, Vector3(0.15f, 1.0f, 0.0f), 420.0f));
    arc.drawMode = DRAW_RIBBON;
    arc.ribbonOrder = RIBBON_BY_BIRTH;
    arc.trailWidth = Curve({{0.0f, 1.0f}, {1.0f, 0.1f}});
    arc.trailColor.AddColorKey(0.0f, 1.0f, 1.0f, 1.0f);
    arc.trailColor.AddColorKey(1.0f, 0.4f, 0.5f, 1.0f);
    arc.trailColor.AddAlphaKey(0.0f, 1.0f);
    arc.trailColor.AddAlphaKey(1.0f, 0.0f);
    arc.blend = BLEND_ADDITIVE;
    arc.texture = Texture("trail.png");
    return Placed(74, at, {arc});
}

// Low smoke rolling along the ground in the wind. The puffs are soft: where
// one meets the ground it fades out instead of cutting a straight line.
EffectSettings GroundSmoke(const Vector3& at)
{
    LayerSettings puffs;
    puffs.capacity = 120;
    puffs.rate = 24.0f;
    puffs.shape.kind = SHAPE_BOX;
    puffs.shape.halfSize = Vector3(0.3f, 0.1f, 1.8f);
    puffs.shape.center = Vector3(-2.4f, 0.3f, 0.0f);
    puffs.shape.direction = DIRECTION_FIXED;
    puffs.shape.fixedDirection = Vector3(1.0f, 0.1f, 0.0f);
    puffs.life = ValueRange(3.6f, 4.4f);
    puffs.speed = ValueRange(1.0f, 1.4f);
    puffs.size = ValueRange(1.6f, 2.1f);
    puffs.rotation = ValueRange(0.0f, 360.0f);
    puffs.rotationSpeed = ValueRange(-15.0f, 15.0f);
    puffs.sizeOverLife = Curve({{0.0f, 0.6f}, {1.0f, 1.5f}});
    puffs.color = ColorRange(EffectColor{0.62f, 0.66f, 0.72f, 1.0f});
    puffs.colorOverLife.AddAlphaKey(0.0f, 0.0f);
    puffs.colorOverLife.AddAlphaKey(0.15f, 0.75f);
    puffs.colorOverLife.AddAlphaKey(1.0f, 0.0f);
    puffs.forces.push_back(EffectForce::Turbulence(0.5f, 0.5f));
    puffs.blend = BLEND_ALPHA;
    puffs.soft = true;
    puffs.softDistance = 0.9f;
    puffs.texture = Texture("smoke.png");
    return Placed(75, at, {puffs});
}

// A bolt of lightning from the sky to the ground: a fresh line of points
// every few hundredths of a second, shaken by strong, fine turbulence,
// joined along the line into a ribbon, over a wider, fainter glow.
EffectSettings Lightning(const Vector3& at)
{
    LayerSettings bolt;
    bolt.capacity = 160;
    bolt.rate = 0.0f;
    // A new bolt every 0.07 s, each living 0.1 s: the ribbon joins the
    // points of the one or two alive along the line, a jagged arc that
    // never goes out.
    bolt.duration = 0.07f;
    bolt.bursts.push_back(EffectBurst{0.0f, 60, 1, 0.0f});
    bolt.shape.kind = SHAPE_LINE;
    bolt.shape.center = Vector3(0.6f, 5.0f, 0.0f);
    bolt.shape.lineEnd = Vector3(-1.2f, -5.0f, 0.4f);
    bolt.speed = 0.0f;
    bolt.life = 0.1f;
    bolt.size = 0.3f;
    bolt.color = ColorRange(EffectColor{0.85f, 0.9f, 1.0f, 1.0f});
    bolt.forces.push_back(EffectForce::Turbulence(260.0f, 3.0f));
    bolt.drawMode = DRAW_RIBBON;
    bolt.ribbonOrder = RIBBON_ALONG_LINE;
    bolt.blend = BLEND_ADDITIVE;
    bolt.texture = Texture("trail.png");

    LayerSettings glow = bolt;
    glow.size = 1.4f;
    glow.color = ColorRange(EffectColor{0.35f, 0.4f, 1.0f, 0.45f});
    return Placed(76, at, {glow, bolt});
}

} // namespace

std::vector<GalleryEffect> MakeWorldEffects()
{
    return {
        {"explosion", Explosion(Vector3(-7.0f, 0.0f, -3.5f))},
        {"fireworks", Fireworks(Vector3(0.0f, 0.0f, -3.5f))},
        {"lightning", Lightning(Vector3(7.0f, 0.0f, -3.5f))},
        {"rain", Rain(Vector3(-7.0f, 0.0f, 3.5f))},
        {"sword swing", SwordSwing(Vector3(0.0f, 0.0f, 3.5f))},
        {"soft smoke", GroundSmoke(Vector3(7.0f, 0.0f, 3.5f))},
    };
}
