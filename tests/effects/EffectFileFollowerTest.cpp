// Effects that follow their files: writes, renames over the file, broken and
// mended saves, deletion, restart against carrying on, the cost of a check.
#include "HeapWatchRecord.h"

#include "CaptureOutput.h"
#include "FreshFolder.h"
#include "effects/EffectFileFollower.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::string EffectWithRate(const char* rate)
{
    return std::string("<effect version=\"1\">\n  <layer rate=\"") + rate + "\" capacity=\"500\"/>\n</effect>\n";
}

float RateOf(const Effect& effect)
{
    return effect.LayerCount() == 1 ? effect.Layer(0).Settings().rate : -1.0f;
}

class EffectFileFollowerTest : public FreshFolderTest {
protected:
    EffectFileFollowerTest() : FreshFolderTest("morva_follower_") {}
};

TEST_F(EffectFileFollowerTest, FollowsWritesRenamesBrokenSavesAndDeletion)
{
    const std::string path = PathOf("fire.xml");
    Write(path, EffectWithRate("20"));
    EffectFileFollower follower;
    ASSERT_EQ(follower.Add(path), 0u);
    Effect& effect = follower.GetEffect(0);
    ASSERT_EQ(RateOf(effect), 20.0f);
    EXPECT_EQ(follower.Error(0), "");
    effect.SetPosition(Vector3(1, 2, 3));
    EXPECT_EQ(follower.Poll(0), 0);

    // The same size, at once: taken by the first check due, not before.
    Rewrite(path, EffectWithRate("30"));
    EXPECT_EQ(follower.Poll(100), 0);
    EXPECT_EQ(RateOf(effect), 20.0f);
    EXPECT_EQ(follower.Poll(250), 1);
    EXPECT_EQ(&follower.GetEffect(0), &effect);
    EXPECT_EQ(RateOf(effect), 30.0f);
    EXPECT_EQ(effect.Position(), Vector3(1, 2, 3));
    EXPECT_EQ(follower.ReloadCount(0), 1);

    // An editor's save: a temporary file renamed over the file.
    const std::string temporary = PathOf("fire.xml.tmp");
    Write(temporary, EffectWithRate("45"));
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
    EXPECT_EQ(follower.Poll(500), 1);
    EXPECT_EQ(RateOf(effect), 45.0f);

    // A broken save keeps the running effect; its error with the place is
    // kept and printed once.
    {
        CaptureOutput errors(CaptureOutput::STDERR);
        Rewrite(path, EffectWithRate("fast"));
        EXPECT_EQ(follower.Poll(750), 0);
        EXPECT_EQ(follower.Poll(1000), 0);
        EXPECT_EQ(follower.Poll(1250), 0);
        const std::string expected = path + ":2:10: \"rate\" is not a number: \"fast\"";
        EXPECT_EQ(follower.Error(0), expected);
        EXPECT_EQ(errors.Finish(), "\"" + path + "\": " + expected + "\n");
    }
    EXPECT_EQ(RateOf(effect), 45.0f);
    EXPECT_EQ(effect.Position(), Vector3(1, 2, 3));

    // Mended: replaced, and the error clears.
    Rewrite(path, EffectWithRate("60"));
    EXPECT_EQ(follower.Poll(1500), 1);
    EXPECT_EQ(RateOf(effect), 60.0f);
    EXPECT_EQ(follower.Error(0), "");

    // Deleted: the effect stays, said once.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    {
        CaptureOutput errors(CaptureOutput::STDERR);
        EXPECT_EQ(follower.Poll(1750), 0);
        EXPECT_EQ(follower.Poll(2000), 0);
        EXPECT_EQ(errors.Finish(), "\"" + path + "\" was deleted; keeping what was loaded from it\n");
    }
    EXPECT_TRUE(follower.Deleted(0));
    EXPECT_EQ(RateOf(effect), 60.0f);

    // Back again: followed as before.
    Write(path, EffectWithRate("70"));
    EXPECT_EQ(follower.Poll(2250), 1);
    EXPECT_EQ(RateOf(effect), 70.0f);
    EXPECT_FALSE(follower.Deleted(0));
}

