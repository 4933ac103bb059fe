/*
 * Checks that effect simulation is deterministic. The same seed and settings always give identical
 * live state, and splitting the same span of time into frames of any length lands on the same
 * fixed-step state. The fixtures Busy, Colliding and Fireworks turn on many features at once.
 * LiveState, RecordBytes and ChildState flatten an effect so that whole runs can be compared
 * exactly. The tests also cover Seek, prewarm, Restart, culling catch-up, the blend factor between
 * steps and rejected frame times.
 */
#include "ComputedFixtures.h"
#include "EffectFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Two layers with every part switched on: all shapes' directions, every
// start range, every curve, every force, bursts, flipbooks.
EffectSettings Busy(std::uint64_t seed)
{
    LayerSettings fire;
    fire.capacity = 300;
    fire.rate = 45.5f;
    // As the spawn tests show, the fields are: at 0.2 s, 30 particles, repeated 3 times, 0.3 s
    // apart.
    fire.bursts.push_back(EffectBurst{0.2f, 30, 3, 0.3f});
    fire.duration = 1.5f;
    fire.shape.direction = DIRECTION_CONE;
    fire.shape.spreadAngle = 35.0f;
    fire.life = ValueRange(0.4f, 1.2f);
    fire.speed = ValueRange(1.0f, 3.0f);
    fire.size = ValueRange(0.1f, 0.3f);
    fire.rotation = ValueRange(0.0f, 360.0f);
    fire.rotationSpeed = ValueRange(-90.0f, 90.0f);
    fire.color = ColorRange(EffectColor{1, 0.5f, 0, 1}, EffectColor{1, 0.9f, 0.3f, 0.8f});
    fire.sizeOverLife = Curve({{0, 0.5f}, {0.3f, 1.0f}, {1, 2.0f}});
    fire.speedOverLife = Curve({{0, 1.0f}, {1, 0.3f}});
    fire.rotationSpeedOverLife = Curve({{0, 1.0f}, {1, 0.0f}});
    fire.colorOverLife.AddColorKey(0, 1, 1, 1);
    fire.colorOverLife.AddColorKey(1, 0.3f, 0.1f, 0.1f);
    fire.colorOverLife.AddAlphaKey(0.8f, 1);
    fire.colorOverLife.AddAlphaKey(1, 0);
    // Seven forces, applied in list order; all layers copied from fire below inherit the same list
    // unless it is replaced.
    fire.forces = {EffectForce::Gravity(Vector3(0, -2, 0)), EffectForce::Drag(0.4f),
                   EffectForce::Constant(Vector3(0.5f, 0, 0)), EffectForce::Turbulence(2, 0.8f),
                   EffectForce::Vortex(Vector3(0, 0, 0), Vector3(0, 1, 0), 45),
                   EffectForce::Attractor(Vector3(0, 3, 0), 4, 5), EffectForce::SpeedLimit(4)};
    fire.flipbookRows = 4;
    fire.flipbookColumns = 4;
    fire.flipbookRandomStart = true;

    // A copy of fire, so capacity, curves, forces and flipbook settings are shared; only the four
    // fields set next differ.
    LayerSettings smoke = fire;
    smoke.rate = 12.0f;
    smoke.shape.direction = DIRECTION_NORMAL;
    smoke.flipbookMode = FLIPBOOK_BY_RATE;
    smoke.looping = false;

    // Trails spaced by time and by distance, and a ribbon.
    LayerSettings streaks = fire;
    streaks.drawMode = DRAW_TRAILS;
    streaks.trailPoints = 6;
    streaks.trailInterval = 0.04f;
    LayerSettings wisps = smoke;
    wisps.drawMode = DRAW_TRAILS;
    wisps.trailSpacing = TRAIL_BY_DISTANCE;
    wisps.trailInterval = 0.03f;
    LayerSettings ribbon = fire;
    ribbon.drawMode = DRAW_RIBBON;

    EffectSettings settings;
    settings.seed = seed;
    settings.position = Vector3(1, 2, 3);
    // Layer order matters later: Colliding picks each layer's collision response by index, and the
    // twins test overwrites index 1.
    settings.layers = {fire, smoke, streaks, wisps, ribbon};
    return settings;
}

