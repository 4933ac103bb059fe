#include "EffectFixtures.h"

#include <gtest/gtest.h>

namespace {

// A layer whose particles outlive every test, so that the live count is the
// number spawned.
LayerSettings Spawner(float rate)
{
    LayerSettings layer;
    layer.capacity = 10000;
    layer.rate = rate;
    layer.life = 1000.0f;
    layer.duration = 0.0f;
    return layer;
}

int CountAt(const LayerSettings& layer, float seconds)
{
    Effect effect = MakeEffect(layer);
    effect.Seek(seconds);
    return effect.ParticleCount();
}

TEST(EffectSpawn, RateCarriesFractionsOver)
{
    struct Case {
        float rate;
        float seconds;
        int expected;
    };
    const Case cases[] = {
        {2.5f, 2.0f, 5}, {2.5f, 0.4f, 1}, {2.5f, 0.38f, 0}, {0.1f, 30.0f, 3}, {0.7f, 10.0f, 7},
        {60.0f, 1.0f, 60}, {7.0f, 0.5f, 3}, {1000.0f, 0.05f, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountAt(Spawner(c.rate), c.seconds), c.expected) << c.rate << " per s for " << c.seconds;
    // Spread over the steps, not all at once: 2.5 per second in frames of a
    // tenth of a second gives 0, 0, 0, 1, ...
    Effect effect = MakeEffect(Spawner(2.5f));
    std::vector<int> counts;
    for (int frame = 0; frame < 20; ++frame) {
        effect.Update(0.1f);
        counts.push_back(effect.ParticleCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5}));
}

TEST(EffectSpawn, BurstsRepeatAndFireInTheStepThatStartsAtTheirTime)
{
    LayerSettings layer = Spawner(0.0f);
    layer.bursts.push_back(EffectBurst{0.5f, 10, 3, 0.25f});
    layer.bursts.push_back(EffectBurst{0.0f, 2, 1, 0.0f});
    struct Case {
        float seconds;
        int expected;
    };
    const Case cases[] = {{0.02f, 2}, {0.5f, 2}, {0.52f, 12}, {0.76f, 12}, {0.77f, 22}, {1.02f, 32}, {4.0f, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(CountAt(layer, c.seconds), c.expected) << c.seconds;
}

TEST(EffectSpawn, DurationLoopOneShotAndStartDelay)
{
    LayerSettings oneShot = Spawner(10.0f);
    oneShot.duration = 1.0f;
    oneShot.looping = false;
    oneShot.bursts.push_back(EffectBurst{0.0f, 4, 1, 0.0f});
    EXPECT_EQ(CountAt(oneShot, 0.5f), 9);
    EXPECT_EQ(CountAt(oneShot, 3.0f), 14);

    // Looping: the burst fires in every cycle, the rate runs on.
    LayerSettings looping = oneShot;
    looping.looping = true;
    EXPECT_EQ(CountAt(looping, 2.5f), 25 + 3 * 4);

    // Endless: bursts once, the rate for ever.
    LayerSettings endless = oneShot;
    endless.duration = 0.0f;
    EXPECT_EQ(CountAt(endless, 2.5f), 25 + 4);

    // Repetitions past the duration do not fire, in any cycle.
    LayerSettings cut = Spawner(0.0f);
    cut.duration = 1.0f;
    cut.looping = false;
    cut.bursts.push_back(EffectBurst{0.5f, 10, 5, 0.25f});
    EXPECT_EQ(CountAt(cut, 4.0f), 20);
    cut.looping = true;
    EXPECT_EQ(CountAt(cut, 2.9f), 60);

    // A start delay shifts all of it, bursts and the duration's end included.
    LayerSettings delayed = oneShot;
    delayed.startDelay = 1.0f;
    EXPECT_EQ(CountAt(delayed, 1.0f), 0);
    EXPECT_EQ(CountAt(delayed, 1.52f), 4 + 5);
    EXPECT_EQ(CountAt(delayed, 5.0f), 14);
}

TEST(EffectSpawn, IsFinishedWhenNothingLivesOrWillSpawn)
{
    // An explosion: one burst, particles of half a second.
    LayerSettings burst = Spawner(0.0f);
    burst.life = 0.5f;
    burst.duration = 0.2f;
    burst.looping = false;
    burst.startDelay = 0.3f;
    burst.bursts.push_back(EffectBurst{0.0f, 20, 1, 0.0f});
    Effect effect = MakeEffect(burst);
    EXPECT_FALSE(effect.IsFinished()) << "waiting for its delay";
    effect.Seek(0.33f);
    EXPECT_EQ(effect.ParticleCount(), 20);
    EXPECT_FALSE(effect.IsFinished());
    effect.Seek(0.6f);
    EXPECT_FALSE(effect.IsFinished()) << "particles still live";
    effect.Seek(0.85f);
    EXPECT_EQ(effect.ParticleCount(), 0);
    EXPECT_TRUE(effect.IsFinished());

    // A looping layer never finishes by itself.
    LayerSettings fountain = Spawner(30.0f);
    fountain.life = 0.1f;
    fountain.duration = 0.2f;
    Effect looping = MakeEffect(fountain);
    looping.Seek(10.0f);
    EXPECT_FALSE(looping.IsFinished());
}

TEST(EffectSpawn, StopLetsTheLiveOnesDieAndRestartStartsOver)
{
    LayerSettings fountain = Spawner(30.0f);
    fountain.life = ValueRange(0.5f, 1.0f);
    Effect effect = MakeEffect(fountain);
    const std::vector<float> fresh = LiveState(effect);
    effect.Update(2.0f);
    const int before = effect.ParticleCount();
    EXPECT_GT(before, 10);
    effect.Stop();
    effect.Update(0.25f);
    EXPECT_GT(effect.ParticleCount(), 0);
    EXPECT_LT(effect.ParticleCount(), before);
    EXPECT_FALSE(effect.IsFinished());
    effect.Update(1.0f);
    EXPECT_EQ(effect.ParticleCount(), 0);
    EXPECT_TRUE(effect.IsFinished());

    // Restart: the state it was made in, then the same run as the first.
    effect.Restart();
    EXPECT_EQ(LiveState(effect), fresh);
    EXPECT_FALSE(effect.IsFinished());
    Effect again = MakeEffect(fountain);
    effect.Update(2.0f);
    again.Update(2.0f);
    EXPECT_EQ(LiveState(effect), LiveState(again));
}

TEST(EffectSpawn, PoolCapacityCapsEverySpawn)
{
    LayerSettings layer = Spawner(1000.0f);
    layer.capacity = 10;
    layer.life = 0.5f;
    layer.bursts.push_back(EffectBurst{0.0f, 1000000, 3, 0.1f});
    Effect effect = MakeEffect(layer);
    // The ten live out their half second together; the pool empties and the
    // next step fills it again.
    bool emptied = false, refilled = false;
    for (int frame = 0; frame < 120; ++frame) {
        effect.Update(1.0f / 60.0f);
        ASSERT_LE(effect.ParticleCount(), 10);
        if (frame == 0) {
            EXPECT_EQ(effect.ParticleCount(), 10);
        }
        emptied = emptied || effect.ParticleCount() == 0;
        refilled = refilled || (emptied && effect.ParticleCount() == 10);
    }
    EXPECT_TRUE(refilled);

    // Two thousand million repetitions a nanosecond apart: counted, not walked.
    LayerSettings quick = layer;
    quick.rate = 0.0f;
    quick.life = 1000.0f;
    quick.bursts = {EffectBurst{0.0f, 1, 2000000000, 1e-9f}};
    Effect many = MakeEffect(quick);
    many.Seek(1.0f);
    EXPECT_EQ(many.ParticleCount(), 10);

    LayerSettings none = layer;
    none.capacity = -5;
    Effect empty = MakeEffect(none);
    empty.Update(1.0f);
    EXPECT_EQ(empty.ParticleCount(), 0);
}

TEST(ParticlePool, RemoveMovesTheLastParticleIntoTheGap)
{
    ParticlePool pool(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pool.Add(), i);
        for (int a = 0; a < ATTRIBUTE_COUNT; ++a)
            pool.Data(static_cast<ParticleAttribute>(a))[i] = 100.0f * a + i;
    }
    EXPECT_EQ(pool.Add(), -1);
    pool.Remove(0);
    ASSERT_EQ(pool.Count(), 2);
    for (int a = 0; a < ATTRIBUTE_COUNT; ++a) {
        EXPECT_EQ(pool.Data(static_cast<ParticleAttribute>(a))[0], 100.0f * a + 2) << a;
        EXPECT_EQ(pool.Data(static_cast<ParticleAttribute>(a))[1], 100.0f * a + 1) << a;
    }
    pool.Remove(1);
    pool.Remove(5);
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.Data(ATTRIBUTE_AGE)[0], 100.0f * ATTRIBUTE_AGE + 2);
}

}

