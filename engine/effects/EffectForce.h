#pragma once

#include "../scene/Vector3.h"

class EffectNoise;
class ParticlePool;

enum EffectForceKind {
    // velocity += vector * step (an acceleration, units/s^2).
    FORCE_GRAVITY,
    // velocity *= exp(-strength * step): linear drag, `strength` per second.
    FORCE_DRAG,
    // velocity += vector * step: a constant force on a particle of mass 1,
    // such as wind.
    FORCE_CONSTANT,
    // velocity += strength * noise(position * frequency) * step, the noise
    // being a smooth field fixed by the effect's seed.
    FORCE_TURBULENCE,
    // Turns position and velocity about the axis through `point` along
    // `vector` by `strength` degrees per second (right-handed): particles
    // circle the axis at the distance they have.
    FORCE_VORTEX,
    // Pulls towards `point` with an acceleration of strength * (1 - d /
    // radius) at distance d < radius, none beyond; a negative strength
    // pushes away. No pull on a particle exactly at the point.
    FORCE_ATTRACTOR,
    // Shortens any velocity longer than `strength` to that length.
    FORCE_SPEED_LIMIT,
};

// One force of a layer: its kind and the parameters that kind reads (see
// EffectForceKind). Forces are applied in the order of the layer's list,
// each to every particle, before the particles move.
struct EffectForce {
    EffectForceKind kind = FORCE_GRAVITY;
    Vector3 vector;
    Vector3 point;
    float strength = 0.0f;
    float radius = 1.0f;
    float frequency = 1.0f;

    static EffectForce Gravity(const Vector3& acceleration);
    static EffectForce Drag(float perSecond);
    static EffectForce Constant(const Vector3& acceleration);
    static EffectForce Turbulence(float strength, float frequency);
    static EffectForce Vortex(const Vector3& point, const Vector3& axis, float degreesPerSecond);
    static EffectForce Attractor(const Vector3& point, float strength, float radius);
    static EffectForce SpeedLimit(float maximumSpeed);
};

// The position and velocity arrays of `count` particles (six arrays that do
// not overlap), as a force reads and changes them.
struct ForceTargets {
    float* px;
    float* py;
    float* pz;
    float* vx;
    float* vy;
    float* vz;
    int count;
};

// Applies `force` to the live particles of `pool` for one step of `step`
// seconds; `noise` is the field a turbulence force reads.
void ApplyForce(const EffectForce& force, const EffectNoise& noise, float step, ParticlePool& pool);
// True for the forces that move particles themselves, not only their
// velocities (the vortex turns them about its axis).
bool ForceMovesPositions(const EffectForce& force);
// The same for the particles of `targets` only: each particle's result does
// not depend on the others, so a pool may be done in runs of particles.
void ApplyForce(const EffectForce& force, const EffectNoise& noise, float step, const ForceTargets& targets);
