#pragma once

#include "ComputedLayer.h"
#include "EffectBox.h"
#include "EffectCollision.h"
#include "EffectNoise.h"
#include "EffectRandom.h"
#include "EffectTrails.h"
#include "LayerSettings.h"
#include "ParticlePool.h"

#include <cstdint>
#include <vector>

// One layer of an effect: its settings, its particles and its emission, run
// one fixed step at a time by the Effect that owns it. A step never
// allocates.
//
// Steps are numbered from 1 after Reset; step n covers the time from (n - 1)
// to n steps, and the layer's emission time at the end of step n is n steps
// minus the start delay, in seconds. Emission depends only on that number,
// so the same step numbers spawn the same particles however the frames fell.
class EffectLayer {
public:
    // A layer made from `settings` (copied; see LayerSettings for how odd
    // values are taken). Its random numbers come from stream `index` of
    // `seed`, so layers and effects never share a sequence. A layer whose
    // settings ask for computed mode and can have it (see ComputedLayer) runs
    // in `stepsPerSecond` steps with no particle pool; `startedByEvents` (the
    // layer is another's sub-emitter child) keeps it off that mode.
    EffectLayer(const LayerSettings& settings, std::uint64_t seed, int index, int stepsPerSecond = 60,
                bool startedByEvents = false);

    // No particles, emission from the start, the random sequence from its
    // beginning, not stopped.
    void Reset();
    // Keeps the start colour and the colour of each particle in the pool
    // even where the layer's own colour settings are the same for all (for a
    // child whose colour comes from its parent).
    void KeepColorPerParticle();
    // Spawns nothing from now on; the live particles go on to their end.
    void Stop() { stopped = true; }

    // Runs step number `step` of 1 / `stepsPerSecond` seconds: spawning (new
    // particles start at `origin` plus the shape's point), the forces in
    // order, motion, ageing, deaths, the over-life values, the flipbook
    // frames and the box.
    void Step(std::int64_t step, int stepsPerSecond, const Vector3& origin);
    // Step in two halves, for spawning more between them (the children of
    // sub-emitters): BeginStep clears the events and spawns the layer's own
    // particles, FinishStep does the rest.
    void BeginStep(std::int64_t step, int stepsPerSecond, const Vector3& origin);
    void FinishStep(int stepsPerSecond);
    // Spawns up to `count` particles as children of another layer's `event`,
    // as `link` says (see EffectSubEmitter); returns how many found room.
    int SpawnChildren(int count, const EffectEvent& event, const EffectSubEmitter& link);
    // The layer's random numbers, for what is drawn for it outside (the
    // children's counts) in the order of the step.
    EffectRandom& Random() { return random; }
    bool Stopped() const { return stopped; }

    // True when nothing will be spawned after step `stepsDone` (stopped, or a
    // one-shot layer past its duration) and no particle is alive.
    bool IsFinished(std::int64_t stepsDone, int stepsPerSecond) const;

    // The settings as the layer uses them (odd values already made safe).
    const LayerSettings& Settings() const { return settings; }
    const ParticlePool& Pool() const { return pool; }
    // The box around the live particles after the last step, each counted
    // as a ball of radius size / sqrt(2) (the corner of a turned square quad),
    // and around their trails' points.
    const EffectBox& Bounds() const { return bounds; }
    // The number of flipbook frames (rows x columns).
    int FrameCount() const { return frameCount; }
    // Computed mode: Active() when the layer runs in it; its pool is then
    // empty and Bounds() is the computed layer's.
    const ComputedLayer& Computed() const { return computed; }
    // Why computed mode was asked for and refused (naming the module), or
    // null.
    const char* ComputedRefusal() const { return computedRefusal; }
    // The live particles, in the pool or in computed mode.
    int ParticleCount() const { return computed.Active() ? computed.LiveCount() : pool.Count(); }
    // The events of the kinds in the settings' eventKinds from the last step
    // (births, then deaths, in particle order).
    const EffectEventList& Events() const { return events; }
    // The trails and the ribbon order of the live particles (see
    // EffectTrails), recorded at the end of each step.
    const EffectTrails& Trails() const { return trails; }

private:
    friend class ComputedLayer;

    // Seconds of emission at the end of step `step` (negative while the start
    // delay runs).
    double EmissionTime(std::int64_t step, int stepsPerSecond) const;
    // Particles the rate and the bursts ask for in emission time [from, to).
    double SpawnCount(double from, double to) const;
    // Burst repetitions at cycle time [from, to), counted within one cycle
    // of `cycleLength` seconds (infinity for an endless layer).
    static std::int64_t BurstsInCycle(const EffectBurst& burst, double from, double to, double cycleLength);
    // One particle's start values, drawing its random numbers.
    // `event` and `link`: the parent's event and the link of a child spawn.
    void StartValues(const Vector3& origin, const EffectEvent* event, const EffectSubEmitter* link,
                     float values[ATTRIBUTE_COUNT]);
    // `event` and `link`: the parent's event and the link of a child spawn.
    void Spawn(int count, const Vector3& origin, const EffectEvent* event = nullptr,
               const EffectSubEmitter* link = nullptr);
    void FindUniformAttributes();
    void StepRun(int begin, int count, float h);
    void MultiplyByStart(float* out, ParticleAttribute start, int begin, int count);
    void ListDead(const float* age, const float* life, int begin, int count);
    void Frames(const float* t, const float* age, const float* randomFrame, float* frame, int count) const;
    void RemoveDead();
    // Collision of particles [begin, begin + count) after their motion, with
    // an event for each hit.
    void Collide(int begin, int count);
    // Adds an event of `kind` with particle `index`'s values, if the
    // settings ask for that kind.
    void RecordEvent(EffectEventKind kind, int index, const Vector3& normal = Vector3());

    // Particles stepped together (a whole number of the box's lanes).
    static constexpr int RUN = 4096;
    class Extents;

    LayerSettings settings;
    ParticlePool pool;
    EffectRandom random;
    std::vector<EffectNoise> noises;
    EffectCollision collision;
    EffectBox bounds;
    EffectEventList events;
    EffectTrails trails;
    // Scratch of one run: the life fractions and one curve's values.
    std::vector<float> fractions;
    std::vector<float> curveValues;
    // The places of the dead of a step, in order, and the live particles
    // that fill them.
    std::vector<int> deaths;
    std::vector<int> deathFillers;
    int deadCount = 0;
    // The attributes that differ between particles (the rest are uniform in
    // the pool).
    ParticleAttribute varying[ATTRIBUTE_COUNT];
    int varyingCount = 0;
    // True when a force of the layer moves particles itself (not only their
    // velocities).
    bool forcesMovePositions = false;
    int frameCount = 1;
    bool stopped = false;
    ComputedLayer computed;
    const char* computedRefusal = nullptr;
};
