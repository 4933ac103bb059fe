// The effects gallery's time keys on real effects, as its frame loop runs
// them: pause holds every particle still, a step runs exactly one simulation
// step, restart goes back to the start time, and the time scale has its ends.
#include "../effects/EffectFixtures.h"
#include "GalleryClock.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

const float FRAME = 1.0f / 50.0f;

LayerSettings Stream()
{
    LayerSettings layer;
    layer.capacity = 200;
    layer.rate = 40.0f;
    layer.life = ValueRange(0.5f, 1.5f);
    layer.speed = ValueRange(1.0f, 3.0f);
    layer.shape.direction = DIRECTION_CONE;
    layer.shape.spreadAngle = 30.0f;
    layer.forces.push_back(EffectForce::Gravity(Vector3(0.0f, -9.8f, 0.0f)));
    return layer;
}

// Two effects, as the gallery has several, each with its own seed.
struct Gallery {
    Effect first = MakeEffect(Stream(), 7);
    Effect second = MakeEffect(Stream(), 8);
    std::vector<Effect*> all{&first, &second};
    GalleryClock clock;

    // One frame of the gallery's loop.
    void Frame(float seconds = FRAME)
    {
        float simulated = clock.Advance(all, seconds);
        for (Effect* effect : all)
            effect->Update(simulated);
    }
    std::vector<float> State() const
    {
        std::vector<float> state = LiveState(first);
        std::vector<float> more = LiveState(second);
        state.insert(state.end(), more.begin(), more.end());
        return state;
    }
};

} // namespace

TEST(GalleryClock, PauseHoldsEveryParticleStillUntilPressedAgain)
{
    Gallery gallery;
    for (int i = 0; i < 30; ++i)
        gallery.Frame();
    gallery.clock.Press(GALLERY_KEY_PAUSE);
    EXPECT_TRUE(gallery.clock.Paused());
    std::vector<float> held = gallery.State();
    ASSERT_GT(gallery.first.ParticleCount(), 0);
    for (int i = 0; i < 10; ++i)
        gallery.Frame();
    EXPECT_EQ(gallery.State(), held);

    gallery.clock.Press(GALLERY_KEY_PAUSE);
    EXPECT_FALSE(gallery.clock.Paused());
    gallery.Frame();
    EXPECT_NE(gallery.State(), held);
}

TEST(GalleryClock, EachStepRunsOneSimulationStepAndPauses)
{
    Gallery gallery;
    for (int i = 0; i < 30; ++i)
        gallery.Frame();
    const std::int64_t steps = gallery.first.StepCount();

    // A step from a running gallery pauses it after that one step.
    gallery.clock.Press(GALLERY_KEY_STEP);
    gallery.Frame();
    EXPECT_TRUE(gallery.clock.Paused());
    EXPECT_EQ(gallery.first.StepCount(), steps + 1);
    EXPECT_EQ(gallery.second.StepCount(), steps + 1);
    std::vector<float> stepped = gallery.State();
    gallery.Frame();
    EXPECT_EQ(gallery.State(), stepped);

    // Two presses before a frame are two steps; frames after them none.
    gallery.clock.Press(GALLERY_KEY_STEP);
    gallery.clock.Press(GALLERY_KEY_STEP);
    gallery.Frame(0.5f);
    gallery.Frame(0.5f);
    EXPECT_EQ(gallery.first.StepCount(), steps + 3);
}

TEST(GalleryClock, RestartGoesBackToTheStartTimeFromAnyState)
{
    for (float start : {0.0f, 2.0f}) {
        SCOPED_TRACE(start);
        Gallery fresh;
        fresh.first.Seek(start);
        fresh.second.Seek(start);

        Gallery gallery;
        gallery.clock.SetStartSeconds(start);
        for (int i = 0; i < 45; ++i)
            gallery.Frame();
        gallery.clock.Press(GALLERY_KEY_PAUSE);
        gallery.clock.Press(GALLERY_KEY_RESTART);
        gallery.Frame();
        // Still paused: the effects stand at the start.
        EXPECT_EQ(gallery.State(), fresh.State());
        EXPECT_EQ(gallery.first.StepCount(), fresh.first.StepCount());

        // Running again from there is running from the start.
        gallery.clock.Press(GALLERY_KEY_PAUSE);
        for (int i = 0; i < 5; ++i) {
            gallery.Frame();
            fresh.Frame();
        }
        EXPECT_EQ(gallery.State(), fresh.State());
    }
}

TEST(GalleryClock, TimeScaleRunsFromAQuarterToFourTimesAndScalesTheFrame)
{
    struct Case {
        std::vector<GalleryKey> keys;
        float scale;
    };
    const Case cases[] = {
        {{}, 1.0f},
        {{GALLERY_KEY_SLOWER}, 0.5f},
        {{GALLERY_KEY_SLOWER, GALLERY_KEY_SLOWER, GALLERY_KEY_SLOWER}, 0.25f},
        {{GALLERY_KEY_FASTER}, 2.0f},
        {{GALLERY_KEY_FASTER, GALLERY_KEY_FASTER, GALLERY_KEY_FASTER}, 4.0f},
        {{GALLERY_KEY_FASTER, GALLERY_KEY_FASTER, GALLERY_KEY_FASTER, GALLERY_KEY_SLOWER}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Gallery gallery;
        for (GalleryKey key : c.keys)
            gallery.clock.Press(key);
        EXPECT_FLOAT_EQ(gallery.clock.Scale(), c.scale);
        EXPECT_FLOAT_EQ(gallery.clock.Advance(gallery.all, 0.1f), 0.1f * c.scale);
    }
}
