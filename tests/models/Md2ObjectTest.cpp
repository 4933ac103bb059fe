// The MD2 object's animation by time, its loading failures and its place in
// the 3D object record, without a window.
#include "CaptureOutput.h"
#include "models/Md2Object.h"
#include "scene/GameObject3D.h"
#include "util/StartupFailure.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

std::string Data(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/md2/" + name;
}

// The frames an object shows when the timer runs a whole frame's time apart,
// starting one frame's time after `start` milliseconds (where the timer is
// called first, which starts its clock when it had not run).
std::vector<int> Frames(Md2Object& object, int count, float msPerFrame, float start = 0.0f)
{
    std::vector<int> frames;
    object.FrameTimer(start);
    for (int i = 1; i <= count; ++i) {
        object.FrameTimer(start + i * msPerFrame);
        frames.push_back(object.CurrentFrame());
    }
    return frames;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> frames;
    for (int i = from; i <= to; ++i)
        frames.push_back(i);
    return frames;
}

} // namespace

TEST(Md2Object, StandCyclesFramesZeroToThirtyNineAndRunFortyToFortyFive)
{
    Md2Object object;
    object.Load(Data("animated.md2").c_str(), nullptr);
    ASSERT_EQ(object.model.animationCount, 2);

    std::vector<int> stand = Range(1, 39);
    stand.push_back(0);
    stand.push_back(1);
    EXPECT_EQ(Frames(object, 41, 200.0f), stand);

    object.SetAnimation(1);
    EXPECT_EQ(object.CurrentFrame(), 40);
    std::vector<int> run = {41, 42, 43, 44, 45, 40, 41};
    EXPECT_EQ(Frames(object, 7, 200.0f, 41 * 200.0f), run);

    // One past the last animation is the first, and so is one before the first.
    object.SetAnimation(object.model.animationCount);
    EXPECT_EQ(object.model.currentAnimation, 0);
    EXPECT_EQ(object.CurrentFrame(), 0);
    object.SetAnimation(-1);
    EXPECT_EQ(object.model.currentAnimation, 1);
}

