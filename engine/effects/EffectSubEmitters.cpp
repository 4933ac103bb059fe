/*
 * Links layers as parents and children through particle events. Prepare cleans each parent's links
 * and widens its event recording before the layers are built. The constructor gathers the links
 * sorted by child, with a range of link indices per child. Each step, Feed turns the matching
 * events of a child's parents into spawns under the per-event and per-step caps, counting the
 * drops by reason. IsFinished checks the layers, then any events still waiting for a child.
 */
#include "EffectSubEmitters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A whole number from `low` to `high` (low <= high), one draw.
std::int64_t DrawCount(const EffectSubEmitter& link, EffectRandom& random)
{
    // Working in 64 bits keeps high - low + 1 from overflowing when maxCount is the largest int.
    // For example, min 2, max 4 and u = 0.7 give 2 + floor(0.7 * 3) = 4; the min keeps n at high
    // should the product reach the span.
    const std::int64_t low = link.minCount, high = link.maxCount;
    const double u = random.Next01();
    const std::int64_t n = low + static_cast<std::int64_t>(u * static_cast<double>(high - low + 1));
    return std::min(n, high);
}

// True when the layer's rate and bursts never spawn anything.
bool SpawnsNothingByItself(const LayerSettings& settings)
{
    // A positive rate, or any burst with both a positive count and positive cycles, can spawn.
    if (settings.rate > 0.0f)
        return false;
    for (const EffectBurst& burst : settings.bursts)
        if (burst.count > 0 && burst.cycles > 0)
            return false;
    return true;
}

void AddCounts(EffectChildCounts& to, const EffectChildCounts& add)
{
    to.spawned += add.spawned;
    to.droppedPerEvent += add.droppedPerEvent;
    to.droppedPerStep += add.droppedPerStep;
    to.droppedPoolFull += add.droppedPoolFull;
}

}

void EffectSubEmitters::Prepare(std::vector<LayerSettings>& layers)
{
    const int count = static_cast<int>(layers.size());
    for (int p = 0; p < count; ++p) {
        LayerSettings& parent = layers[static_cast<std::size_t>(p)];
        std::vector<EffectSubEmitter> kept;
        unsigned needed = 0;
        // Each link is taken by value, so the fixes below land in the copies kept, which replace
        // the list after the loop.
        for (EffectSubEmitter link : parent.subEmitters) {
            const int kind = static_cast<int>(link.event);
            if (link.childLayer < 0 || link.childLayer >= count || link.childLayer == p || kind < EVENT_BIRTH ||
                kind > EVENT_COLLISION)
                continue;
            // Negative ends become 0 and the ends are put in order: min 5, max -3 becomes min 0,
            // max 5.
            const int a = std::max(link.minCount, 0), b = std::max(link.maxCount, 0);
            link.minCount = std::min(a, b);
            link.maxCount = std::max(a, b);
            link.inheritVelocity = std::isfinite(link.inheritVelocity) ? link.inheritVelocity : 0.0f;
            if (link.color != SUB_COLOR_MULTIPLY && link.color != SUB_COLOR_REPLACE)
                link.color = SUB_COLOR_OWN;
            link.maxPerEvent = std::max(link.maxPerEvent, 0);
            link.maxPerStep = std::max(link.maxPerStep, 0);
            // Each kept link sets the bit of its event kind, and this mask is or'ed into
            // eventKinds below.
            needed |= 1u << kind;
            kept.push_back(link);
        }
        parent.subEmitters = kept;
        if (needed == 0)
            continue;
        // A particle is born once and dies once, so a step has at most as
        // many events of one kind as the pool holds particles.
        const unsigned kinds = parent.eventKinds | needed;
        int kindCount = 0;
        for (int kind = EVENT_BIRTH; kind <= EVENT_COLLISION; ++kind)
            kindCount += (kinds >> kind) & 1u;
        // For example, capacity 500 with deaths already recorded and a link needing collisions
        // gives two kinds, so wanted is 1000. A larger eventCapacity the user set is kept, and the
        // result is clamped to the int range.
        const std::int64_t wanted = static_cast<std::int64_t>(kindCount) * std::max(parent.capacity, 0);
        // A capacity set while no kinds were asked for is ignored.
        const int own = parent.eventKinds != 0 ? parent.eventCapacity : 0;
        parent.eventKinds = kinds;
        parent.eventCapacity = static_cast<int>(
            std::min<std::int64_t>(std::max<std::int64_t>(wanted, own), std::numeric_limits<int>::max()));
    }
}

