#pragma once

#include "EffectBox.h"
#include "EffectCollision.h"
#include "EffectNoise.h"
#include "EffectRandom.h"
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
    // `seed`, so layers and effects never share a sequence.
    EffectLayer(const LayerSettings& settings, std::uint64_t seed, int index);

    // No particles, emission from the start, the random sequence from its
    // beginning, not stopped.
    void Reset();
    // Spawns nothing from now on; the live particles go on to their end.
    void Stop() { stopped = true; }

    // Runs step number `step` of 1 / `stepsPerSecond` seconds: spawning (new
    // particles start at `origin` plus the shape's point), the forces in
    // order, motion, ageing, deaths, the over-life values, the flipbook
    // frames and the box.
    void Step(std::int64_t step, int stepsPerSecond, const Vector3& origin);

    // True when nothing will be spawned after step `stepsDone` (stopped, or a
    // one-shot layer past its duration) and no particle is alive.
    bool IsFinished(std::int64_t stepsDone, int stepsPerSecond) const;

    // The settings as the layer uses them (odd values already made safe).
    const LayerSettings& Settings() const { return settings; }
    const ParticlePool& Pool() const { return pool; }
    // The box around the live particles after the last step, each counted
    // as a ball of radius size / sqrt(2) (the corner of a turned square quad).
    const EffectBox& Bounds() const { return bounds; }
    // The number of flipbook frames (rows x columns).
    int FrameCount() const { return frameCount; }
    // The events of the kinds in the settings' eventKinds from the last step
    // (births, then deaths, in particle order).
    const EffectEventList& Events() const { return events; }

private:
    // Seconds of emission at the end of step `step` (negative while the start
    // delay runs).
    double EmissionTime(std::int64_t step, int stepsPerSecond) const;
    // Particles the rate and the bursts ask for in emission time [from, to).
    double SpawnCount(double from, double to) const;
    // Burst repetitions at cycle time [from, to), counted within one cycle
    // of `cycleLength` seconds (infinity for an endless layer).
    static std::int64_t BurstsInCycle(const EffectBurst& burst, double from, double to, double cycleLength);
    void Spawn(int count, const Vector3& origin);
    bool StepRun(int begin, int count, float h);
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
    // Per run of RUN particles: whether one died in the step.
    std::vector<unsigned char> runDeaths;
    // Scratch of one run: the life fractions and one curve's values.
    std::vector<float> fractions;
    std::vector<float> curveValues;
    int frameCount = 1;
    bool stopped = false;
};