namespace {

TEST(EffectEvents, BirthsAndDeathsOfTheLastStepUpToTheCapacity)
{
    LayerSettings layer;
    layer.capacity = 100;
    layer.rate = 0.0f;
    layer.duration = 0.0f;
    layer.bursts.push_back(EffectBurst{0.0f, 5, 1, 0.0f});
    layer.life = 0.5f;
    layer.speed = 2.0f;
    layer.shape.direction = DIRECTION_FIXED;
    layer.shape.fixedDirection = Vector3(0, 1, 0);
    layer.color = ColorRange(EffectColor{1.0f, 0.5f, 0.25f, 1.0f});
    layer.eventKinds = EVENT_MASK_BIRTH | EVENT_MASK_DEATH;
    layer.eventCapacity = 3;
    Effect effect = MakeEffect(layer);
    effect.Update(1.0f / 60.0f);
    const EffectEventList& events = effect.Layer(0).Events();
    ASSERT_EQ(events.Count(), 3);
    EXPECT_EQ(events.Dropped(), 2);
    EXPECT_EQ(events[0].kind, EVENT_BIRTH);
    EXPECT_FLOAT_EQ(events[0].velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(events[0].color.g, 0.5f);

    // Nothing happens in the steps between; all five die in the step that
    // takes them to half a second, at the place they reached.
    effect.Update(0.4f);
    EXPECT_EQ(effect.Layer(0).Events().Count(), 0);
    int deaths = 0;
    while (deaths == 0 && effect.ParticleCount() > 0) {
        effect.Update(1.0f / 60.0f);
        deaths = effect.Layer(0).Events().Count() + effect.Layer(0).Events().Dropped();
    }
    EXPECT_EQ(deaths, 5);
    EXPECT_EQ(effect.Layer(0).Events()[0].kind, EVENT_DEATH);
    EXPECT_NEAR(effect.Layer(0).Events()[0].position.y, 1.0f, 0.05f);

    // A layer that asks for births only keeps no deaths.
    layer.eventKinds = EVENT_MASK_BIRTH;
    Effect births = MakeEffect(layer);
    births.Seek(1.0f);
    EXPECT_EQ(births.Layer(0).Events().Count(), 0);
}

}
