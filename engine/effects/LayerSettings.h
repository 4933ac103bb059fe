#pragma once

#include "../scene/Vector3.h"
#include "ColorRange.h"
#include "Curve.h"
#include "EffectCollider.h"
#include "EffectEvent.h"
#include "EffectForce.h"
#include "EffectSubEmitter.h"
#include "EmitterShape.h"
#include "Gradient.h"
#include "ValueRange.h"

#include <string>
#include <vector>

// `count` particles at `time` seconds into each cycle of the layer (after its
// start delay), repeated `cycles` times `interval` seconds apart. Only
// repetitions that fall inside the layer's duration fire (all of them when
// the duration is endless).
struct EffectBurst {
    float time = 0.0f;
    int count = 0;
    int cycles = 1;
    float interval = 0.0f;
};

// How the drawing step shows each particle.
enum EffectDrawMode {
    DRAW_POINT_SPRITES,
    // Camera-facing quads turned by the particle's rotation.
    DRAW_BILLBOARDS,
    // Quads stretched along the particle's velocity.
    DRAW_STRETCHED,
    // Quads facing along `fixedAxis`.
    DRAW_FIXED_AXIS,
    // A camera-facing strip behind each particle through its last positions
    // (see the trail settings).
    DRAW_TRAILS,
    // One camera-facing strip through all live particles, in `ribbonOrder`.
    DRAW_RIBBON,
};

// When a trail records its particle's position.
enum TrailSpacing {
    // Every `trailInterval` seconds of the particle's age.
    TRAIL_BY_TIME,
    // Whenever the particle is `trailInterval` units or more from the last
    // point recorded (once a step at most).
    TRAIL_BY_DISTANCE,
};

// The order in which a ribbon joins its particles.
enum RibbonOrder {
    // Oldest to newest.
    RIBBON_BY_BIRTH,
    // By where each was born along the shape's `lineEnd` (a beam or an arc
    // of particles born all over a line at once); births at the same place
    // oldest first.
    RIBBON_ALONG_LINE,
};

enum EffectBlend {
    BLEND_ADDITIVE,
    BLEND_ALPHA,
    BLEND_PREMULTIPLIED,
};

// Which way a lit layer's particles face the light.
enum EffectNormals {
    // Every corner faces the camera (the quad's own face, on the camera's
    // side): a particle is lit evenly across.
    NORMALS_FACING,
    // Round sprites: each corner's normal bends out towards the quad's edge
    // (45 degrees from the face), so the side nearer the light is brighter.
    // Point sprites are lit as facing.
    NORMALS_SPHERICAL,
};

// How a particle's flipbook frame is chosen.
enum FlipbookMode {
    // Through all frames once over the particle's life.
    FLIPBOOK_BY_AGE,
    // `flipbookFramesPerSecond` frames per second of age, round and round.
    FLIPBOOK_BY_RATE,
    // One frame at random for the whole life.
    FLIPBOOK_RANDOM,
};

// Everything one layer of an effect is made from. Values are read once, when
// the effect is made; nonsense values are taken in a safe sense (see each).
struct LayerSettings {
    // The most particles alive at once (negative counts as 0). Spawns that
    // find the pool full are dropped.
    int capacity = 100;

    // Particles per second while emitting (negative or not a number counts as
    // 0); fractions are carried over, so 2.5 per second gives 5 in 2 s.
    float rate = 10.0f;
    std::vector<EffectBurst> bursts;
    // Seconds of one cycle. Looping repeats cycles for ever (bursts fire in
    // each, the rate runs on); one-shot emits for one cycle. A duration of 0
    // or less is endless: the rate runs until Stop and bursts fire once.
    float duration = 5.0f;
    bool looping = true;
    // Seconds before emitting starts.
    float startDelay = 0.0f;

    // Where particles start (in the effect's space, moved by its position)
    // and which way they set off.
    EmitterShape shape;

    // Start values, drawn for each particle in this order.
    ValueRange life{1.0f};           // seconds (0 or less dies in its first step)
    ValueRange speed{1.0f};          // units per second along the start direction
    ValueRange size{0.1f};           // engine units
    ValueRange rotation{0.0f};       // degrees
    ValueRange rotationSpeed{0.0f};  // degrees per second
    ColorRange color;

    // Over-life values, each multiplying its start value (empty: 1).
    Curve sizeOverLife;
    Curve speedOverLife;
    Curve rotationSpeedOverLife;
    Gradient colorOverLife;

    // Applied in this order in every step.
    std::vector<EffectForce> forces;

