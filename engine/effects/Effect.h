#pragma once

// A particle effect: layers of particles simulated in fixed steps, as plain
// data with no drawing and no clock of its own. How to make one:
//
//     LayerSettings sparks;
//     sparks.capacity = 400;
//     sparks.rate = 0.0f;                          // bursts only
//     sparks.bursts.push_back(EffectBurst{0.0f, 150, 1, 0.0f});
//     sparks.duration = 1.0f;
//     sparks.looping = false;
//     sparks.shape.direction = DIRECTION_CONE;     // upwards, 30 degrees wide
//     sparks.shape.spreadAngle = 30.0f;
//     sparks.life = ValueRange(0.8f, 1.4f);        // seconds
//     sparks.speed = ValueRange(4.0f, 7.0f);       // units per second
//     sparks.size = 0.15f;
//     sparks.sizeOverLife = Curve({{0.0f, 1.0f}, {1.0f, 0.2f}});
//     sparks.colorOverLife.AddColorKey(0.0f, 1.0f, 0.9f, 0.5f);
//     sparks.colorOverLife.AddColorKey(1.0f, 1.0f, 0.2f, 0.0f);
//     sparks.colorOverLife.AddAlphaKey(0.7f, 1.0f);
//     sparks.colorOverLife.AddAlphaKey(1.0f, 0.0f);
//     sparks.forces.push_back(EffectForce::Gravity(Vector3(0, -9.8f, 0)));
//     sparks.forces.push_back(EffectForce::Drag(0.5f));
//     sparks.blend = BLEND_ADDITIVE;
//
//     EffectSettings settings;
//     settings.seed = 42;                          // same seed, same sparks
//     settings.position = Vector3(0, 1, 0);
//     settings.layers.push_back(sparks);
//     Effect effect(settings);                     // all memory taken here
//
//     // every frame (an empty box counts as seen: an effect that has nothing
//     // yet must run to spawn anything):
//     const EffectBox& box = effect.Bounds();
//     bool seen = box.empty || frustum.BoxVisibility(box.min.x, box.min.y, box.min.z,
//                                                     box.max.x, box.max.y, box.max.z) != Frustum::BOX_OUTSIDE;
//     effect.Update(frameSeconds, seen);
//     if (effect.IsFinished()) ...
//
// A layer can start another layer's particles at its events (see
// EffectSubEmitter and EffectSubEmitters for the order of the steps):
//
//     EffectSubEmitter burst;
//     burst.event = EVENT_DEATH;                   // where a rocket dies
//     burst.childLayer = 1;                        // sparks, rate 0, no bursts
//     burst.minCount = 40;                         // 40 to 60 sparks a rocket
//     burst.maxCount = 60;
//     burst.inheritVelocity = 0.3f;
//     burst.color = SUB_COLOR_MULTIPLY;            // tinted by the rocket
//     rocket.subEmitters.push_back(burst);
//     settings.layers = {rocket, sparks};
//
// The drawing reads each layer's pool (Layer(i).Pool().Data(ATTRIBUTE_...)),
// placing particles at previous + (position - previous) * BlendFactor().
//
// Time: the clock counts whole ticks of a thousandth of a step (each frame's
// time rounded to the nearest tick; at 60 steps a second a millisecond is 60
// ticks and 1/60 s is 1000), and the number of steps run is always
// floor(ticks so far / 1000). No float sum is ever kept, so the state is bit
// for bit the same for any split of the same ticks into frames (one frame of
// a second, sixty of 1/60 s, frames of whole milliseconds), and Seek(t) lands
// exactly where running to t lands.

#include "EffectBox.h"
#include "EffectLayer.h"
#include "EffectSettings.h"
#include "EffectSubEmitters.h"

#include <cstdint>
#include <vector>

class Effect {
public:
    // Makes the layers with all their memory and runs the prewarm time.
    explicit Effect(const EffectSettings& settings);

    // Adds `frameSeconds` (negative or not a number counts as 0, more than an
    // hour as an hour) and runs the whole steps now due. `visible` is the
    // caller's view test of Bounds(); it matters only to
    // CULLING_PAUSE_WHEN_HIDDEN. Never allocates.
    void Update(float frameSeconds, bool visible = true);
    // Restarts and runs to `seconds` (0 or more): the state is that of an
    // effect updated for the same time, with no prewarm.
    void Seek(float seconds);
    // Back to the state the effect was made in: no particles, emission from
    // the start, the same random numbers again, then the prewarm time.
    void Restart();
    // Stops spawning in every layer, through sub-emitters too; live
    // particles live out their lives.
    void Stop();
    // True when no layer will spawn again (by itself or through an event
    // not yet read by its child) and no particle is alive.
    bool IsFinished() const;

    // Moves the shapes of all layers (new particles only).
    void SetPosition(const Vector3& position) { settings.position = position; }
    const Vector3& Position() const { return settings.position; }

    int LayerCount() const { return static_cast<int>(layers.size()); }
    const EffectLayer& Layer(int index) const { return layers[index]; }
    // Live particles in all layers.
    int ParticleCount() const;
    // The box around every layer's live particles after the last step.
    const EffectBox& Bounds() const { return bounds; }
    // How far the time is past the last step, in steps (0 up to below 1).
    float BlendFactor() const;
    // The children layer `layer` was asked for through sub-emitters in the
    // last step and since the last Restart or Seek: started, and dropped by
    // each cap and by its pool being full.
    const EffectChildStatistics& ChildStatistics(int layer) const { return subEmitters.Statistics(layer); }
    // Steps run since the last Restart or Seek.
    std::int64_t StepCount() const { return steps; }
    // Simulated seconds since the last Restart (its prewarm included) or
    // Seek: Seek(Seconds()) on a fresh effect made from the same settings
    // lands where this one is.
    double Seconds() const
    {
        return static_cast<double>(ticks) / (static_cast<double>(TICKS_PER_STEP) * settings.stepsPerSecond);
    }
    float StepSeconds() const { return 1.0f / static_cast<float>(settings.stepsPerSecond); }
    // The settings as the effect uses them, with `layers` emptied: each
    // layer's own are Layer(i).Settings().
    const EffectSettings& Settings() const { return settings; }

private:
    static constexpr std::int64_t TICKS_PER_STEP = 1000;

    std::int64_t ToTicks(double seconds) const;
    // Adds `add` ticks to the clock and runs the steps now due.
    void Advance(std::int64_t add);
    void Reset();

    EffectSettings settings;
    std::vector<EffectLayer> layers;
    EffectSubEmitters subEmitters;
    EffectBox bounds;
    // Ticks of simulated time since the last Restart or Seek.
    std::int64_t ticks = 0;
    std::int64_t steps = 0;
    // CULLING_PAUSE_WHEN_HIDDEN: hidden ticks not yet simulated.
    std::int64_t owedTicks = 0;
};