TEST(EffectReplay, SameSeedSameBytesOtherSeedOtherParticles)
{
    Effect a(Busy(5)), b(Busy(5)), c(Busy(6));
    // 90 frames of 1/60 s is 1.5 s, the length of fire's duration.
    for (int frame = 0; frame < 90; ++frame) {
        a.Update(1.0f / 60.0f);
        b.Update(1.0f / 60.0f);
        c.Update(1.0f / 60.0f);
    }
    // Guards against a trivially equal comparison between nearly empty states.
    ASSERT_GT(a.ParticleCount(), 50);
    EXPECT_EQ(LiveState(a), LiveState(b));
    EXPECT_NE(LiveState(a), LiveState(c));

    // Two equal layers of one effect draw numbers of their own.
    EffectSettings twins = Busy(5);
    // Layers 0 and 1 now have identical settings, so their spawn counts match. Their first
    // particles still differ only if each layer draws from its own random sequence.
    twins.layers[1] = twins.layers[0];
    Effect d(twins);
    d.Update(0.5f);
    const ParticlePool& first = d.Layer(0).Pool();
    const ParticlePool& second = d.Layer(1).Pool();
    ASSERT_EQ(first.Count(), second.Count());
    EXPECT_NE(first.Data(ATTRIBUTE_LIFE)[0], second.Data(ATTRIBUTE_LIFE)[0]);
    EXPECT_NE(first.Data(ATTRIBUTE_VELOCITY_X)[0], second.Data(ATTRIBUTE_VELOCITY_X)[0]);
}

TEST(EffectReplay, AnySplitOfTheTimeGivesTheSameState)
{
    Effect whole(Busy(9));
    // One long frame still runs fixed steps: 1.0 s gives the 60 steps asserted below, so a step is
    // 1/60 s.
    whole.Update(1.0f);

    Effect sixty(Busy(9));
    for (int frame = 0; frame < 60; ++frame)
        sixty.Update(1.0f / 60.0f);

    // Random frames of whole milliseconds, 1 to 40, adding up to a second.
    Effect ragged(Busy(9));
    std::mt19937 pick(1234);
    int left = 1000;
    while (left > 0) {
        // Each frame is 1 to 40 ms, capped at what is left, so the frames sum to exactly 1000 ms.
        // The float conversions of ms/1000 must still reach step 60 and no further.
        int ms = std::min(left, static_cast<int>(pick() % 40) + 1);
        ragged.Update(ms / 1000.0f);
        left -= ms;
    }

    ASSERT_EQ(whole.StepCount(), 60);
    EXPECT_EQ(LiveState(sixty), LiveState(whole));
    EXPECT_EQ(LiveState(ragged), LiveState(whole));
    // Bounds are compared exactly, not within a tolerance.
    EXPECT_EQ(whole.Bounds().min, ragged.Bounds().min);
    EXPECT_EQ(whole.Bounds().max, ragged.Bounds().max);
}

