#include "EffectFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

// Found by the checks through the type's namespace.
static bool operator==(const EffectChildCounts& a, const EffectChildCounts& b)
{
    return std::tie(a.spawned, a.droppedPerEvent, a.droppedPerStep, a.droppedPoolFull) ==
           std::tie(b.spawned, b.droppedPerEvent, b.droppedPerStep, b.droppedPoolFull);
}

static std::ostream& operator<<(std::ostream& out, const EffectChildCounts& c)
{
    return out << "{spawned " << c.spawned << ", per event " << c.droppedPerEvent << ", per step "
               << c.droppedPerStep << ", pool full " << c.droppedPoolFull << "}";
}

namespace {

// A one-shot layer that bursts `count` particles in its first step from a
// line along z (so each starts somewhere else), flying at `velocity`.
LayerSettings Parent(int count, float life, const Vector3& velocity)
{
    LayerSettings layer;
    layer.capacity = count;
    layer.rate = 0.0f;
    layer.bursts.push_back(EffectBurst{0.0f, count, 1, 0.0f});
    layer.duration = 1.0f;
    layer.looping = false;
    layer.shape.kind = SHAPE_LINE;
    layer.shape.lineEnd = Vector3(0, 0, 10);
    layer.shape.direction = DIRECTION_FIXED;
    const float speed = Length(velocity);
    layer.shape.fixedDirection = speed > 0.0f ? velocity : Vector3(1, 0, 0);
    layer.speed = speed;
    layer.life = life;
    return layer;
}

// A layer that spawns only through events, still at its start point, and
// keeps its births as events.
LayerSettings Child(int capacity, float life = 10.0f)
{
    LayerSettings layer;
    layer.capacity = capacity;
    layer.rate = 0.0f;
    layer.speed = 0.0f;
    layer.life = life;
    layer.eventKinds = EVENT_MASK_BIRTH;
    layer.eventCapacity = capacity;
    return layer;
}

EffectSubEmitter Link(EffectEventKind kind, int child, int minCount, int maxCount)
{
    EffectSubEmitter link;
    link.event = kind;
    link.childLayer = child;
    link.minCount = minCount;
    link.maxCount = maxCount;
    return link;
}

EffectSettings Layers(const std::vector<LayerSettings>& layers)
{
    EffectSettings settings;
    settings.seed = 7;
    settings.layers = layers;
    return settings;
}

const float STEP = 1.0f / 60.0f;

// The events of `kind` in the last step of `layer`.
int EventsOf(const Effect& effect, int layer, EffectEventKind kind)
{
    const EffectEventList& events = effect.Layer(layer).Events();
    int n = 0;
    for (int e = 0; e < events.Count(); ++e)
        n += events[e].kind == kind;
    return n;
}

TEST(EffectSubEmitter, EachEventStartsItsCountOfChildrenAtItsPlace)
{
    struct Case {
        EffectEventKind kind;
        int minCount, maxCount;
    };
    // Collisions: the parents rise into a ceiling half a unit up and die
    // there, one hit each.
    for (const Case& c : {Case{EVENT_BIRTH, 3, 3}, Case{EVENT_DEATH, 5, 2}, Case{EVENT_COLLISION, 1, 4}}) {
        SCOPED_TRACE(c.kind == EVENT_BIRTH ? "births" : c.kind == EVENT_DEATH ? "deaths" : "collisions");
        LayerSettings parent = Parent(40, c.kind == EVENT_COLLISION ? 10.0f : 0.1f, Vector3(0, 3, 0));
        if (c.kind == EVENT_COLLISION) {
            parent.colliders.push_back(EffectCollider::Plane(Vector3(0, 0.5f, 0), Vector3(0, -1, 0)));
            parent.collisionResponse = COLLISION_DIE;
        }
        parent.subEmitters.push_back(Link(c.kind, 1, c.minCount, c.maxCount));
        Effect effect(Layers({parent, Child(400)}));
        const int low = std::min(c.minCount, c.maxCount), high = std::max(c.minCount, c.maxCount);

        // Children per place: each parent event is somewhere else.
        std::map<std::tuple<float, float, float>, int> perEvent;
        int events = 0;
        for (int step = 0; step < 20; ++step) {
            effect.Update(STEP);
            const int parentEvents = EventsOf(effect, 0, c.kind);
            const int births = EventsOf(effect, 1, EVENT_BIRTH);
            events += parentEvents;
            // Children of this step's events are started in this same step.
            EXPECT_GE(births, parentEvents * low);
            EXPECT_LE(births, parentEvents * high);
            EXPECT_EQ(effect.ChildStatistics(1).lastStep.spawned, births);
            const EffectEventList& list = effect.Layer(1).Events();
            for (int e = 0; e < list.Count(); ++e)
                ++perEvent[std::make_tuple(list[e].position.x, list[e].position.y, list[e].position.z)];
        }
        ASSERT_EQ(events, 40);
        ASSERT_EQ(perEvent.size(), 40u) << "every child starts at its parent's event";
        std::map<int, int> counts;
        for (const auto& place : perEvent)
            ++counts[place.second];
        EXPECT_EQ(counts.begin()->first, low);
        EXPECT_EQ(counts.rbegin()->first, high);
        EXPECT_EQ(static_cast<int>(counts.size()), high - low + 1) << "every count of the range comes up";
        EXPECT_EQ(effect.ChildStatistics(1).total.spawned, effect.Layer(1).Pool().Count());
        EXPECT_EQ(effect.ChildStatistics(0).total.spawned, 0);
    }
}

TEST(EffectSubEmitter, AChildBeforeItsParentGetsTheEventsInTheNextStep)
{
    LayerSettings parent = Parent(4, 10.0f, Vector3(1, 0, 0));
    parent.subEmitters.push_back(Link(EVENT_BIRTH, 0, 2, 2));
    parent.subEmitters.push_back(Link(EVENT_BIRTH, 2, 1, 1));
    Effect effect(Layers({Child(100), parent, Child(100)}));
    effect.Update(STEP);
    EXPECT_EQ(effect.Layer(0).Pool().Count(), 0);
    EXPECT_EQ(effect.Layer(2).Pool().Count(), 4);
    effect.Update(STEP);
    EXPECT_EQ(effect.Layer(0).Pool().Count(), 8);
    EXPECT_EQ(effect.Layer(2).Pool().Count(), 4);
}

TEST(EffectSubEmitter, CapsDropChildrenAndCountThem)
{
    // Five births want 10 children each: 4 an event, 7 a step, and the pool
    // has room for 6.
    LayerSettings parent = Parent(5, 10.0f, Vector3(1, 0, 0));
    EffectSubEmitter link = Link(EVENT_BIRTH, 1, 10, 10);
    link.maxPerEvent = 4;
    link.maxPerStep = 7;
    parent.subEmitters.push_back(link);
    Effect effect(Layers({parent, Child(6)}));
    effect.Update(STEP);
    EffectChildCounts first;
    first.spawned = 6;
    first.droppedPerEvent = 5 * 6;
    first.droppedPerStep = 5 * 4 - 7;
    first.droppedPoolFull = 1;
    EXPECT_EQ(effect.ChildStatistics(1).lastStep, first);
    EXPECT_EQ(effect.ChildStatistics(1).total, first);
    EXPECT_EQ(effect.Layer(1).Pool().Count(), 6);

    effect.Update(STEP);
    EXPECT_EQ(effect.ChildStatistics(1).lastStep, EffectChildCounts());
    EXPECT_EQ(effect.ChildStatistics(1).total, first);
    // A frame too short for a step leaves the last step's figures alone.
    effect.Update(STEP * 0.1f);
    EXPECT_EQ(effect.ChildStatistics(1).total, first);

    effect.Restart();
    EXPECT_EQ(effect.ChildStatistics(1).total, EffectChildCounts());
    effect.Update(STEP);
    EXPECT_EQ(effect.ChildStatistics(1).total, first);

    // Two links to one child each have their own step cap.
    parent.subEmitters.push_back(link);
    Effect twice(Layers({parent, Child(100)}));
    twice.Update(STEP);
    EXPECT_EQ(twice.ChildStatistics(1).lastStep.spawned, 14);
    EXPECT_EQ(twice.ChildStatistics(1).lastStep.droppedPerStep, 26);
}

TEST(EffectSubEmitter, ChildrenTakeAShareOfTheVelocityAndTheColour)
{
    struct Case {
        float share;
        SubEmitterColor mode;
        EffectColor expected;
    };
    const EffectColor own{0.5f, 0.5f, 0.5f, 0.5f};
    const EffectColor parentColor{0.5f, 1.0f, 0.25f, 0.8f};
    for (const Case& c : {Case{0.0f, SUB_COLOR_OWN, own}, Case{0.5f, SUB_COLOR_MULTIPLY, {0.25f, 0.5f, 0.125f, 0.4f}},
                          Case{2.0f, SUB_COLOR_REPLACE, parentColor}}) {
        SCOPED_TRACE(c.share);
        LayerSettings parent = Parent(1, 10.0f, Vector3(2, 0, -4));
        parent.color = parentColor;
        EffectSubEmitter link = Link(EVENT_BIRTH, 1, 1, 1);
        link.inheritVelocity = c.share;
        link.color = c.mode;
        parent.subEmitters.push_back(link);
        LayerSettings child = Child(4);
        child.speed = 1.0f;
        child.shape.direction = DIRECTION_FIXED;
        child.color = own;
        Effect effect(Layers({parent, child}));
        effect.Update(STEP);

        ASSERT_EQ(effect.Layer(1).Events().Count(), 1);
        const EffectEvent& birth = effect.Layer(1).Events()[0];
        EXPECT_FLOAT_EQ(birth.velocity.x, 2.0f * c.share);
        EXPECT_FLOAT_EQ(birth.velocity.y, 1.0f);
        EXPECT_FLOAT_EQ(birth.velocity.z, -4.0f * c.share);
        const ParticlePool& pool = effect.Layer(1).Pool();
        EXPECT_FLOAT_EQ(pool.Data(ATTRIBUTE_START_RED)[0], c.expected.r);
        EXPECT_FLOAT_EQ(pool.Data(ATTRIBUTE_START_GREEN)[0], c.expected.g);
        EXPECT_FLOAT_EQ(pool.Data(ATTRIBUTE_START_BLUE)[0], c.expected.b);
        EXPECT_FLOAT_EQ(pool.Data(ATTRIBUTE_START_ALPHA)[0], c.expected.a);
        EXPECT_FLOAT_EQ(pool.Data(ATTRIBUTE_VELOCITY_X)[0], 2.0f * c.share);
        // Started before the step's motion, it moved in its first step and
        // is in the effect's box.
        EXPECT_NEAR(pool.Data(ATTRIBUTE_PREVIOUS_Y)[0], birth.position.y, 1e-6f);
        EXPECT_NEAR(pool.Data(ATTRIBUTE_POSITION_Y)[0], birth.position.y + STEP, 1e-6f);
        EXPECT_LE(effect.Bounds().min.y, pool.Data(ATTRIBUTE_POSITION_Y)[0]);
        EXPECT_GE(effect.Bounds().max.y, pool.Data(ATTRIBUTE_POSITION_Y)[0]);
    }
}

TEST(EffectSubEmitter, ChildrenStartOnTheirOwnShapeAroundTheEvent)
{
    // One particle flies down from (10, 5, 0) (the effect sits at x = 10) and
    // dies; twenty children start on a sphere of 0.5 one unit above where it
    // died, not moved by the effect's position a second time.
    LayerSettings parent = OneParticle(Vector3(0, 5, 0), Vector3(0, -6, 0));
    parent.life = 0.25f;
    parent.eventKinds = EVENT_MASK_DEATH;
    parent.eventCapacity = 1;
    parent.subEmitters.push_back(Link(EVENT_DEATH, 1, 20, 20));
    LayerSettings child = Child(20);
    child.shape.kind = SHAPE_SPHERE;
    child.shape.emitFrom = EMIT_FROM_SURFACE;
    child.shape.radius = 0.5f;
    child.shape.center = Vector3(0, 1, 0);
    EffectSettings settings = Layers({parent, child});
    settings.position = Vector3(10, 0, 0);
    Effect effect(settings);
    do
        effect.Update(STEP);
    while (effect.Layer(0).Pool().Count() > 0 && effect.StepCount() < 100);
    ASSERT_EQ(effect.Layer(0).Events().Count(), 1);
    const Vector3 died = effect.Layer(0).Events()[0].position;
    EXPECT_NEAR(died.x, 10.0f, 1e-5f);
    EXPECT_NEAR(died.y, 5.0f - 6.0f * 0.25f, 0.11f);
    const EffectEventList& births = effect.Layer(1).Events();
    ASSERT_EQ(births.Count(), 20);
    const Vector3 center = died + Vector3(0, 1, 0);
    Vector3 low = births[0].position, high = births[0].position;
    for (int e = 0; e < births.Count(); ++e) {
        const Vector3 p = births[e].position;
        EXPECT_NEAR(Length(p - center), 0.5f, 1e-5f);
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    EXPECT_GT(high.x - low.x, 0.5f) << "a spray, not one point";
    EXPECT_GT(high.y - low.y, 0.5f);
}

TEST(EffectSubEmitter, LinksAreCheckedAndTheParentKeepsTheEventsTheyNeed)
{
    LayerSettings parent = Parent(50, 1.0f, Vector3(1, 0, 0));
    EffectSubEmitter odd = Link(EVENT_DEATH, 1, -3, 2);
    odd.inheritVelocity = std::nanf("");
    odd.maxPerEvent = -1;
    odd.maxPerStep = -5;
    odd.color = static_cast<SubEmitterColor>(9);
    parent.subEmitters = {Link(EVENT_DEATH, 0, 1, 1), Link(EVENT_DEATH, 9, 1, 1), Link(EVENT_DEATH, -1, 1, 1),
                          Link(static_cast<EffectEventKind>(7), 1, 1, 1), odd};
    LayerSettings births = Parent(50, 1.0f, Vector3(1, 0, 0));
    births.eventKinds = EVENT_MASK_BIRTH;
    births.eventCapacity = 3;
    births.subEmitters = {Link(EVENT_DEATH, 1, 1, 1)};
    LayerSettings large = births;
    large.eventCapacity = 1000;
    Effect effect(Layers({parent, Child(200), births, large}));

    // The link to itself, to no layer and of no kind are dropped.
    const LayerSettings& used = effect.Layer(0).Settings();
    ASSERT_EQ(used.subEmitters.size(), 1u);
    const EffectSubEmitter& kept = used.subEmitters[0];
    EXPECT_EQ(kept.childLayer, 1);
    EXPECT_EQ(kept.minCount, 0);
    EXPECT_EQ(kept.maxCount, 2);
    EXPECT_EQ(kept.inheritVelocity, 0.0f);
    EXPECT_EQ(kept.maxPerEvent, 0);
    EXPECT_EQ(kept.maxPerStep, 0);
    EXPECT_EQ(kept.color, SUB_COLOR_OWN);
    EXPECT_EQ(used.eventKinds, EVENT_MASK_DEATH);
    EXPECT_EQ(effect.Layer(0).Events().Capacity(), 50);
    // The user's own kinds stay, with room for every event of both kinds.
    EXPECT_EQ(effect.Layer(2).Settings().eventKinds, EVENT_MASK_BIRTH | EVENT_MASK_DEATH);
    EXPECT_EQ(effect.Layer(2).Events().Capacity(), 100);
    EXPECT_EQ(effect.Layer(3).Events().Capacity(), 1000);
    // A layer without links is left as it was.
    EXPECT_EQ(effect.Layer(1).Events().Capacity(), 200);

    // All the parents die in one step, and each death of the two layers
    // with working links reaches the child in the next (it comes before
    // them); the first link's cap of 0 drops all of its children.
    do
        effect.Update(STEP);
    while (effect.Layer(2).Pool().Count() > 0 && effect.StepCount() < 100);
    EXPECT_EQ(effect.Layer(2).Events().Dropped(), 0);
    EXPECT_EQ(EventsOf(effect, 2, EVENT_DEATH), 50);
    EXPECT_EQ(effect.ChildStatistics(1).lastStep.spawned, 0);
    EXPECT_GT(effect.ChildStatistics(1).lastStep.droppedPerEvent, 0);
    effect.Update(STEP);
    EXPECT_EQ(effect.ChildStatistics(1).lastStep.spawned, 100);
    EXPECT_EQ(effect.Layer(1).Pool().Count(), 100);
}

TEST(EffectSubEmitter, ACycleIsBoundedByTheCapsAndThePools)
{
    // Each birth in either layer starts three in the other, for ever.
    LayerSettings a = Parent(1, 10.0f, Vector3(1, 0, 0));
    a.capacity = 300;
    a.subEmitters.push_back(Link(EVENT_BIRTH, 1, 3, 3));
    a.subEmitters[0].maxPerStep = 20;
    LayerSettings b = Child(100);
    b.subEmitters.push_back(Link(EVENT_BIRTH, 0, 3, 3));
    Effect effect(Layers({a, b}));
    effect.Update(STEP);
    EXPECT_EQ(effect.Layer(1).Pool().Count(), 3);
    EXPECT_EQ(effect.Layer(0).Pool().Count(), 1) << "the way back waits for the next step";
    int most = 0;
    for (int step = 0; step < 30; ++step) {
        const int before = effect.Layer(1).Pool().Count();
        effect.Update(STEP);
        most = std::max(most, effect.Layer(1).Pool().Count() - before);
    }
    EXPECT_EQ(most, 20) << "never more than the step cap";
    EXPECT_EQ(effect.Layer(1).Pool().Count(), 100);
    EXPECT_EQ(effect.Layer(0).Pool().Count(), 300);
    EXPECT_GT(effect.ChildStatistics(1).total.droppedPerStep, 0);
    EXPECT_GT(effect.ChildStatistics(0).total.droppedPoolFull, 0);
}

TEST(EffectSubEmitter, FinishedOnlyWhenTheChildrenAreGoneAndNothingWaits)
{
    // Three parents die after 0.2 s; each starts two children of 0.5 s.
    LayerSettings parent = Parent(3, 0.2f, Vector3(0, 1, 0));
    parent.duration = 0.1f;
    parent.subEmitters.push_back(Link(EVENT_DEATH, 1, 2, 2));
    Effect effect(Layers({parent, Child(10, 0.5f)}));
    effect.Update(0.3f);
    EXPECT_EQ(effect.Layer(0).Pool().Count(), 0);
    EXPECT_EQ(effect.Layer(1).Pool().Count(), 6);
    EXPECT_FALSE(effect.IsFinished());
    effect.Update(0.3f);
    EXPECT_FALSE(effect.IsFinished());
    effect.Update(0.2f);
    EXPECT_EQ(effect.ParticleCount(), 0);
    EXPECT_TRUE(effect.IsFinished()) << "a looping child with nothing of its own to spawn is done";

    // A child before its parent: the deaths of the last step still wait.
    LayerSettings late = parent;
    late.subEmitters[0].childLayer = 0;
    Effect waiting(Layers({Child(10, 0.5f), late}));
    do
        waiting.Update(STEP);
    while (waiting.Layer(1).Pool().Count() > 0 && waiting.StepCount() < 100);
    EXPECT_EQ(waiting.ParticleCount(), 0);
    EXPECT_FALSE(waiting.IsFinished());
    waiting.Update(STEP);
    EXPECT_EQ(waiting.Layer(0).Pool().Count(), 6);

    // Stopped, the parents die without children.
    Effect stopped(Layers({Child(10, 0.5f), late}));
    stopped.Update(0.1f);
    stopped.Stop();
    stopped.Update(0.2f);
    EXPECT_EQ(stopped.ParticleCount(), 0);
    EXPECT_TRUE(stopped.IsFinished());
    stopped.Update(STEP);
    EXPECT_EQ(stopped.ParticleCount(), 0);

    // A child with a rate of its own is not done while it runs.
    LayerSettings busy = Child(10, 0.05f);
    busy.rate = 1.0f;
    Effect running(Layers({parent, busy}));
    running.Update(2.0f);
    running.Update(0.1f);
    EXPECT_FALSE(running.IsFinished());
}

}
