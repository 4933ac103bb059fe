#pragma once

#include "../scene/Vector3.h"
#include "EffectColor.h"

#include <cstddef>
#include <vector>

// What happened to a particle in a step.
// Any int may be stored in one (settings are checked when an effect is made).
enum EffectEventKind : int {
    EVENT_BIRTH,
    EVENT_DEATH,
    EVENT_COLLISION,
};

// The kinds a layer records, as a mask of (1 << kind).
const unsigned EVENT_MASK_BIRTH = 1u << EVENT_BIRTH;
const unsigned EVENT_MASK_DEATH = 1u << EVENT_DEATH;
const unsigned EVENT_MASK_COLLISION = 1u << EVENT_COLLISION;

// One event: where the particle was, how it moved and its colour at that
// moment; for a collision also the normal of the surface it hit (zero for
// the other kinds).
struct EffectEvent {
    EffectEventKind kind = EVENT_BIRTH;
    Vector3 position;
    Vector3 velocity;
    Vector3 normal;
    EffectColor color;
};

// The events of one step, at most a fixed number: the list takes all its
// memory when it is made, and events past its capacity are counted as
// dropped instead of kept.
class EffectEventList {
public:
    explicit EffectEventList(int capacity = 0) : events(static_cast<std::size_t>(capacity > 0 ? capacity : 0)) {}

    int Capacity() const { return static_cast<int>(events.size()); }
    int Count() const { return count; }
    // Events that found the list full since the last Clear.
    int Dropped() const { return dropped; }
    const EffectEvent& operator[](int index) const { return events[static_cast<std::size_t>(index)]; }

    void Clear()
    {
        count = 0;
        dropped = 0;
    }
    // False (and counted as dropped) when the list is full.
    bool Add(const EffectEvent& event)
    {
        if (count >= Capacity()) {
            ++dropped;
            return false;
        }
        events[static_cast<std::size_t>(count++)] = event;
        return true;
    }

private:
    std::vector<EffectEvent> events;
    int count = 0;
    int dropped = 0;
};