// Busy, with every kind of collider in each layer, one layer bouncing,
// one sticking and a third dying on them, and collision events kept.
EffectSettings Colliding(std::uint64_t seed)
{
    // A sixth layer is appended, a copy of layer 0. With l % 3 the responses run bounce, stick,
    // die, bounce, stick, die, so layer 1 (smoke) sticks.
    EffectSettings settings = Busy(seed);
    HeightGrid ground;
    ground.columns = 9;
    ground.rows = 7;
    ground.minX = -3.0f;
    ground.minZ = -2.0f;
    ground.width = 6.0f;
    ground.depth = 5.0f;
    for (int i = 0; i < ground.columns * ground.rows; ++i)
        ground.heights.push_back(-0.5f + 0.3f * std::sin(1.7f * i));
    settings.layers.push_back(settings.layers[0]);
    const EffectCollisionResponse responses[] = {COLLISION_BOUNCE, COLLISION_STICK, COLLISION_DIE};
    for (std::size_t l = 0; l < settings.layers.size(); ++l) {
        LayerSettings& layer = settings.layers[l];
        layer.colliders = {EffectCollider::Ground(ground), EffectCollider::Plane(Vector3(0, -1, 0), Vector3(0.1f, 1, 0)),
                           EffectCollider::Box(Vector3(0.5f, 0.3f, 0), Vector3(0.4f, 0.2f, 0.6f), Vector3(1, 1, 0), 30),
                           EffectCollider::Sphere(Vector3(-0.6f, 0.8f, 0.2f), 0.4f)};
        layer.collisionResponse = responses[l % 3];
        layer.restitution = 0.7f;
        layer.friction = 0.2f;
        layer.eventKinds = EVENT_MASK_COLLISION;
        layer.eventCapacity = 64;
        // Strong gravity is put first in each force list so that particles reach the colliders
        // within the run.
        layer.forces.insert(layer.forces.begin(), EffectForce::Gravity(Vector3(0, -12, 0)));
    }
    return settings;
}

TEST(EffectReplay, CollisionsGiveTheSameStateForAnySplitOfTheTime)
{
    Effect whole(Colliding(9));
    whole.Update(1.5f);
    Effect ragged(Colliding(9));
    std::mt19937 pick(77);
    int left = 1500;
    while (left > 0) {
        int ms = std::min(left, static_cast<int>(pick() % 40) + 1);
        ragged.Update(ms / 1000.0f);
        left -= ms;
    }
    EXPECT_EQ(LiveState(ragged), LiveState(whole));
    // The layers did collide, and differently.
    int hits = 0, stuck = 0;
    for (int l = 0; l < whole.LayerCount(); ++l)
        hits += whole.Layer(l).Events().Count();
    // Layer 1 has response COLLISION_STICK (1 % 3 == 1).
    const ParticlePool& sticking = whole.Layer(1).Pool();
    for (int i = 0; i < sticking.Count(); ++i)
        stuck += sticking.Data(ATTRIBUTE_STUCK)[i] != 0.0f;
    EXPECT_GT(hits, 0);
    EXPECT_GT(stuck, 10);
}

TEST(EffectReplay, EffectsInterleavedDoNotDisturbEachOther)
{
    Effect alone(Busy(3));
    for (int frame = 0; frame < 40; ++frame)
        alone.Update(0.025f);

    Effect a(Busy(3)), sameSeed(Busy(3)), other(Busy(4));
    for (int frame = 0; frame < 40; ++frame) {
        // other runs with a different seed and frame length and is restarted every frame. sameSeed
        // uses a third frame length. a must still match alone, so effects cannot share any random
        // or clock state.
        other.Update(0.013f);
        a.Update(0.025f);
        sameSeed.Update(0.031f);
        other.Restart();
    }
    EXPECT_EQ(LiveState(a), LiveState(alone));
}

TEST(EffectReplay, SeekAndPrewarmEqualRunningThere)
{
    Effect run(Busy(11));
    for (int frame = 0; frame < 150; ++frame)
        run.Update(1.0f / 60.0f);

    Effect seeked(Busy(11));
    // The 0.7 s already run must not leak into the result; Seek(2.5) is expected to give 2.5 × 60
    // = 150 steps.
    seeked.Update(0.7f);  // seeking starts over, whatever came before
    seeked.Seek(2.5f);
    EXPECT_EQ(seeked.StepCount(), 150);
    EXPECT_EQ(LiveState(seeked), LiveState(run));

    EffectSettings warm = Busy(11);
    // With a prewarm of 2.5 s, construction alone must reach the same state as running 150 steps.
    warm.prewarmSeconds = 2.5f;
    Effect prewarmed(warm);
    EXPECT_EQ(LiveState(prewarmed), LiveState(run));
    prewarmed.Update(0.5f);
    // Restart returns to the prewarmed state, not to an empty effect.
    prewarmed.Restart();
    EXPECT_EQ(LiveState(prewarmed), LiveState(run));
}