EffectSubEmitters::EffectSubEmitters(const std::vector<LayerSettings>& layers)
    : firstLink(layers.size() + 1, 0), statistics(layers.size())
{
    const int count = static_cast<int>(layers.size());
    for (int p = 0; p < count; ++p)
        for (const EffectSubEmitter& link : layers[static_cast<std::size_t>(p)].subEmitters)
            links.push_back(Link{p, link.childLayer, link});
    // Stable sorting keeps each child's links in the order gathered (by parent, then by place in
    // its list), which fixes the order of spawns and of random draws.
    std::stable_sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.child < b.child; });
    // For example, three layers with links to children 1, 1 and 2 give firstLink {0, 0, 2, 3}, and
    // layer 0 gets the empty range 0 to 0.
    for (int c = 0, k = 0; c <= count; ++c) {
        while (k < static_cast<int>(links.size()) && links[static_cast<std::size_t>(k)].child < c)
            ++k;
        firstLink[static_cast<std::size_t>(c)] = k;
    }
}

void EffectSubEmitters::Reset()
{
    std::fill(statistics.begin(), statistics.end(), EffectChildStatistics());
}

void EffectSubEmitters::Feed(int child, std::vector<EffectLayer>& layers)
{
    EffectChildStatistics& statistic = statistics[static_cast<std::size_t>(child)];
    EffectChildCounts& counts = statistic.lastStep;
    // lastStep is cleared before the stopped check, so a stopped child shows zeros for this step.
    counts = EffectChildCounts();
    EffectLayer& layer = layers[static_cast<std::size_t>(child)];
    if (layer.Stopped())
        return;
    for (int k = firstLink[static_cast<std::size_t>(child)]; k < firstLink[static_cast<std::size_t>(child) + 1]; ++k) {
        const Link& link = links[static_cast<std::size_t>(k)];
        const EffectSubEmitter& settings = link.settings;
        const EffectEventList& events = layers[static_cast<std::size_t>(link.parent)].Events();
        std::int64_t sent = 0;
        for (int e = 0; e < events.Count(); ++e) {
            const EffectEvent& event = events[e];
            if (event.kind != settings.event)
                continue;
            // Drawn for every event, past the step cap too, so that what the
            // cap drops is counted.
            const std::int64_t wanted = DrawCount(settings, layer.Random());
            const std::int64_t perEvent = std::min<std::int64_t>(wanted, settings.maxPerEvent);
            // Since sent never passes maxPerStep, allowed is never negative. For example, wanted
            // 10, maxPerEvent 6, maxPerStep 8 and 5 already sent give perEvent 6 and allowed 3, so
            // 4 are dropped per event and 3 per step; if the pool takes only 2, 1 counts as
            // pool-full.
            const std::int64_t allowed = std::min(perEvent, settings.maxPerStep - sent);
            const int started = allowed > 0 ? layer.SpawnChildren(static_cast<int>(allowed), event, settings) : 0;
            sent += allowed;
            counts.spawned += started;
            counts.droppedPerEvent += wanted - perEvent;
            counts.droppedPerStep += perEvent - allowed;
            counts.droppedPoolFull += allowed - started;
        }
    }
    AddCounts(statistic.total, counts);
}

bool EffectSubEmitters::IsFinished(const std::vector<EffectLayer>& layers, std::int64_t stepsDone,
                                   int stepsPerSecond) const
{
    const int count = static_cast<int>(layers.size());
    for (int i = 0; i < count; ++i) {
        const EffectLayer& layer = layers[static_cast<std::size_t>(i)];
        if (layer.IsFinished(stepsDone, stepsPerSecond))
            continue;
        // A layer is a child when its link range is not empty.
        const bool isChild = firstLink[static_cast<std::size_t>(i)] < firstLink[static_cast<std::size_t>(i) + 1];
        // An unfinished layer keeps the effect going if it has live particles, has no parent link,
        // or can spawn by itself. Only an empty child that spawns nothing on its own is let
        // through, since its spawning depends on the events checked below.
        if (layer.Pool().Count() > 0 || !isChild || !SpawnsNothingByItself(layer.Settings()))
            return false;
    }
    // Events a child earlier in the order has yet to read.
    for (const Link& link : links) {
        // A child later in the order than its parent has already read that parent's events this
        // step. A child earlier in the order reads them next step, so a matching event there means
        // more children may come, unless the child is stopped.
        if (link.child > link.parent || layers[static_cast<std::size_t>(link.child)].Stopped())
            continue;
        const EffectEventList& events = layers[static_cast<std::size_t>(link.parent)].Events();
        for (int e = 0; e < events.Count(); ++e)
            if (events[e].kind == link.settings.event)
                return false;
    }
    return true;
}
