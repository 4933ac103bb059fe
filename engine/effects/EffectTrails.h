#pragma once

#include "../scene/Vector3.h"
#include "EffectBox.h"
#include "LayerSettings.h"
#include "ParticlePool.h"

#include <cstdint>
#include <vector>

// What a layer keeps beside its pool for trails and ribbons, with all its
// memory taken when it is made.
//
// Trails (DRAW_TRAILS): each live particle owns a slot of `trailPoints`
// recorded positions, a ring that overwrites its oldest point. Slots never
// move: a particle holds its slot's number in a small array beside the pool,
// moved with it when the pool moves the last particle into a dead one's
// place, and a dead particle's slot goes back onto a fixed free list. A death
// costs two integers moved instead of a whole trail, and a step one look-up
// per particle.
//
// Ribbons (DRAW_RIBBON): each live particle holds a sort key, beside the pool
// in the same way: its birth number (RIBBON_BY_BIRTH) or where it was born
// along the shape's line (RIBBON_ALONG_LINE, its birth number breaking ties).
//
// Layers drawn any other way keep nothing here.
class EffectTrails {
public:
    static constexpr int MAX_POINTS = 256;

    // Takes odd trail settings in their safe sense (see LayerSettings).
    static void MakeSafe(LayerSettings& settings);

    // Keeps nothing.
    EffectTrails() = default;
    // For `settings` as MakeSafe left them.
    explicit EffectTrails(const LayerSettings& settings);

    bool KeepsTrails() const { return points > 0; }
    bool KeepsOrder() const { return !keys.empty(); }

    // No particles: every slot free, birth numbers from 0.
    void Clear();
    // Particle `index` was just born at `position`: its trail is that one
    // point.
    void Born(int index, const Vector3& position);
    // The particles `dead[0 .. deadCount)` die and the pool moves particle
    // from[k] into the place of dead[k] for k below `moves`. Call before the
    // pool's Move.
    void Remove(const int* dead, int deadCount, const int* from, int moves);
    // Records, after a step of `h` seconds, a point for each live particle
    // of `pool` whose time or distance has come.
    void Record(const ParticlePool& pool, float h);
    // After Record: a box around every point the live particles' trails have
    // recorded (a little more: the points a trail has dropped are still in
    // it; the strips' widths are not); empty without trails.
    const EffectBox& Box() const { return box; }

    // The points recorded for particle `index`, at most `trailPoints`.
    int PointCount(int index) const { return KeepsTrails() ? state[Slot(index)].count : 0; }
    // Its point `k`, from 0 (the oldest) to PointCount() - 1 (the newest).
    const Vector3& Point(int index, int k) const
    {
        const SlotState& s = state[Slot(index)];
        int at = s.newest - s.count + 1 + k;
        at += at < 0 ? points : 0;
        return ring[static_cast<std::size_t>(Slot(index)) * points + at];
    }
    // Particle `index`'s ring as it is stored, for reading many points fast:
    // point k from the newest back is ring[(newest - k + size) % size], for k
    // below count.
    struct Ring {
        const Vector3* ring;
        int newest;
        int count;
        int size;
    };
    Ring RingOf(int index) const
    {
        const SlotState& s = state[Slot(index)];
        return Ring{ring.data() + static_cast<std::size_t>(Slot(index)) * points, s.newest, s.count, points};
    }

    // Where a ribbon puts particle `index`: the lower key first.
    struct RibbonKey {
        // RIBBON_ALONG_LINE: where it was born along the line (0 otherwise).
        double along = 0.0;
        // Then the order of birth.
        std::uint64_t birth = 0;

        bool operator<(const RibbonKey& other) const
        {
            return along < other.along || (along == other.along && birth < other.birth);
        }
    };
    const RibbonKey& OrderKey(int index) const { return keys[static_cast<std::size_t>(index)]; }

private:
    struct SlotState {
        // The ring index of the newest point, and how many are held.
        int newest = 0;
        int count = 0;
        // TRAIL_BY_TIME: steps since birth, and the number of the interval
        // whose point is due next (whole numbers, exact in a double).
        double steps = 0.0;
        double next = 1.0;
        // Every point recorded since birth lies in low .. high.
        Vector3 low;
        Vector3 high;
    };

    int Slot(int index) const { return slots[static_cast<std::size_t>(index)]; }
    void Push(int slot, const Vector3& position);

    int points = 0;
    TrailSpacing spacing = TRAIL_BY_TIME;
    float interval = 0.0f;
    RibbonOrder order = RIBBON_BY_BIRTH;
    Vector3 lineDirection;
    // Per particle, beside the pool: its slot, or its sort key.
    std::vector<int> slots;
    std::vector<RibbonKey> keys;
    // Per slot.
    std::vector<SlotState> state;
    std::vector<Vector3> ring;
    // Free slots, a stack of `freeCount`.
    std::vector<int> freeSlots;
    int freeCount = 0;
    std::uint64_t births = 0;
    EffectBox box;
};
