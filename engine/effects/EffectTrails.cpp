/*
 * Keeps per-particle history for a layer drawn as trails or ribbons. For trails, each particle
 * holds a slot with a fixed ring of past positions and a box; the slot comes from a free list at
 * Born and goes back at Remove. Record runs once a step, adding points by time or by distance and
 * joining the slots' boxes into the layer's box. For ribbons, Born gives each particle a sort key.
 * Remove carries keys and slots along as the pool moves particles into freed indices.
 */
#include "EffectTrails.h"

#include <algorithm>
#include <cmath>
#include <limits>

void EffectTrails::MakeSafe(LayerSettings& settings)
{
    // At least two points make a segment. An interval that is not positive, or not finite, becomes
    // 0.
    settings.trailPoints = std::clamp(settings.trailPoints, 2, MAX_POINTS);
    settings.trailInterval = settings.trailInterval > 0.0f && std::isfinite(settings.trailInterval)
                                 ? settings.trailInterval
                                 : 0.0f;
}

EffectTrails::EffectTrails(const LayerSettings& settings)
    : spacing(settings.trailSpacing), interval(settings.trailInterval), order(settings.ribbonOrder)
{
    // A negative capacity counts as 0.
    const std::size_t capacity = static_cast<std::size_t>(std::max(settings.capacity, 0));
    if (settings.drawMode == DRAW_TRAILS) {
        points = settings.trailPoints;
        slots.assign(capacity, 0);
        state.assign(capacity, SlotState());
        // The ring is laid out slot by slot: slot s holds its points from s * points to s * points
        // + points - 1.
        ring.assign(capacity * static_cast<std::size_t>(points), Vector3());
        freeSlots.assign(capacity, 0);
    } else if (settings.drawMode == DRAW_RIBBON) {
        keys.assign(capacity, RibbonKey());
        const Vector3& line = settings.shape.lineEnd;
        float length = Length(line);
        if (length > 0.0f && std::isfinite(length))
            lineDirection = line * (1.0f / length);
    }
    Clear();
}

void EffectTrails::Clear()
{
    // Slot 0 is handed out first.
    freeCount = static_cast<int>(freeSlots.size());
    // For example, 3 slots give freeSlots {2, 1, 0}, and popping from the end hands out 0, then 1,
    // then 2.
    for (int k = 0; k < freeCount; ++k)
        freeSlots[static_cast<std::size_t>(k)] = freeCount - 1 - k;
    births = 0;
    box = EffectBox();
}

void EffectTrails::Push(int slot, const Vector3& position)
{
    SlotState& s = state[static_cast<std::size_t>(slot)];
    // newest wraps to 0 after points - 1 and count stops at points, so a full ring overwrites its
    // oldest point. The box only grows, so it still covers points already overwritten.
    s.newest = s.newest + 1 < points ? s.newest + 1 : 0;
    s.count = std::min(s.count + 1, points);
    ring[static_cast<std::size_t>(slot) * points + s.newest] = position;
    s.low = Vector3(std::min(s.low.x, position.x), std::min(s.low.y, position.y), std::min(s.low.z, position.z));
    s.high = Vector3(std::max(s.high.x, position.x), std::max(s.high.y, position.y), std::max(s.high.z, position.z));
}

void EffectTrails::Born(int index, const Vector3& position)
{
    const std::size_t i = static_cast<std::size_t>(index);
    if (KeepsOrder()) {
        // A ribbon key is the position along the line's direction, or 0 for other orders, plus a
        // birth counter that breaks ties in birth order.
        double along = order == RIBBON_ALONG_LINE ? Dot(position, lineDirection) : 0.0;
        keys[i] = RibbonKey{std::isfinite(along) ? along : 0.0, births++};
    }
    if (!KeepsTrails() || freeCount == 0)
        return;
    int slot = freeSlots[static_cast<std::size_t>(--freeCount)];
    slots[i] = slot;
    SlotState& s = state[static_cast<std::size_t>(slot)];
    s.count = 0;
    s.steps = 0.0;
    // The first timed point falls due at one interval of age; the birth position is pushed now.
    s.next = 1.0;
    s.low = position;
    s.high = position;
    Push(slot, position);
}