TEST_F(EffectFileFollowerTest, ABrokenFirstVersionGivesAnEmptyEffectFilledWhenMended)
{
    const std::string path = PathOf("smoke.xml");
    Write(path, "<effect version=\"1\">\n  <layer>\n");
    EffectFileFollower follower;
    CaptureOutput errors(CaptureOutput::STDERR);
    follower.Add(path);
    errors.Finish();
    Effect& effect = follower.GetEffect(0);
    EXPECT_EQ(effect.LayerCount(), 0);
    EXPECT_EQ(follower.Error(0).rfind(path + ":3:1: not well-formed XML", 0), 0u) << follower.Error(0);
    effect.Update(1.0f); // an empty effect runs harmlessly

    follower.Poll(0);
    Rewrite(path, EffectWithRate("5"));
    EXPECT_EQ(follower.Poll(250), 1);
    EXPECT_EQ(&follower.GetEffect(0), &effect);
    EXPECT_EQ(RateOf(effect), 5.0f);
    EXPECT_EQ(follower.Error(0), "");

    // A missing file: the reader's reason, not a stale message.
    EffectFileFollower missing;
    CaptureOutput more(CaptureOutput::STDERR);
    missing.Add(PathOf("nothing.xml"));
    more.Finish();
    EXPECT_NE(missing.Error(0).find("nothing.xml"), std::string::npos);
    EXPECT_EQ(missing.GetEffect(0).LayerCount(), 0);
}

TEST_F(EffectFileFollowerTest, RestartsOrCarriesOnAtTheRunningTime)
{
    for (EffectReloadMode mode : {RELOAD_RESTART, RELOAD_CARRY_ON}) {
        SCOPED_TRACE(mode);
        const std::string path = PathOf("rain.xml");
        Write(path, EffectWithRate("20"));
        EffectFileFollower follower;
        follower.SetMode(mode);
        follower.Add(path);
        Effect& effect = follower.GetEffect(0);
        effect.Update(2.0f);
        ASSERT_EQ(effect.StepCount(), 120);
        follower.Poll(0);
        Rewrite(path, EffectWithRate("40"));
        ASSERT_EQ(follower.Poll(250), 1);

        EffectSettings settings;
        settings.layers.push_back(effect.Layer(0).Settings());
        Effect expected(settings);
        if (mode == RELOAD_CARRY_ON) {
            expected.Update(2.0f);
            EXPECT_DOUBLE_EQ(effect.Seconds(), 2.0);
        } else {
            EXPECT_EQ(effect.Seconds(), 0.0);
        }
        EXPECT_EQ(effect.StepCount(), expected.StepCount());
        EXPECT_EQ(effect.ParticleCount(), expected.ParticleCount());
        EXPECT_EQ(mode == RELOAD_CARRY_ON, effect.ParticleCount() > 0);
    }
}

TEST_F(EffectFileFollowerTest, ChecksCostAFewStatusCallsASecondAndNoAllocation)
{
    int calls = 0;
    auto counted = [&calls](const char* path, FileStatus& status) {
        ++calls;
        return ReadFileStatus(path, status);
    };
    EffectFileFollower follower(250, counted);
    const char* names[] = {"a.xml", "b.xml", "c.xml"};
    for (const char* name : names) {
        Write(PathOf(name), EffectWithRate("10"));
        follower.Add(PathOf(name));
    }
    calls = 0;
    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    int replaced = 0;
    // A second of frames at 60 a second (in whole milliseconds).
    for (int frame = 0; frame < 60; ++frame)
        replaced += follower.Poll(frame * 1000 / 60);
    HeapWatch::counting = false;
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(HeapWatch::allocations, 0);
    // Checks at 0, 250, 500 and 750 ms: one call per file each.
    EXPECT_EQ(calls, 4 * 3);
}

} // namespace