TEST(Md2Object, TheFrameAdvancesAfterOneFramesTimeAtTheSetSpeed)
{
    struct Case {
        float speed;
        float msPerFrame;
    };
    for (const Case& c : {Case{5.0f, 200.0f}, Case{10.0f, 100.0f}}) {
        SCOPED_TRACE(c.speed);
        Md2Object object;
        object.Load(Data("animated.md2").c_str(), nullptr);
        if (c.speed != 5.0f)
            object.SetAnimationSpeed(c.speed);
        EXPECT_FLOAT_EQ(object.GetAnimationSpeed(), c.speed);

        EXPECT_FLOAT_EQ(object.FrameTimer(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(object.FrameTimer(c.msPerFrame * 0.25f), 0.25f);
        EXPECT_FLOAT_EQ(object.FrameTimer(c.msPerFrame * 0.75f), 0.75f);
        EXPECT_EQ(object.CurrentFrame(), 0);
        EXPECT_FLOAT_EQ(object.FrameTimer(c.msPerFrame - 1.0f), (c.msPerFrame - 1.0f) / c.msPerFrame);
        EXPECT_EQ(object.CurrentFrame(), 0);
        // The call that advances gives 1 or more and restarts the count.
        EXPECT_FLOAT_EQ(object.FrameTimer(c.msPerFrame), 1.0f);
        EXPECT_EQ(object.CurrentFrame(), 1);
        EXPECT_FLOAT_EQ(object.lastTime, c.msPerFrame);
        EXPECT_FLOAT_EQ(object.FrameTimer(c.msPerFrame * 1.5f), 0.5f);
        EXPECT_EQ(object.CurrentFrame(), 1);
        // Many frames' time at once (the model was out of view) moves it one
        // frame on, drawn at that frame; time running back holds it there.
        EXPECT_FLOAT_EQ(object.FrameTimer(c.msPerFrame * 20.0f), 1.0f);
        EXPECT_EQ(object.CurrentFrame(), 2);
        EXPECT_FLOAT_EQ(object.FrameTimer(c.msPerFrame * 19.0f), 0.0f);
        EXPECT_EQ(object.CurrentFrame(), 2);
    }

    // The clock starts at the first call, however late that is.
    Md2Object late;
    late.Load(Data("animated.md2").c_str(), nullptr);
    EXPECT_FLOAT_EQ(late.FrameTimer(5000.0f), 0.0f);
    EXPECT_EQ(late.CurrentFrame(), 0);
    EXPECT_FLOAT_EQ(late.FrameTimer(5050.0f), 0.25f);
}

TEST(Md2Object, AModelOfOneFrameOrWithoutAnimationsStaysOnItsFirstFrame)
{
    Md2Object object;
    object.Load(Data("single.md2").c_str(), nullptr);
    ASSERT_EQ(object.model.objects.size(), 1u);
    EXPECT_EQ(object.model.animationCount, 1);
    object.SetAnimation(3);
    EXPECT_EQ(Frames(object, 3, 200.0f), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(object.NextFrame(), 0);
    object.model.animations.clear();
    object.model.animationCount = 0;
    object.SetAnimation(1);
    EXPECT_EQ(Frames(object, 3, 200.0f, 600.0f), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(object.NextFrame(), 0);

    // Frames out of the model's range, from the record or from the names,
    // fall back to the first frame.
    Md2Object moved;
    moved.Load(Data("move.md2").c_str(), nullptr);
    ASSERT_EQ(moved.model.animationCount, 1);
    moved.model.currentFrame = 7;
    EXPECT_EQ(moved.CurrentFrame(), 0);
    EXPECT_EQ(moved.NextFrame(), 1);
    moved.model.animations[0] = Md2Animation{"x", -1, 0};
    EXPECT_EQ(moved.NextFrame(), 0);
    moved.model.animations[0] = Md2Animation{"x", 5, 1};
    moved.model.currentFrame = 0;
    EXPECT_EQ(moved.NextFrame(), 0);
}

TEST(Md2Object, FailedLoadsPrintTheMessageQuitSdlAndKeepAnEmptyModel)
{
    struct Case {
        std::string file;
        std::string message;
    };
    const std::string png = Data("red.png");
    const std::vector<Case> cases = {
        {Data("missing.md2"), "Unable to find the file: " + Data("missing.md2") + "!\n"},
        {png, "Invalid file format (Version not 8): " + png + "!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StartupFailure::ClearSdlQuit();
        GameObject3D object;
        CaptureOutput err(CaptureOutput::STDERR);
        object.LoadMd2Object(c.file.c_str(), png.c_str());
        EXPECT_EQ(err.Finish(), c.message);
        EXPECT_TRUE(StartupFailure::SdlWasQuit());
        ASSERT_NE(object.GetMd2(), nullptr);
        EXPECT_TRUE(object.GetMd2()->model.objects.empty());
        EXPECT_TRUE(object.GetMd2()->model.materials.empty());
        EXPECT_EQ(object.GetMd2()->texture, 0u);
        EXPECT_EQ(object.GetPolygonCount(), 0u);
    }
    StartupFailure::ClearSdlQuit();
}

TEST(Md2Object, WithoutASkinNoMaterialAndTextureZero)
{
    CaptureOutput out;
    CaptureOutput err(CaptureOutput::STDERR);
    Md2Object object;
    object.Load(Data("animated.md2").c_str(), "");
    EXPECT_EQ(object.model.materialCount, 0);
    EXPECT_EQ(object.texture, 0u);
    EXPECT_FLOAT_EQ(object.halfDepth, 1.0f);
    EXPECT_EQ(err.Finish(), "");
    EXPECT_EQ(out.Finish(), "");
}

TEST(Md2Object, GameObjectCountsPolygonsAndPlacesTheCurrentFramesBox)
{
    GameObject3D object;
    object.LoadMd2Object(Data("animated.md2").c_str(), nullptr);
    EXPECT_EQ(object.GetKind(), KIND_MD2);
    EXPECT_EQ(object.GetPolygonCount(), 4u);

    // Placed at load, before any setter: frame 0 spans x, z in [-1, 1] and
    // y in [0, 1].
    EXPECT_FLOAT_EQ(object.GetBoundsMin().y, 0.0f);
    EXPECT_FLOAT_EQ(object.GetBoundsMax().y, 1.0f);

    // Turned by 45 degrees and moved: the box around all eight corners.
    object.SetShadowDirty(false);
    object.SetRotationAngle(45.0f);
    EXPECT_TRUE(object.IsShadowDirty());
    object.SetPosition(10.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(object.GetPosition().x, 10.0f);
    EXPECT_NEAR(object.GetBoundsMin().x, 10.0f - std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(object.GetBoundsMax().x, 10.0f + std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(object.GetBoundsMin().z, -std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(object.GetBoundsMax().z, std::sqrt(2.0f), 1e-5f);

    // The box follows the animation: run's first frame stands taller.
    object.SetAnimation(1);
    EXPECT_FLOAT_EQ(object.GetBoundsMax().y, 11.0f);
    object.SetAnimationSpeed(10.0f);
    EXPECT_FLOAT_EQ(object.GetMd2()->GetAnimationSpeed(), 10.0f);
    object.GetMd2()->FrameTimer(0.0f);
    object.GetMd2()->FrameTimer(100.0f);
    EXPECT_EQ(object.GetMd2()->CurrentFrame(), 41);
    EXPECT_FLOAT_EQ(object.GetBoundsMax().y, 11.25f);
}
