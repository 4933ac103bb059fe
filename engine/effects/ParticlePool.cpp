#include "ParticlePool.h"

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
    if (index == count)
        return;
    for (int a = 0; a < ATTRIBUTE_COUNT; ++a) {
        float* data = Data(static_cast<ParticleAttribute>(a));
        data[index] = data[count];
    }
}