// Fireworks: rockets whose deaths burst into sparks (taking half the
// rocket's velocity and its colour), sparks that leave a trail layer placed
// before the rockets (so it reads the sparks' births a step late), and
// smoke where sparks die. The caps and the pools are reached on the way.
EffectSettings Fireworks(std::uint64_t seed)
{
    LayerSettings trail;
    trail.capacity = 150;
    trail.rate = 0.0f;
    trail.life = ValueRange(0.1f, 0.3f);
    trail.speed = ValueRange(0.0f, 0.5f);
    trail.shape.kind = SHAPE_SPHERE;
    trail.shape.radius = 0.1f;

    LayerSettings rocket;
    rocket.capacity = 10;
    rocket.rate = 3.0f;
    rocket.duration = 2.0f;
    rocket.shape.direction = DIRECTION_CONE;
    rocket.shape.spreadAngle = 15.0f;
    rocket.life = ValueRange(0.5f, 0.9f);
    rocket.speed = ValueRange(6.0f, 9.0f);
    rocket.color = ColorRange(EffectColor{1, 0.2f, 0.2f, 1}, EffectColor{0.2f, 0.4f, 1, 1});
    rocket.forces = {EffectForce::Gravity(Vector3(0, -9.8f, 0))};
    EffectSubEmitter burst;
    burst.event = EVENT_DEATH;
    // Child layer indices refer to positions in settings.layers: 0 trail, 1 rocket, 2 sparks, 3
    // smoke.
    burst.childLayer = 2;
    burst.minCount = 20;
    burst.maxCount = 60;
    // With maxCount 60 above maxPerEvent 45, some deaths draw more than an event may give, which
    // produces the droppedPerEvent count asserted later.
    burst.maxPerEvent = 45;
    burst.inheritVelocity = 0.5f;
    burst.color = SUB_COLOR_MULTIPLY;
    rocket.subEmitters.push_back(burst);

    LayerSettings sparks;
    sparks.capacity = 120;
    sparks.rate = 0.0f;
    sparks.shape.kind = SHAPE_SPHERE;
    sparks.shape.direction = DIRECTION_NORMAL;
    sparks.life = ValueRange(0.3f, 0.8f);
    sparks.speed = ValueRange(2.0f, 4.0f);
    sparks.forces = {EffectForce::Gravity(Vector3(0, -9.8f, 0)), EffectForce::Drag(0.5f)};
    EffectSubEmitter trailLink;
    trailLink.event = EVENT_BIRTH;
    trailLink.childLayer = 0;
    trailLink.maxCount = 2;
    // Up to 2 trail particles per spark birth, but at most 40 per step into a pool of 150; spark
    // bursts of up to 45 hit these limits.
    trailLink.maxPerStep = 40;
    trailLink.color = SUB_COLOR_REPLACE;
    EffectSubEmitter smokeLink;
    smokeLink.childLayer = 3;
    smokeLink.inheritVelocity = 0.2f;
    sparks.subEmitters = {trailLink, smokeLink};

    LayerSettings smoke = trail;
    smoke.capacity = 80;
    smoke.life = ValueRange(0.5f, 1.0f);

    EffectSettings settings;
    settings.seed = seed;
    settings.position = Vector3(0, 1, 0);
    settings.layers = {trail, rocket, sparks, smoke};
    return settings;
}

