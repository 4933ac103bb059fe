// Window lists, flags, button fitting and sizes without a window: pictures
// that cannot be loaded are Textures without a picture and need no GL.
#include "CaptureOutput.h"
#include "core/Managers.h"
#include "gui/Animation.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

const char* const NO_PICTURE = "no/such/picture.png";

// The texture loader's console lines are not what these tests are about.
class GuiListTest : public ::testing::Test {
protected:
    // Returns a raw pointer the caller must own: each test either wraps it in a unique_ptr or
    // hands it to a WindowManager. The id defaults to -1 when a test does not care which id the
    // window has.
    Window* NewWindow(int left, int top, int right, int bottom, int id = -1)
    {
        return new Window(left, top, right, bottom, NO_PICTURE, false, 1.0f, 15, id, false);
    }
    // As a member it is built before each test body and destroyed after it, so it also covers the
    // output of windows destroyed at the end of a test.
    CaptureOutput quiet;
};

} // namespace

TEST_F(GuiListTest, AWindowStartsHiddenWithItsRectAndAnUnloadedBackgroundListed)
{
    std::unique_ptr<Window> window(NewWindow(10, 20, 210, 80, 4));
    EXPECT_EQ(window->GetLeft(), 10.0f);
    EXPECT_EQ(window->GetTop(), 20.0f);
    EXPECT_EQ(window->GetRight(), 210.0f);
    EXPECT_EQ(window->GetBottom(), 80.0f);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->IsActive());
    EXPECT_EQ(window->GetId(), 4);
    // The background is listed as picture 0 even though it could not be loaded; a texture name of
    // 0 means no GL texture was ever made.
    ASSERT_EQ(window->GetPictureCount(), 1);
    EXPECT_EQ(window->GetPicture(0)->GetTextureName(), 0u);
    window->AddPicture(NO_PICTURE, 5, 6, 0.5f);
    ASSERT_EQ(window->GetPictureCount(), 2);
    EXPECT_EQ(window->GetPicture(1)->GetX(), 5.0f);
    EXPECT_EQ(window->GetPicture(1)->GetY(), 6.0f);
    EXPECT_EQ(window->GetPicture(1)->GetAlpha(), 0.5f);
    // The indexes are below zero, one past the last picture, and far past it. Every getter must
    // return nullptr for them rather than read outside its list.
    for (int index : {-1, 2, 1 << 30}) {
        EXPECT_EQ(window->GetPicture(index), nullptr);
        EXPECT_EQ(window->GetPushButton(index), nullptr);
        EXPECT_EQ(window->GetToggleButton(index), nullptr);
        EXPECT_EQ(window->GetStaticText(index), nullptr);
    }
}

TEST_F(GuiListTest, ActiveAndVisibleFollowEachOther)
{
    WindowManager manager;
    Window* first = NewWindow(0, 0, 10, 10, 1);
    Window* second = NewWindow(0, 0, 10, 10, 2);
    // This window shares id 1 with the first, so ActivateWindow(1) must reach every window with
    // that id, not only the first one found.
    Window* third = NewWindow(0, 0, 10, 10, 1);
    for (Window* window : {first, second, third})
        manager.AddWindow(window);
    manager.ActivateWindow(1);
    EXPECT_TRUE(first->IsActive() && first->IsVisible());
    EXPECT_FALSE(second->IsActive() || second->IsVisible());
    EXPECT_TRUE(third->IsActive() && third->IsVisible());
    // Deactivating leaves windows visible: active and visible are cleared separately in this
    // direction.
    manager.DeactivateAll();
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(first->IsVisible());
    // In the other direction, hiding a window after activating it takes its active flag away too.
    first->SetActive(true);
    first->SetVisible(false);
    EXPECT_FALSE(first->IsActive());
}

TEST_F(GuiListTest, AWindowDeletedByItsCreatorLeavesTheManager)
{
    WindowManager manager;
    Window* kept = NewWindow(0, 0, 10, 10);
    Window* deleted = NewWindow(0, 0, 10, 10);
    manager.AddWindow(kept);
    manager.AddWindow(deleted);
    // The second add of the same pointer and the null pointer are both ignored, which is why the
    // count is 2 and not 4.
    manager.AddWindow(deleted);
    manager.AddWindow(nullptr);
    ASSERT_EQ(manager.GetWindowCount(), 2);
    // Deleting the window through its own pointer removes it from the manager's list. GetWindow
    // then returns nullptr one past the end and below zero.
    delete deleted;
    ASSERT_EQ(manager.GetWindowCount(), 1);
    EXPECT_EQ(manager.GetWindow(0), kept);
    EXPECT_EQ(manager.GetWindow(1), nullptr);
    EXPECT_EQ(manager.GetWindow(-1), nullptr);

    // A window handed to a second manager moves there: deleting that manager
    // deletes it, and the first one no longer lists it.
    auto other = std::make_unique<WindowManager>();
    // Adding kept to other takes it out of manager's list, so kept is listed only once.
    other->AddWindow(kept);
    EXPECT_EQ(manager.GetWindowCount(), 0);
    EXPECT_EQ(other->GetWindowCount(), 1);
    // Resetting other deletes kept. manager must not hold a pointer to it, or its own destruction
    // at the end of the test would touch freed memory.
    other.reset();
    EXPECT_EQ(manager.GetWindowCount(), 0);
}

