/*
 * Keeps a layer's particles in one float vector cut into ATTRIBUTE_COUNT arrays of Capacity()
 * floats each, with the live particles packed at the front. Deaths fill their holes from the tail,
 * and attributes marked uniform are skipped, since every slot already holds the same value.
 */
#include "ParticlePool.h"

// The vector is sized from the clamped member rather than the parameter, so a negative capacity
// gives an empty pool.
ParticlePool::ParticlePool(int capacity)
    : capacity(capacity > 0 ? capacity : 0), values(static_cast<std::size_t>(this->capacity) * ATTRIBUTE_COUNT, 0.0f)
{
}

int ParticlePool::Add()
{
    if (count >= capacity)
        return -1;
    return count++;
}

void ParticlePool::Remove(int index)
{
    if (index < 0 || index >= count)
        return;
    --count;
    // When the last live particle is removed there is nothing to move into its place.
    if (index == count)
        return;
    for (int a = 0; a < ATTRIBUTE_COUNT; ++a) {
        if (IsUniform(static_cast<ParticleAttribute>(a)))
            continue;
        float* data = Data(static_cast<ParticleAttribute>(a));
        data[index] = data[count];
    }
}

void ParticlePool::Move(const int* to, const int* from, int moves, int newCount)
{
    for (int a = 0; a < ATTRIBUTE_COUNT; ++a) {
        if (IsUniform(static_cast<ParticleAttribute>(a)))
            continue;
        float* data = Data(static_cast<ParticleAttribute>(a));
        for (int k = 0; k < moves; ++k)
            data[to[k]] = data[from[k]];
    }
    // A negative newCount, or one not below Count(), leaves the count as it was.
    if (newCount >= 0 && newCount < count)
        count = newCount;
}

void ParticlePool::SetUniform(ParticleAttribute attribute, float value)
{
    float* data = Data(attribute);
    for (int i = 0; i < capacity; ++i)
        data[i] = value;
    uniform |= 1u << attribute;
}