// Every layer's children statistics, flattened.
std::vector<std::int64_t> ChildState(const Effect& effect)
{
    std::vector<std::int64_t> state;
    for (int l = 0; l < effect.LayerCount(); ++l)
        for (const EffectChildCounts& c : {effect.ChildStatistics(l).lastStep, effect.ChildStatistics(l).total})
            state.insert(state.end(), {c.spawned, c.droppedPerEvent, c.droppedPerStep, c.droppedPoolFull});
    return state;
}

TEST(EffectReplay, SubEmittersReplayExactlyHoweverTheTimeIsSplit)
{
    Effect whole(Fireworks(4));
    whole.Update(1.5f);
    const std::vector<std::int64_t> stats = ChildState(whole);
    // Layers 0, 2 and 3 are the children; layer 1 (rockets) has no parent link.
    for (int l : {0, 2, 3})
        ASSERT_GT(whole.ChildStatistics(l).total.spawned, 10) << l;
    ASSERT_GT(whole.ChildStatistics(2).total.droppedPerEvent, 0);
    ASSERT_GT(whole.ChildStatistics(0).total.droppedPerStep + whole.ChildStatistics(0).total.droppedPoolFull, 0);

    Effect ragged(Fireworks(4));
    std::mt19937 pick(99);
    int left = 1500;
    while (left > 0) {
        int ms = std::min(left, static_cast<int>(pick() % 50) + 1);
        ragged.Update(ms / 1000.0f);
        left -= ms;
    }
    EXPECT_EQ(LiveState(ragged), LiveState(whole));
    EXPECT_EQ(ChildState(ragged), stats);

    Effect seeked(Fireworks(4));
    // Smoke children already exist before the Seek, so Seek must reset the child statistics along
    // with the particles for the totals to match.
    seeked.Update(1.3f);
    ASSERT_GT(seeked.ChildStatistics(3).total.spawned, 0);
    seeked.Seek(1.5f);
    EXPECT_EQ(LiveState(seeked), LiveState(whole));
    EXPECT_EQ(ChildState(seeked), stats);

    Effect other(Fireworks(5));
    other.Update(1.5f);
    EXPECT_NE(LiveState(other), LiveState(whole));
}

TEST(EffectReplay, PreviousPositionsAndBlendFactor)
{
    // A single particle moving 6 units/s along x advances 0.1 per 1/60 s step.
    Effect effect = MakeEffect(OneParticle(Vector3(0, 0, 0), Vector3(6, 0, 0)));
    // 2.5 steps: two steps run, half of the third waits.
    effect.Update(2.5f / 60.0f);
    EXPECT_EQ(effect.StepCount(), 2);
    EXPECT_NEAR(effect.BlendFactor(), 0.5f, 1e-5f);
    const ParticlePool& pool = effect.Layer(0).Pool();
    EXPECT_NEAR(pool.Data(ATTRIBUTE_PREVIOUS_X)[0], 0.1f, 1e-6f);
    EXPECT_NEAR(pool.Data(ATTRIBUTE_POSITION_X)[0], 0.2f, 1e-6f);
    // The half step that was waiting completes the third step, leaving nothing over: blend 0,
    // previous x 0.2.
    effect.Update(0.5f / 60.0f);
    EXPECT_EQ(effect.StepCount(), 3);
    EXPECT_NEAR(effect.BlendFactor(), 0.0f, 1e-5f);
    EXPECT_NEAR(pool.Data(ATTRIBUTE_PREVIOUS_X)[0], 0.2f, 1e-6f);
}