void EffectTrails::Remove(const int* dead, int deadCount, const int* from, int moves)
{
    if (KeepsTrails())
        for (int k = 0; k < deadCount; ++k)
            freeSlots[static_cast<std::size_t>(freeCount++)] = slots[static_cast<std::size_t>(dead[k])];
    for (int k = 0; k < moves; ++k) {
        // The first `moves` dead indices receive the particles at from[k].
        const std::size_t to = static_cast<std::size_t>(dead[k]), source = static_cast<std::size_t>(from[k]);
        if (KeepsOrder())
            keys[to] = keys[source];
        if (KeepsTrails())
            slots[to] = slots[source];
    }
}

void EffectTrails::Record(const ParticlePool& pool, float h)
{
    // The box is reset on every call, so it stays empty without trails or when no slot has a
    // finite box.
    box = EffectBox();
    if (!KeepsTrails())
        return;
    const float* px = pool.Data(ATTRIBUTE_POSITION_X);
    const float* py = pool.Data(ATTRIBUTE_POSITION_Y);
    const float* pz = pool.Data(ATTRIBUTE_POSITION_Z);
    const int count = pool.Count();
    if (spacing == TRAIL_BY_TIME) {
        // Counted in whole steps of age, so that the points keep the same
        // phase however long the particle lives: interval k is due at k x
        // `every` steps, met within a millionth of a step.
        // An interval of a whole number of steps but for the rounding of the
        // floats is taken as that number, so that no error adds up.
        double every = static_cast<double>(interval) / static_cast<double>(h);
        // For example, an interval of 0.05 s at h = 1/60 gives about 3.0000001, which is taken as
        // 3; the tolerance is 1e-5 of the rounded value.
        const double whole = std::round(every);
        if (std::fabs(every - whole) < 1e-5 * whole)
            every = whole;
        for (int i = 0; i < count; ++i) {
            const int slot = Slot(i);
            SlotState& s = state[static_cast<std::size_t>(slot)];
            s.steps += 1.0;
            // For example, with every = 2.5, points fall at steps 3, 5 and 8, as next becomes
            // floor(3 / 2.5) + 1 = 2, then 3, then 4. An every of 0 pushes a point at each step.
            if (s.steps + 1e-6 < s.next * every)
                continue;
            Push(slot, Vector3(px[i], py[i], pz[i]));
            s.next = every > 0.0 ? std::floor((s.steps + 1e-6) / every) + 1.0 : 0.0;
        }
    } else {
        const float squared = interval * interval;
        for (int i = 0; i < count; ++i) {
            const int slot = Slot(i);
            const SlotState& s = state[static_cast<std::size_t>(slot)];
            const Vector3 at(px[i], py[i], pz[i]);
            // Distance is measured from the newest point and compared squared, so no square root
            // is taken; an interval of 0 pushes a point at each step.
            const Vector3 d = at - ring[static_cast<std::size_t>(slot) * points + s.newest];
            if (d.x * d.x + d.y * d.y + d.z * d.z >= squared)
                Push(slot, at);
        }
    }
    // The slots' boxes, joined in particle order: the same bits however the
    // frames fell. Points that are not finite are left out, as the drawing
    // leaves them out.
    Vector3 low(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                std::numeric_limits<float>::infinity());
    // low starts at +infinity and high at -infinity, so any finite slot box replaces them, and
    // low.x <= high.x fails only when no slot counted.
    Vector3 high = low * -1.0f;
    for (int i = 0; i < count; ++i) {
        const SlotState& s = state[static_cast<std::size_t>(Slot(i))];
        if (!(std::isfinite(s.low.x) && std::isfinite(s.low.y) && std::isfinite(s.low.z) &&
              std::isfinite(s.high.x) && std::isfinite(s.high.y) && std::isfinite(s.high.z)))
            continue;
        low = Vector3(std::min(low.x, s.low.x), std::min(low.y, s.low.y), std::min(low.z, s.low.z));
        high = Vector3(std::max(high.x, s.high.x), std::max(high.y, s.high.y), std::max(high.z, s.high.z));
    }
    if (low.x <= high.x) {
        box.min = low;
        box.max = high;
        box.empty = false;
    }
}
