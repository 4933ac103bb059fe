#pragma once

#include "EffectLayer.h"
#include "LayerSettings.h"

#include <cstdint>
#include <vector>

// The children a layer was asked for through its parents' events, and what
// became of them.
struct EffectChildCounts {
    // Started.
    std::int64_t spawned = 0;
    // Dropped by a link's maxPerEvent, by its maxPerStep, and for want of
    // room in the layer's pool.
    std::int64_t droppedPerEvent = 0;
    std::int64_t droppedPerStep = 0;
    std::int64_t droppedPoolFull = 0;
};

struct EffectChildStatistics {
    // The last step run, and every step since the last Restart or Seek.
    EffectChildCounts lastStep;
    EffectChildCounts total;
};

// The sub-emitter links of one effect (see EffectSubEmitter): which layer
// starts which, and the children each layer has been asked for.
//
// The effect steps its layers in order, and a child reads its parents'
// events in its own step, after its own spawning: the events of a parent
// earlier in the order are those of the same step, those of a parent later
// in the order (a cycle A -> B -> A, say) are those of the step before. Each
// layer is stepped once a step and reads each event once, so the work of a
// step is bounded by the event lists, the caps and the pools, and a cycle
// can never run away within one step. It all depends on step numbers only,
// so it replays exactly however the time was split into frames.
class EffectSubEmitters {
public:
    // Makes the layers' settings fit for sub-emitting before the layers are
    // made: drops links to no layer of the effect, to the parent itself or
    // of an unknown event kind, takes odd values in a safe sense, and adds to
    // each parent's eventKinds and eventCapacity what its links need (every
    // event of those kinds: a layer's pool capacity per kind, keeping a
    // larger capacity asked for by the user).
    static void Prepare(std::vector<LayerSettings>& layers);

    // The links of `layers`, already prepared.
    explicit EffectSubEmitters(const std::vector<LayerSettings>& layers = std::vector<LayerSettings>());

    // Forgets the statistics.
    void Reset();
    // Spawns into layers[child] the children of its parents' events, unless
    // it is stopped, and counts them. Run between the child's BeginStep and
    // FinishStep. Never allocates.
    void Feed(int child, std::vector<EffectLayer>& layers);
    // True when no layer has a particle alive or will spawn again, by itself
    // or through an event still waiting for its child. A child layer that
    // spawns nothing by itself (rate 0, no bursts) counts as done with its
    // own emission, looping or not.
    bool IsFinished(const std::vector<EffectLayer>& layers, std::int64_t stepsDone, int stepsPerSecond) const;

    // The children asked of layer `layer`.
    const EffectChildStatistics& Statistics(int layer) const { return statistics[static_cast<std::size_t>(layer)]; }

private:
    struct Link {
        int parent = 0;
        int child = 0;
        EffectSubEmitter settings;
    };

    // Sorted by child, then by parent and order in the parent's list.
    std::vector<Link> links;
    // Per child: its first link (and one past the last at the end).
    std::vector<int> firstLink;
    std::vector<EffectChildStatistics> statistics;
};
