// An effect that follows its file is drawn as the file now says once the
// follower's poll has taken the new version, with the manager's renderer
// made anew for it.
#include "EffectWindowTest.h"
#include "FreshFolder.h"
#include "effects/EffectFile.h"
#include "effects/EffectFileFollower.h"
#include "effects/EffectManager.h"
#include "scene/Frustum.h"

#include <chrono>
#include <thread>

namespace {

class EffectFollowDrawTest : public EffectWindowTest {
};

std::string ParticleFile(const std::string& path, const std::vector<LayerSettings>& layers)
{
    EffectSettings settings;
    settings.layers = layers;
    return EffectToText(settings, path);
}

TEST_F(EffectFollowDrawTest, AChangedColourOnDiskIsDrawnAfterThePoll)
{
    const std::string path = ::testing::TempDir() + "morva_follow_draw.xml";
    const LayerSettings red = StillParticle(Vector3(0, 0, -10), 2.0f, EffectColor{1, 0, 0, 1});
    Write(path, ParticleFile(path, {red}));

    EffectManager manager;
    EffectFileFollower follower;
    follower.SetManager(&manager);
    follower.Add(path);
    ASSERT_EQ(follower.Error(0), "");
    Effect& effect = follower.GetEffect(0);
    manager.Add(effect);
    Frustum frustum;
    frustum.Extract();
    follower.Poll(0);
    manager.Update(effect.StepSeconds(), frustum);
    manager.Draw(frustum, Vector3());
    ExpectPixel(CENTRE, CENTRE, 255, 0, 0);

    // The new version has more layers (a bigger one behind, out of sight
    // at the centre) and another colour: the old renderer's would not fit.
    LayerSettings green = StillParticle(Vector3(0, 0, -10), 2.0f, EffectColor{0, 1, 0, 1});
    LayerSettings blueBehind = StillParticle(Vector3(0, 0, -20), 12.0f, EffectColor{0, 0, 1, 1});
    blueBehind.capacity = 40;
    Rewrite(path, ParticleFile(path, {blueBehind, green}));
    ASSERT_EQ(follower.Poll(250), 1);
    ASSERT_EQ(effect.LayerCount(), 2);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager.Update(effect.StepSeconds(), frustum);
    manager.Draw(frustum, Vector3());
    ExpectPixel(CENTRE, CENTRE, 0, 255, 0);
    ExpectPixel(CENTRE + 30, CENTRE, 0, 0, 255);
    EXPECT_EQ(manager.DrawCallCount(), 2);
    manager.Remove(effect);
    std::remove(path.c_str());
}

} // namespace