TEST_F(GuiListTest, ButtonsStickingOutAreMovedBackInsideTheWindow)
{
    struct Case {
        const char* what;
        float x, y;
        float expectedX, expectedY;
    };
    // A window 100 x 50 placed away from the screen's corner; buttons 32 x 16.
    const Case cases[] = {
        {"inside", 10, 10, 10, 10},
        {"touching both edges", 68, 34, 68, 34},
        {"beyond the right edge", 90, 10, 68, 10},
        {"beyond the bottom edge", 10, 40, 10, 34},
        {"beyond both", 500, 500, 68, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window spans 300..400 by 200..250. The expected positions are relative to it: 100 -
        // 32 = 68 and 50 - 16 = 34, so x 90 is moved back to 68.
        std::unique_ptr<Window> window(NewWindow(300, 200, 400, 250));
        auto* push = new PushButton(NO_PICTURE, 1, c.x, c.y, 1);
        // The size is set before AddPushButton because fitting happens when the button is added,
        // using the size it has then.
        push->SetSize(32, 16);
        window->AddPushButton(push);
        EXPECT_EQ(push->GetX(), c.expectedX);
        EXPECT_EQ(push->GetY(), c.expectedY);

        auto* toggle = new ToggleButton(NO_PICTURE, 1, NO_PICTURE, 2, c.x, c.y, 2);
        toggle->SetSize(32, 16);
        window->AddToggleButton(toggle);
        EXPECT_EQ(toggle->GetX(), c.expectedX);
        EXPECT_EQ(toggle->GetY(), c.expectedY);
        // The toggled animation is moved along with the button, so both states are drawn at the
        // fitted place.
        EXPECT_EQ(toggle->GetToggledAnimation().GetX(), c.expectedX);
        EXPECT_EQ(toggle->GetToggledAnimation().GetY(), c.expectedY);

        // The same pointer twice would be deleted twice: it is held once.
        window->AddPushButton(push);
        window->AddToggleButton(toggle);
        // Each re-add was ignored, so each list still holds one button.
        EXPECT_EQ(window->GetPushButtonCount(), 1);
        EXPECT_EQ(window->GetToggleButtonCount(), 1);
    }
}

TEST_F(GuiListTest, SetSizeReachesEveryFrame)
{
    PushButton push(NO_PICTURE, 3, 0, 0, 1);
    push.SetSize(40, 20);
    EXPECT_EQ(push.GetWidth(), 40.0f);
    EXPECT_EQ(push.GetHeight(), 20.0f);
    // The second constructor argument gives three frames here, and SetSize must reach each of
    // them, not only the first.
    ASSERT_EQ(push.GetAnimation().GetFrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(push.GetFrame(i)->GetWidth(), 40.0f);
        EXPECT_EQ(push.GetFrame(i)->GetHeight(), 20.0f);
    }
    // Frame indexes run from 0 to count - 1; anything outside that range gives nullptr.
    EXPECT_EQ(push.GetFrame(3), nullptr);
    EXPECT_EQ(push.GetFrame(-1), nullptr);

    ToggleButton toggle(NO_PICTURE, 1, NO_PICTURE, 2, 0, 0, 1);
    toggle.SetSize(40, 20);
    EXPECT_EQ(toggle.GetWidth(), 40.0f);
    EXPECT_EQ(toggle.GetHeight(), 20.0f);
    EXPECT_EQ(toggle.GetToggledAnimation().GetFrame(1)->GetWidth(), 40.0f);
    // Positions are truncated toward zero: 12.75 becomes 12 and -3.5 becomes -3, not -4 as
    // flooring would give.
    toggle.SetX(12.75f);
    toggle.SetY(-3.5f);
    EXPECT_EQ(toggle.GetX(), 12.0f);
    EXPECT_EQ(toggle.GetY(), -3.0f);
    EXPECT_EQ(toggle.GetToggledAnimation().GetX(), 12.0f);
}

TEST_F(GuiListTest, AnimationsWithoutFramesAndIndexesOutsideThemDrawNothing)
{
    // A frame count of zero or below makes an animation with no frames. The picture name is never
    // loaded, so it does not matter.
    Animation empty("unused", 0, 0, 0);
    Animation negative("unused", -3, 0, 0);
    EXPECT_EQ(empty.GetFrameCount(), 0);
    EXPECT_EQ(negative.GetFrameCount(), 0);
    EXPECT_EQ(empty.GetWidth(), 0.0f);
    empty.PlayOnce();
    empty.PlayLoop();
    empty.DrawFrame(0);
    // With no frames, playing and drawing do nothing, and the current frame still reads 1.
    EXPECT_EQ(empty.GetCurrentFrame(), 1);

    Animation two(NO_PICTURE, 2, 0, 0);
    // Only 0 and 1 are frames of this two-frame animation, so 2 and -1 draw nothing instead of
    // indexing past the list.
    two.DrawFrame(2);
    two.DrawFrame(-1);
    EXPECT_EQ(two.GetFrame(0)->GetTextureName(), 0u);
}

TEST_F(GuiListTest, TheTitleIsAnOwnCopyOfTheText)
{
    std::unique_ptr<Window> window(NewWindow(0, 0, 10, 10));
    EXPECT_FALSE(window->HasTitle());
    {
        std::string text = "Settings %s";
        window->SetTitle(text.c_str(), 0, 1, 1, 1, 1, 4, 5);
        // The source string is overwritten after SetTitle. The title must still read the old text,
        // so SetTitle must have copied it, and %s is kept literally.
        text.assign(40, 'x');
    }
    EXPECT_EQ(window->GetTitle(), "Settings %s");
    EXPECT_EQ(window->GetTitleX(), 4.0f);
    // A null text clears the title instead of copying from it.
    window->SetTitle(nullptr, 0, 1, 1, 1, 1, 4, 5);
    EXPECT_FALSE(window->HasTitle());
}
