/*
 * Builds force descriptions and applies them to particles held as separate position and velocity
 * arrays. Each factory sets only the fields its kind reads. ApplyForce takes either a whole
 * ParticlePool or a run of particles given as ForceTargets, and switches on the kind to one loop
 * per kind. Each particle is updated on its own, so running the forces over runs gives the same
 * result as over the whole pool. ForceMovesPositions lets a caller save the previous positions
 * before a force overwrites them.
 */
#include "EffectForce.h"

#include "EffectKernel.h"

#include "EffectNoise.h"
#include "ParticlePool.h"

#include <cmath>

// Fields the kind does not read keep their defaults: vectors zero, strength 0, radius 1, frequency
// 1.
EffectForce EffectForce::Gravity(const Vector3& acceleration)
{
    EffectForce f;
    f.kind = FORCE_GRAVITY;
    f.vector = acceleration;
    return f;
}

EffectForce EffectForce::Drag(float perSecond)
{
    EffectForce f;
    f.kind = FORCE_DRAG;
    f.strength = perSecond;
    return f;
}

EffectForce EffectForce::Constant(const Vector3& acceleration)
{
    EffectForce f;
    f.kind = FORCE_CONSTANT;
    f.vector = acceleration;
    return f;
}

EffectForce EffectForce::Turbulence(float strength, float frequency)
{
    EffectForce f;
    f.kind = FORCE_TURBULENCE;
    f.strength = strength;
    f.frequency = frequency;
    return f;
}

// The axis goes in `vector` and the rate in `strength`. The axis is normalised only when the force
// is applied, so any nonzero length works.
EffectForce EffectForce::Vortex(const Vector3& point, const Vector3& axis, float degreesPerSecond)
{
    EffectForce f;
    f.kind = FORCE_VORTEX;
    f.point = point;
    f.vector = axis;
    f.strength = degreesPerSecond;
    return f;
}

EffectForce EffectForce::Attractor(const Vector3& point, float strength, float radius)
{
    EffectForce f;
    f.kind = FORCE_ATTRACTOR;
    f.point = point;
    f.strength = strength;
    f.radius = radius;
    return f;
}

// The maximum speed goes in `strength`.
EffectForce EffectForce::SpeedLimit(float maximumSpeed)
{
    EffectForce f;
    f.kind = FORCE_SPEED_LIMIT;
    f.strength = maximumSpeed;
    return f;
}

