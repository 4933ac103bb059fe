#pragma once

#include "../scene/Vector3.h"

// An axis-aligned box in world units; `empty` when it holds nothing (then
// `min` and `max` mean nothing).
struct EffectBox {
    Vector3 min;
    Vector3 max;
    bool empty = true;

    // Grows the box to hold `other` too.
    void Add(const EffectBox& other)
    {
        if (other.empty)
            return;
        if (empty) {
            *this = other;
            return;
        }
        min = Vector3(other.min.x < min.x ? other.min.x : min.x, other.min.y < min.y ? other.min.y : min.y,
                      other.min.z < min.z ? other.min.z : min.z);
        max = Vector3(other.max.x > max.x ? other.max.x : max.x, other.max.y > max.y ? other.max.y : max.y,
                      other.max.z > max.z ? other.max.z : max.z);
    }
};
