#pragma once

#include "EffectEvent.h"

// What a child particle takes of its parent's colour.
// Any int may be stored in one (links are checked when an effect is made).
enum SubEmitterColor : int {
    // Its own start colour only.
    SUB_COLOR_OWN,
    // Its own start colour times the parent's colour at the event.
    SUB_COLOR_MULTIPLY,
    // The parent's colour at the event instead of its own start colour.
    SUB_COLOR_REPLACE,
};

// A link from one layer (the parent, whose settings hold it) to another
// layer of the same effect (the child): each event of `event`'s kind in the
// parent starts child particles there. A child starts at the event's position
// plus the point of the child layer's own shape, with the child's own start
// values; then `inheritVelocity` times the parent's velocity is added to its
// start velocity and its start colour takes the parent's as `color` says.
//
// The child layer runs its own rate and bursts as well (set them to nothing
// for a layer that only starts through events), and the children take room
// in its pool like any spawn: those that find it full are dropped.
//
// When the effect is made, links to no layer of the effect, to the parent
// itself or of an unknown event kind are dropped (Layer(i).Settings() shows
// the links in use), and each parent records the events its links need.
struct EffectSubEmitter {
    EffectEventKind event = EVENT_DEATH;
    // The child: an index into the effect's layers, not the parent's own.
    int childLayer = -1;
    // Children per event: a whole number drawn uniformly from minCount to
    // maxCount, both included, from the child layer's random numbers (one
    // draw per event, equal ends or not). Negative counts as 0; the ends may
    // come in either order.
    int minCount = 1;
    int maxCount = 1;
    // Share of the parent's velocity at the event added to the child's start
    // velocity (0: none, 1: all of it; any finite value; not a number
    // counts as 0).
    float inheritVelocity = 0.0f;
    SubEmitterColor color = SUB_COLOR_OWN;
    // The most children one event starts, and the most this link starts in
    // one step (negative counts as 0). Children past a cap are dropped and
    // counted in the effect's ChildStatistics.
    int maxPerEvent = 256;
    int maxPerStep = 4096;
};

// A child's start velocity and colour after taking what `link` says of its
// parent's `event`.
inline void InheritFromParent(const EffectSubEmitter& link, const EffectEvent& event, Vector3& velocity,
                              EffectColor& color)
{
    if (link.inheritVelocity != 0.0f)
        velocity += event.velocity * link.inheritVelocity;
    switch (link.color) {
    case SUB_COLOR_OWN:
        break;
    case SUB_COLOR_MULTIPLY:
        color = EffectColor{color.r * event.color.r, color.g * event.color.g, color.b * event.color.b,
                            color.a * event.color.a};
        break;
    case SUB_COLOR_REPLACE:
        color = event.color;
        break;
    }
}
