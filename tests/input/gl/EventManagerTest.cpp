// The event manager fed with events pushed into the real SDL queue of a window.
#include "GlWindow.h"
#include "core/Managers.h"
#include "input/EventManager.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture from gtest, so its EventManager starts with no keys or buttons
// held, and its events come from the window's real SDL queue.
class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlWindow::Open(256, 256);
        // Drains whatever is already queued, such as events from opening the window or ones a
        // previous test left unread, so that each Poll in a test reads only the events that test
        // pushed.
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
    }

    static void PushKey(Uint8 type, SDLKey key)
    {
        // Zeroed first, so every field but the type and key symbol is zero.
        SDL_Event event = {};
        event.type = type;
        event.key.type = type;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    static void PushButton(Uint8 type, Uint8 button)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.type = type;
        event.button.button = button;
        SDL_PushEvent(&event);
    }

    static void PushQuit()
    {
        SDL_Event event = {};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

    EventManager events;
};

} // namespace

TEST_F(EventManagerTest, StartsEmptyAndAnEmptyQueueChangesNothing)
{
    EXPECT_FALSE(events.HasEvent());
    EXPECT_EQ(events.GetWidgetMark(), -1);
    events.Poll();
    EXPECT_FALSE(events.HasEvent());
    EXPECT_TRUE(events.LastInputIs(INPUT_NONE));
    // Every code from 0 to KEY_COUNT - 1 is up on a fresh manager.
    for (int code = 0; code < EventManager::KEY_COUNT; ++code)
        ASSERT_FALSE(events.IsKeyDown(code)) << code;
}

TEST_F(EventManagerTest, TakesOneEventPerPollInQueueOrder)
{
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushKey(SDL_KEYUP, SDLK_a);

    events.Poll();
    EXPECT_TRUE(events.HasEvent());
    EXPECT_TRUE(events.LastInputIs(INPUT_KEY_DOWN));
    EXPECT_TRUE(events.IsKeyDown(SDLK_a));

    // The second Poll takes the key-up: the key is released, and the last input reads as
    // INPUT_NONE rather than as a key-up kind.
    events.Poll();
    EXPECT_TRUE(events.HasEvent());
    EXPECT_FALSE(events.IsKeyDown(SDLK_a));
    EXPECT_TRUE(events.LastInputIs(INPUT_NONE));

    // The queue is now empty, so HasEvent turns false.
    events.Poll();
    EXPECT_FALSE(events.HasEvent());
}

TEST_F(EventManagerTest, WithoutANewEventTheLastInputRepeats)
{
    PushQuit();
    events.Poll();
    EXPECT_TRUE(events.HasEvent());
    EXPECT_TRUE(events.LastInputIs(INPUT_QUIT));
    // Polls that find no event clear HasEvent but keep the last input kind, here INPUT_QUIT, for
    // as many frames as they run.
    for (int frame = 0; frame < 3; ++frame) {
        events.Poll();
        EXPECT_FALSE(events.HasEvent());
        EXPECT_TRUE(events.LastInputIs(INPUT_QUIT));
    }

    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    events.Poll();
    // The first Poll takes the key-down; the second finds nothing and the key-down kind repeats.
    events.Poll();
    EXPECT_FALSE(events.HasEvent());
    EXPECT_TRUE(events.LastInputIs(INPUT_KEY_DOWN));
    EXPECT_TRUE(events.IsKeyDown(SDLK_ESCAPE));
}

TEST_F(EventManagerTest, MouseButtons)
{
    struct Case {
        Uint8 type;
        Uint8 button;
        InputKind kind;
        bool left;
        bool right;
    };
    // Run in order, so button state accumulates: left stays held through the right press, a middle
    // press or release changes neither flag and gives INPUT_NONE, and each release clears only its
    // own button.
    const Case cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, INPUT_LEFT_DOWN, true, false},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, INPUT_RIGHT_DOWN, true, true},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, INPUT_NONE, true, true},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, INPUT_LEFT_UP, false, true},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, INPUT_NONE, false, true},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, INPUT_RIGHT_UP, false, false},
    };
    for (const Case& c : cases) {
        PushButton(c.type, c.button);
        events.Poll();
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " button " << int(c.button));
        EXPECT_TRUE(events.HasEvent());
        EXPECT_TRUE(events.LastInputIs(c.kind));
        EXPECT_EQ(events.IsLeftButtonDown(), c.left);
        EXPECT_EQ(events.IsRightButtonDown(), c.right);
    }
}

TEST_F(EventManagerTest, WarpMouseShowsAtTheNextPollsWithItsDelta)
{
    events.WarpMouse(10, 20);
    // The warp reaches SDL's pointer state only later, so Poll is repeated up to 20 times until
    // the new position shows.
    for (int i = 0; i < 20 && !(events.GetMouseX() == 10 && events.GetMouseY() == 20); ++i)
        events.Poll();
    ASSERT_EQ(events.GetMouseX(), 10);
    ASSERT_EQ(events.GetMouseY(), 20);
    // With no further movement, the next Poll reports no motion.
    events.Poll();
    EXPECT_FALSE(events.MouseMoved());

    events.WarpMouse(130, 70);
    // The stored position does not change until a Poll reads the pointer.
    EXPECT_EQ(events.GetMouseX(), 10);
    EXPECT_EQ(events.GetMouseY(), 20);
    int polls = 0;
    do {
        events.Poll();
    } while (!events.MouseMoved() && ++polls < 20);
    EXPECT_TRUE(events.MouseMoved());
    EXPECT_EQ(events.GetMouseX(), 130);
    EXPECT_EQ(events.GetMouseY(), 70);
    // The delta is the new position minus the previous one: 130 - 10 = 120 and 70 - 20 = 50.
    EXPECT_EQ(events.GetMouseDeltaX(), 120);
    EXPECT_EQ(events.GetMouseDeltaY(), 50);
}

TEST_F(EventManagerTest, WidgetMarkLastsOneFrameAndKeyCodesAreBounded)
{
    events.SetWidgetMark(7);
    EXPECT_EQ(events.GetWidgetMark(), 7);
    // A mark set during a frame is cleared by the next Poll, back to -1.
    events.Poll();
    EXPECT_EQ(events.GetWidgetMark(), -1);

    // Codes outside 0..KEY_COUNT - 1 read as up.
    EXPECT_FALSE(events.IsKeyDown(-1));
    EXPECT_FALSE(events.IsKeyDown(EventManager::KEY_COUNT));
    EXPECT_FALSE(events.IsKeyDown(100000));
}
