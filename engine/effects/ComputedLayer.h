#pragma once

#include "EffectBox.h"
#include "EffectColor.h"
#include "LayerSettings.h"

#include <cstdint>
#include <vector>

class EffectLayer;

// One particle of a layer in computed mode, as it was born: everything the
// closed form reads, laid out as the vertex program reads it (four vec4 and
// one float). Steps are counted in floats: exact up to 2^24 steps (77 hours
// at 60 steps a second).
struct BirthRecord {
    // The start point (the effect's position plus the shape's point) and the
    // step the particle was born in.
    float x, y, z, birthStep;
    // The start velocity (direction times speed) and the step that removes
    // it: it is drawn after steps birthStep .. deathStep - 1.
    float vx, vy, vz, deathStep;
    float size, rotation, spin, inverseLife;
    float r, g, b, a;
    // The flipbook frame drawn at random at birth.
    float randomFrame;
};

// A particle of a computed layer at one moment, as the closed form gives it.
struct ComputedParticle {
    Vector3 position;
    float size;
    float rotation;
    float frame;
    EffectColor color;
};

// The motion of a computed layer's particles. The forces a computed layer
// may have (gravity, constant forces, linear drag) make each step's change
// of velocity affine, v -> A v + B, in the order the stepped simulation
// applies them, and the step then moves the particle by v h. The closed form
// follows that discrete motion, not the continuous one: after m steps
//
//   v_m = A^m v_0 + B S_m,                 S_m = 1 + A + ... + A^(m-1)
//   x_m = x_0 + v_0 P_m + B Q_m,           P_m = h A S_m,  Q_m = h (S_1 + ... + S_m)
//
// (geometric sums, written through expm1 so that weak drag loses nothing),
// so it equals the stepped simulation up to rounding at every step.
struct ComputedMotion {
    // Seconds of one step.
    double h = 1.0 / 60.0;
    // Velocity kept over one step, and its natural logarithm (held at -80 or
    // more, so that a drag that stops particles dead stays finite).
    double keep = 1.0;
    double logKeep = 0.0;
    // Velocity added over one step.
    double pushX = 0.0, pushY = 0.0, pushZ = 0.0;

    static ComputedMotion FromForces(const std::vector<EffectForce>& forces, int stepsPerSecond);
    // S_m, P_m and Q_m of `steps` (m, 0 or more) whole steps.
    double SumS(double steps) const;
    double CoefficientP(double steps) const;
    double CoefficientQ(double steps) const;
};

// The largest number of keys a curve of a computed layer may have (the
// vertex program keeps them in uniform arrays of this length).
const int COMPUTED_MAX_KEYS = 8;

// The computed mode of one layer: instead of a particle pool it keeps only
// each particle's birth record, in a ring of `capacity` slots (the n-th
// particle born since Reset in slot n % capacity), and computes any particle
// at any time from its record. Each step costs only the births it has; no
// work is done for the living. Made and run by EffectLayer; never allocates
// after it is made.
//
// Births follow the layer's emission exactly as the stepped simulation does
// (the same counts per step, the same start values drawn from the layer's
// random sequence in the same order), so with a pool that never fills the
// two paths have the same particles. A spawn is dropped when the slot it
// would take still holds a live particle (the oldest record); with a
// constant life that is exactly when the stepped pool is full. With lives
// that differ, a younger particle may die before the oldest, and the stepped
// pool would take a spawn into that place where the ring drops it.
class ComputedLayer {
public:
    ComputedLayer() = default;
    // Ready for `settings` as the layer made them safe (call only when
    // Refusal(settings) is null).
    explicit ComputedLayer(const LayerSettings& settings, int stepsPerSecond);

    // Why `settings` cannot run in computed mode, naming the module (for
    // example "the turbulence force has no closed form in time"), or null
    // when it can.
    // `startedByEvents`: the layer is the child of a sub-emitter link.
    static const char* Refusal(const LayerSettings& settings, bool startedByEvents = false);
    // True when `settings` ask for computed mode and can have it.
    static bool Wanted(const LayerSettings& settings, bool startedByEvents = false)
    {
        return settings.computed && Refusal(settings, startedByEvents) == nullptr;
    }

    bool Active() const { return active; }
    void Reset();
    // The births of step `step` (see EffectLayer::Step), drawn through
    // `layer`'s emission and start values.
    void Step(EffectLayer& layer, std::int64_t step, int stepsPerSecond, const Vector3& origin);

    // The particle of `record` after `stepsDone` steps and `blendFactor` of
    // the next; false when it is not alive then.
    bool Evaluate(const BirthRecord& record, double stepsDone, float blendFactor, ComputedParticle& out) const;
    // Every live particle after the last step, `blendFactor` into the next,
    // in slot order, into `out` (room for Capacity()); returns the count.
    int EvaluateAll(float blendFactor, ComputedParticle* out) const;
    // Live particles after the last step (goes through every slot).
    int LiveCount() const;
    // True while a particle born so far is still alive after the last step.
    bool AnyAlive() const { return lastDeathStep > static_cast<double>(stepsDone); }
    // A box certain to hold every live particle now and until the records
    // written so far have all died (the start points, velocities and sizes
    // seen since Reset pushed through the motion over the longest life).
    const EffectBox& Bounds() const { return bounds; }

    int Capacity() const { return static_cast<int>(records.size()); }
    const BirthRecord* Records() const { return records.data(); }
    const ComputedMotion& Motion() const { return motion; }
    std::int64_t StepsDone() const { return stepsDone; }
    // Records written since the layer was made (slot of record n: n %
    // Capacity()), and the number of Resets: together they tell a drawing
    // step which slots changed since it last looked.
    std::uint64_t Written() const { return written; }
    std::uint64_t ResetCount() const { return resets; }

private:
    // Steps from birth to removal of a particle of `life` seconds: the
    // stepped simulation adds the step to the age in floats and removes a
    // particle once its age reaches its life.
    double StepsToDeath(float life) const;
    void UpdateBounds();

    bool active = false;
    LayerSettings settings;
    ComputedMotion motion;
    std::vector<BirthRecord> records;
    // ages[k]: the float age after k + 1 steps, as the stepped simulation
    // sums it, for lives up to its last entry.
    std::vector<float> ages;
    std::uint64_t next = 0;
    std::uint64_t written = 0;
    std::uint64_t resets = 0;
    std::int64_t stepsDone = 0;
    double lastDeathStep = 0.0;
    // What the records since Reset hold at the extremes.
    bool anyRecord = false;
    float lowStart[3] = {}, highStart[3] = {}, lowVelocity[3] = {}, highVelocity[3] = {};
    float largestSize = 0.0f;
    double longestSteps = 0.0;
    // The largest |value| the size curve reaches (1 without one).
    float sizeCurveLargest = 1.0f;
    EffectBox bounds;
};