TEST(EffectReplay, OddFrameTimesAddNothing)
{
    Effect effect(Busy(2));
    effect.Update(0.5f);
    const std::vector<float> state = LiveState(effect);
    // Negative, zero, NaN and negative infinite frames each leave both the state and the clock
    // unchanged. The 0.5 s already run stays at 30 steps.
    for (float odd : {-1.0f, 0.0f, std::nanf(""), -std::numeric_limits<float>::infinity()})
        effect.Update(odd);
    EXPECT_EQ(LiveState(effect), state);
    EXPECT_EQ(effect.StepCount(), 30);
    // The clock is where it was: the next frame runs the next step.
    effect.Update(1.0f / 60.0f);
    EXPECT_EQ(effect.StepCount(), 31);
    // An endless frame counts as an hour, not as an overflow.
    Effect endless = MakeEffect(OneParticle(Vector3(0, 0, 0), Vector3(1, 0, 0)));
    endless.Update(std::numeric_limits<float>::infinity());
    // 3600 s × 60 steps per second = 216000 steps.
    EXPECT_EQ(endless.StepCount(), 3600 * 60);
}

TEST(EffectCulling, HiddenEffectsPauseAndCatchUpOnlyWhenAskedTo)
{
    // Always simulating (the default): the flag changes nothing.
    Effect seen(Busy(8)), unseen(Busy(8));
    for (int frame = 0; frame < 30; ++frame) {
        seen.Update(0.05f, true);
        unseen.Update(0.05f, false);
    }
    EXPECT_EQ(LiveState(unseen), LiveState(seen));

    EffectSettings paused = Busy(8);
    paused.culling = CULLING_PAUSE_WHEN_HIDDEN;
    // Hidden time beyond 0.5 s is dropped when the effect becomes visible again.
    paused.catchUpSeconds = 0.5f;
    Effect effect(paused);
    effect.Update(1.0f);
    const std::vector<float> before = LiveState(effect);
    // 100 hidden frames of 0.05 s make 5 s of absence.
    for (int frame = 0; frame < 100; ++frame)
        effect.Update(0.05f, false);
    EXPECT_EQ(LiveState(effect), before) << "nothing runs while hidden";
    // Seen again: the last half second of the five hidden ones, and the frame.
    effect.Update(0.1f, true);
    Effect expected(paused);
    // 1.0 s run, plus 0.5 s of the 5 s caught up, plus the 0.1 s frame, gives 1.6 s.
    expected.Update(1.6f);
    EXPECT_EQ(LiveState(effect), LiveState(expected));
    // A short absence is caught up in full.
    effect.Update(0.2f, false);
    effect.Update(0.1f, true);
    // 0.2 s hidden is under the 0.5 s cap, so all of it plus the 0.1 s frame is run: 0.3 s more.
    expected.Update(0.3f);
    EXPECT_EQ(LiveState(effect), LiveState(expected));
}

}

// Computed mode: the birth records after a time are the same bytes however
// the time was split, and Seek lands where running lands.
TEST(EffectReplay, ComputedLayersReplayExactly)
{
    LayerSettings layer = ComputedSparks(true);
    layer.life = ValueRange(0.3f, 0.9f);
    // The second argument is 4 here and 5 for other below; only that difference must change the
    // records.
    Effect whole = MakeEffect(layer, 4), ragged = MakeEffect(layer, 4), sought = MakeEffect(layer, 4);
    whole.Update(1.5f);
    std::mt19937 pick(99);
    int left = 1500;
    while (left > 0) {
        // The same ragged scheme as above: whole milliseconds from 1 to 40, summing to exactly 1.5
        // s.
        int ms = std::min(left, static_cast<int>(pick() % 40) + 1);
        ragged.Update(ms / 1000.0f);
        left -= ms;
    }
    sought.Update(0.7f);
    sought.Seek(1.5f);
    EXPECT_EQ(RecordBytes(ragged), RecordBytes(whole));
    EXPECT_EQ(RecordBytes(sought), RecordBytes(whole));
    EXPECT_EQ(whole.Bounds().min, ragged.Bounds().min);
    EXPECT_EQ(whole.Bounds().max, sought.Bounds().max);
    // Guards against the record comparisons passing on empty layers.
    EXPECT_GT(whole.ParticleCount(), 0);
    Effect other = MakeEffect(layer, 5);
    other.Update(1.5f);
    EXPECT_NE(RecordBytes(other), RecordBytes(whole));
}
