#pragma once

#include <cstddef>
#include <vector>

// The per-particle values a pool keeps, one array of floats each.
enum ParticleAttribute {
    ATTRIBUTE_POSITION_X,
    ATTRIBUTE_POSITION_Y,
    ATTRIBUTE_POSITION_Z,
    // The position before the last step, for drawing between two steps.
    ATTRIBUTE_PREVIOUS_X,
    ATTRIBUTE_PREVIOUS_Y,
    ATTRIBUTE_PREVIOUS_Z,
    // Units per second, as the forces left it; the speed-over-life curve
    // scales the motion, not this value.
    ATTRIBUTE_VELOCITY_X,
    ATTRIBUTE_VELOCITY_Y,
    ATTRIBUTE_VELOCITY_Z,
    // Seconds since birth, and the seconds it lives.
    ATTRIBUTE_AGE,
    ATTRIBUTE_LIFE,
    // 1 / life (0 for a life of 0).
    ATTRIBUTE_INVERSE_LIFE,
    // Engine units, before and after the size-over-life curve.
    ATTRIBUTE_START_SIZE,
    ATTRIBUTE_SIZE,
    // Degrees, and degrees per second before and after the rotation-speed
    // curve.
    ATTRIBUTE_ROTATION,
    ATTRIBUTE_START_ROTATION_SPEED,
    ATTRIBUTE_ROTATION_SPEED,
    // The start colour, and the colour after the colour-over-life gradient.
    ATTRIBUTE_START_RED,
    ATTRIBUTE_START_GREEN,
    ATTRIBUTE_START_BLUE,
    ATTRIBUTE_START_ALPHA,
    ATTRIBUTE_RED,
    ATTRIBUTE_GREEN,
    ATTRIBUTE_BLUE,
    ATTRIBUTE_ALPHA,
    // The flipbook frame to draw (a whole number, 0 .. rows x columns - 1),
    // and the frame drawn at random at birth (a start frame or a fixed frame).
    ATTRIBUTE_FRAME,
    ATTRIBUTE_RANDOM_FRAME,
    // 1 once the particle has stuck to a collider (COLLISION_STICK), else 0.
    ATTRIBUTE_STUCK,
    ATTRIBUTE_COUNT
};

// A fixed number of particles stored as one array per attribute, the live
// ones packed at the front (indices 0 .. Count() - 1). All memory is taken
// when the pool is made: adding and removing particles never allocates.
//
// An attribute that holds the same value for every particle of a layer (a
// constant start size without a size curve, no rotation, ...) can be made
// uniform: its whole array is set once and removals no longer move it, so
// that a death costs only the attributes that differ.
class ParticlePool {
public:
    explicit ParticlePool(int capacity = 0);

    int Capacity() const { return capacity; }
    int Count() const { return count; }

    // Makes room for one more particle at index Count() (its values are what
    // the slot held before; the caller sets them all) and returns that index,
    // or -1 when the pool is full.
    int Add();
    // Removes the particle at `index` by moving the last live one into its
    // place (so the order of the others changes). `index` must be below
    // Count().
    void Remove(int index);
    // Moves particle from[k] into the place of to[k] for k < `moves`, every
    // attribute but the uniform ones, then keeps the first `newCount`
    // particles. The places must be distinct and newCount at most Count();
    // this is how a batch of deaths is removed, attribute by attribute.
    void Move(const int* to, const int* from, int moves, int newCount);
    // Removes every particle.
    void Clear() { count = 0; }

    // Sets every slot of `attribute`, live or not, to `value` and stops
    // moving it in removals. The caller keeps it at that value.
    void SetUniform(ParticleAttribute attribute, float value);
    bool IsUniform(ParticleAttribute attribute) const { return (uniform >> attribute) & 1u; }
    // Moves `attribute` in removals again; its slots keep the uniform value
    // until they are written.
    void SetVarying(ParticleAttribute attribute) { uniform &= ~(1u << attribute); }

    // The array of one attribute: Capacity() floats, the first Count() live.
    float* Data(ParticleAttribute attribute) { return values.data() + attribute * static_cast<std::size_t>(capacity); }
    const float* Data(ParticleAttribute attribute) const
    {
        return values.data() + attribute * static_cast<std::size_t>(capacity);
    }

private:
    int capacity = 0;
    int count = 0;
    // Bit a set: attribute a is uniform.
    unsigned uniform = 0;
    std::vector<float> values;
};