namespace {

constexpr float PI = 3.14159265358979f;

using Arrays = ForceTargets;

// One array at a time: the loops touch a single array each, so they are
// vectorised with no overlap to check.
EFFECT_KERNEL
void AddToEach(float* __restrict x, float add, int count)
{
    for (int i = 0; i < count; ++i)
        x[i] += add;
}

EFFECT_KERNEL
void ScaleEach(float* __restrict x, float factor, int count)
{
    for (int i = 0; i < count; ++i)
        x[i] *= factor;
}

// A component of no change is left out (adding 0 would change only a
// velocity of -0 into +0).
void Accelerate(const Arrays& p, const Vector3& a, float step)
{
    if (a.x * step != 0.0f)
        AddToEach(p.vx, a.x * step, p.count);
    if (a.y * step != 0.0f)
        AddToEach(p.vy, a.y * step, p.count);
    if (a.z * step != 0.0f)
        AddToEach(p.vz, a.z * step, p.count);
}

void Drag(const Arrays& p, float perSecond, float step)
{
    // A negative drag would feed speed in without bound.
    const float factor = std::exp(-(perSecond > 0.0f ? perSecond : 0.0f) * step);
    ScaleEach(p.vx, factor, p.count);
    ScaleEach(p.vy, factor, p.count);
    ScaleEach(p.vz, factor, p.count);
}

void Turbulence(const Arrays& p, const EffectNoise& noise, float strength, float frequency, float step)
{
    // The strength and the step are multiplied once per call. Each particle samples the field at
    // its position times the frequency, so a frequency of 2 reads the field at twice the
    // coordinates.
    const float scale = strength * step;
    for (int i = 0; i < p.count; ++i) {
        Vector3 n = noise.SampleVector(p.px[i] * frequency, p.py[i] * frequency, p.pz[i] * frequency);
        p.vx[i] += n.x * scale;
        p.vy[i] += n.y * scale;
        p.vz[i] += n.z * scale;
    }
}

// Rodrigues' rotation of the offset from the axis and of the velocity; the
// part along the axis stays, the part across it turns.
void Vortex(const Arrays& p, const Vector3& point, const Vector3& axis, float degreesPerSecond, float step)
{
    const Vector3 k = Normalize(axis);
    // This catches an axis that Normalize turns into the zero vector; without it, the rotation
    // matrix would be garbage.
    if (k.x == 0.0f && k.y == 0.0f && k.z == 0.0f)
        return;
    // Example: 90 degrees per second with a step of 1/60 turns the particles by 1.5 degrees, about
    // 0.02618 radians, each step.
    const float angle = degreesPerSecond * step * (PI / 180.0f);
    const float c = std::cos(angle), s = std::sin(angle), c1 = 1.0f - c;
    // The rotation matrix, row by row.
    const float m00 = c + k.x * k.x * c1, m01 = k.x * k.y * c1 - k.z * s, m02 = k.x * k.z * c1 + k.y * s;
    const float m10 = k.y * k.x * c1 + k.z * s, m11 = c + k.y * k.y * c1, m12 = k.y * k.z * c1 - k.x * s;
    const float m20 = k.z * k.x * c1 - k.y * s, m21 = k.z * k.y * c1 + k.x * s, m22 = c + k.z * k.z * c1;
    for (int i = 0; i < p.count; ++i) {
        // Positions are turned about the force's point and velocities about the origin. A rotation
        // keeps lengths, so each particle's speed and its distance from the axis are unchanged.
        const float rx = p.px[i] - point.x, ry = p.py[i] - point.y, rz = p.pz[i] - point.z;
        p.px[i] = point.x + m00 * rx + m01 * ry + m02 * rz;
        p.py[i] = point.y + m10 * rx + m11 * ry + m12 * rz;
        p.pz[i] = point.z + m20 * rx + m21 * ry + m22 * rz;
        const float vx = p.vx[i], vy = p.vy[i], vz = p.vz[i];
        p.vx[i] = m00 * vx + m01 * vy + m02 * vz;
        p.vy[i] = m10 * vx + m11 * vy + m12 * vz;
        p.vz[i] = m20 * vx + m21 * vy + m22 * vz;
    }
}

void Attractor(const Arrays& p, const Vector3& point, float strength, float radius, float step)
{
    // The negated test also rejects a NaN radius, so a zero, negative or NaN radius gives no pull.
    if (!(radius > 0.0f))
        return;
    const float inverseRadius = 1.0f / radius;
    for (int i = 0; i < p.count; ++i) {
        const float dx = point.x - p.px[i], dy = point.y - p.py[i], dz = point.z - p.pz[i];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Example: with radius 2 and distance 1, falloff is 0.5. Dividing by the distance turns
        // (dx, dy, dz) into a unit direction, so the velocity gains strength × 0.5 × step.
        const float falloff = 1.0f - distance * inverseRadius;
        // Acceleration along the unit direction; nothing at the point itself
        // or beyond the radius.
        const float scale = distance > 0.0f && falloff > 0.0f ? strength * falloff * step / distance : 0.0f;
        p.vx[i] += dx * scale;
        p.vy[i] += dy * scale;
        p.vz[i] += dz * scale;
    }
}

void SpeedLimit(const Arrays& p, float maximum)
{
    // A zero, negative or NaN maximum becomes 0, which stops every moving particle.
    if (!(maximum > 0.0f))
        maximum = 0.0f;
    for (int i = 0; i < p.count; ++i) {
        const float speed = std::sqrt(p.vx[i] * p.vx[i] + p.vy[i] * p.vy[i] + p.vz[i] * p.vz[i]);
        // Example: velocity (3, 4, 0) with a maximum of 2 gives speed 5 and scale 0.4, so the
        // velocity becomes (1.2, 1.6, 0). Speeds at or below the maximum are scaled by 1.
        const float scale = speed > maximum ? maximum / speed : 1.0f;
        p.vx[i] *= scale;
        p.vy[i] *= scale;
        p.vz[i] *= scale;
    }
}

}

void ApplyForce(const EffectForce& force, const EffectNoise& noise, float step, ParticlePool& pool)
{
    // Gathers the six arrays and the live count from the pool, then runs the ForceTargets overload
    // over all particles at once.
    ApplyForce(force, noise, step,
               ForceTargets{pool.Data(ATTRIBUTE_POSITION_X), pool.Data(ATTRIBUTE_POSITION_Y),
                            pool.Data(ATTRIBUTE_POSITION_Z), pool.Data(ATTRIBUTE_VELOCITY_X),
                            pool.Data(ATTRIBUTE_VELOCITY_Y), pool.Data(ATTRIBUTE_VELOCITY_Z), pool.Count()});
}

bool ForceMovesPositions(const EffectForce& force)
{
    // Only the vortex writes px, py and pz. When this is true, the layer copies the previous
    // positions before the forces run.
    return force.kind == FORCE_VORTEX;
}

void ApplyForce(const EffectForce& force, const EffectNoise& noise, float step, const ForceTargets& p)
{
    switch (force.kind) {
    // Gravity and constant acceleration share one path; they differ only in meaning.
    case FORCE_GRAVITY:
    case FORCE_CONSTANT:
        Accelerate(p, force.vector, step);
        break;
    case FORCE_DRAG:
        Drag(p, force.strength, step);
        break;
    case FORCE_TURBULENCE:
        Turbulence(p, noise, force.strength, force.frequency, step);
        break;
    case FORCE_VORTEX:
        Vortex(p, force.point, force.vector, force.strength, step);
        break;
    case FORCE_ATTRACTOR:
        Attractor(p, force.point, force.strength, force.radius, step);
        break;
    // The limit ignores the step: it clamps the velocity as it stands after the forces before it.
    case FORCE_SPEED_LIMIT:
        SpeedLimit(p, force.strength);
        break;
    }
}