    // The solids this layer's particles collide with (each layer has its
    // own list, like its forces: a spray may bounce off the ground while its
    // smoke drifts through), in the effect's space like the shape; and what a
    // particle does when its path in a step meets one (see EffectCollider.h).
    // A collision is tested after the forces and the motion of each step. Its
    // event (EVENT_MASK_COLLISION in eventKinds) holds the particle at the
    // hit, the velocity it hit with (before the response: what a splash
    // wants) and the surface's normal. A particle resting on a surface hits
    // it again in every step that pulls it in, with an event each time.
    std::vector<EffectCollider> colliders;
    EffectCollisionResponse collisionResponse = COLLISION_BOUNCE;
    // COLLISION_BOUNCE: the share of the speed along the surface's normal
    // kept (turned back), and the share of the speed along the surface taken
    // at each hit; both taken between 0 and 1.
    float restitution = 0.5f;
    float friction = 0.0f;

    // Events kept from each step (EffectLayer::Events): the kinds, as a mask
    // of EVENT_MASK_..., and at most how many (the rest are counted as
    // dropped).
    unsigned eventKinds = 0;
    int eventCapacity = 0;

    // Layers of the same effect started by this layer's events (see
    // EffectSubEmitter). The events they need are added to the kinds and the
    // capacity above when the effect is made, so that none is lost.
    std::vector<EffectSubEmitter> subEmitters;
    // Computed mode: keep only each particle's birth record and compute the
    // particles from it and the time (on the GPU where it can), for layers
    // whose modules all have a closed form in time: gravity, constant
    // forces, drag, size and colour over life, rotation, flipbook, drawn as
    // point sprites. Other layers refuse it (EffectLayer::ComputedRefusal
    // names the module) and run as usual. See ComputedLayer.
    bool computed = false;
    // Computed mode: once every slot of the pool has held a particle, each
    // particle born takes the start values of the one it replaces (a new
    // birth time only), so that births draw nothing and upload only their
    // records' steps. The particles then repeat from lap to lap instead of
    // drawing new start values as the CPU path does (a looping layer looks
    // alike in kind, not particle for particle), and keep the start points
    // of the first lap when the effect moves. Replay stays exact.
    bool computedReuseStarts = false;

    // Drawing settings, read by the drawing step only.
    EffectDrawMode drawMode = DRAW_BILLBOARDS;
    EffectBlend blend = BLEND_ALPHA;
    std::string texture;
    // DRAW_STRETCHED: length added per unit of speed.
    float stretch = 0.1f;
    // DRAW_FIXED_AXIS: the direction the quads face.
    Vector3 fixedAxis{0.0f, 1.0f, 0.0f};
    // The texture's grid of frames (values below 1 count as 1).
    int flipbookRows = 1;
    int flipbookColumns = 1;
    FlipbookMode flipbookMode = FLIPBOOK_BY_AGE;
    float flipbookFramesPerSecond = 10.0f;
    // FLIPBOOK_BY_AGE and FLIPBOOK_BY_RATE: start each particle at a random
    // frame instead of the first.
    bool flipbookRandomStart = false;
    // Soft particles: fragments fade out where they come closer than
    // `softDistance` engine units to the scene behind them, so a quad
    // crossing the ground shows no hard line. A distance that is not a
    // positive number draws the layer with hard edges.
    bool soft = false;
    float softDistance = 1.0f;
    // Lit particles: lit by the scene's light (GL_LIGHT0, which the light
    // manager loads), ambient plus diffuse, the particle's colour as the
    // material colour.
    bool lit = false;
    EffectNormals normals = NORMALS_FACING;

    // DRAW_TRAILS: the most points of a drawn trail, the head (the
    // particle's drawn position) included (held to 2 .. 256); the memory of
    // them all is taken when the layer is made.
    int trailPoints = 16;
    TrailSpacing trailSpacing = TRAIL_BY_TIME;
    // Seconds or units between recorded points (negative, endless or not a
    // number counts as 0: a point every step).
    float trailInterval = 0.05f;
    // DRAW_TRAILS and DRAW_RIBBON, along the strip's length (0 at the head,
    // the newest point, 1 at the tail; by length, not by point): the width,
    // as a multiple of the particle's size, and the colour, multiplying the
    // particle's. Empty: the size and the particle's colour all along. The
    // texture's s runs along the strip the same way (0 at the head), its t
    // across it.
    Curve trailWidth;
    Gradient trailColor;
    // DRAW_TRAILS: also draws each particle as a camera-facing quad at the
    // head, as DRAW_BILLBOARDS would (the same texture and flipbook; a second
    // draw call for the layer).
    bool trailHeads = false;
    RibbonOrder ribbonOrder = RIBBON_BY_BIRTH;
};
