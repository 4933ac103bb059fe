// The first-person camera driven by real input: keys held and released as X
// input to the window, the pointer moved with SDL_WarpMouse.
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"
#include "scene/CameraManager.h"
#include "util/Utils.h"

#include "../ExpectMatrix.h"
#include "GlWindow.h"
#include "Process.h"
#include "TestManagers.h"

#include <GL/glew.h>
#include <cmath>
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

const int WIDTH = 256;
const int HEIGHT = 256;

class CameraGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlWindow::Open(WIDTH, HEIGHT);
        ASSERT_EQ(WIDTH, Managers::graphicsCore->GetWidth());
        events = Managers::eventManager;
        if (!managers)
            managers.emplace({MANAGER_UTILS});
        // Two timer updates 30 ms apart by the clock they are given.
        unsigned now = SDL_GetTicks();
        Managers::utils->UpdateFps(now);
        Managers::utils->UpdateFps(now + 30);
        frameTime = static_cast<float>(Managers::utils->GetFrameTime());
        ASSERT_NEAR(frameTime, 0.030f, 1e-4f);
        // Key input goes to the window under the pointer.
        PlaceMouse(WIDTH / 2, HEIGHT / 2);
        ReleaseKeys();
    }

    void TearDown() override { ReleaseKeys(); }
    static void TearDownTestSuite() { managers.reset(); }
    inline static std::optional<TestManagers> managers;

    void ReleaseKeys()
    {
        for (SDLKey key : {SDLK_w, SDLK_s, SDLK_a, SDLK_d})
            SetKey(key, false);
    }

    // Holds or releases a key as real X input and polls until SDL's key state
    // shows it.
    void SetKey(SDLKey key, bool down)
    {
        SendKey(key, down);
        for (int i = 0; i < 200 && KeyHeld(key) != down; ++i) {
            SDL_Delay(1);
            events->Poll();
        }
        ASSERT_EQ(down, KeyHeld(key)) << "key " << SDL_GetKeyName(key);
    }

    static void SendKey(SDLKey key, bool down)
    {
        std::string command = std::string("xdotool ") + (down ? "keydown " : "keyup ") + SDL_GetKeyName(key);
        ASSERT_EQ(0, Shell(command));
    }

    static bool KeyHeld(SDLKey key)
    {
        SDL_PumpEvents();
        return SDL_GetKeyState(nullptr)[key] != 0;
    }

    // Warps the pointer and polls until the event manager reports it there.
    void PlaceMouse(int x, int y)
    {
        SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
        for (int i = 0; i < 200 && (events->GetMouseX() != x || events->GetMouseY() != y); ++i) {
            SDL_Delay(1);
            events->Poll();
        }
        ASSERT_EQ(x, events->GetMouseX());
        ASSERT_EQ(y, events->GetMouseY());
    }

    // Where the pointer is now, straight from SDL.
    static void ActualMouse(int& x, int& y)
    {
        for (int i = 0; i < 20; ++i) {
            SDL_Delay(5);
            SDL_PumpEvents();
        }
        SDL_GetMouseState(&x, &y);
    }

    EventManager* events = nullptr;
    float frameTime = 0.0f;
};

TEST_F(CameraGl, WAndSMoveNothingBeforeTheFirstTurnWhileADStrafe)
{
    Camera camera;
    camera.Update();
    SetKey(SDLK_w, true);
    camera.Keyboard();
    SetKey(SDLK_w, false);
    SetKey(SDLK_s, true);
    camera.Keyboard();
    SetKey(SDLK_s, false);
    EXPECT_TRUE(camera.GetPosition().Equals(Vector3(150, 110, 150)));
    EXPECT_TRUE(camera.GetView().Equals(Vector3(1, 5, 1)));

    SetKey(SDLK_d, true);
    camera.Keyboard();
    Vector3 moved = camera.GetPosition() - Vector3(150, 110, 150);
    EXPECT_NEAR(200.0f * frameTime, Length(moved), 1e-2f);
    EXPECT_EQ(0.0f, moved.y);
    EXPECT_GT(Dot(moved, camera.GetStrafe()), 0.0f);

    // With the frame time given instead of the timer's: 200 · 0.125 units.
    Vector3 before = camera.GetPosition();
    camera.Update(0.125f);
    EXPECT_NEAR(25.0f, Distance(before, camera.GetPosition()), 1e-3f);
}

TEST_F(CameraGl, MouseAtTheCentreChangesNothingAndWarpsNothing)
{
    Camera camera;
    camera.Update();
    // The event manager saw the pointer at the centre; move the real pointer
    // elsewhere behind its back to see whether MouseLook warps it.
    SDL_WarpMouse(10, 20);
    camera.MouseLook();
    EXPECT_TRUE(camera.GetView().Equals(Vector3(1, 5, 1)));
    EXPECT_TRUE(camera.GetDirection().Equals(Vector3()));
    int x = -1, y = -1;
    ActualMouse(x, y);
    EXPECT_EQ(10, x);
    EXPECT_EQ(20, y);
}

TEST_F(CameraGl, MouseOffCentreTurnsTheViewAndWarpsBack)
{
    Camera camera;
    camera.Set(0, 0, 0, 0, 0, -10, 0, 1, 0);
    PlaceMouse(WIDTH / 2 - 20, HEIGHT / 2);
    camera.Update();
    // 20 pixels left: a yaw of 0.1 radians to the left, no pitch.
    Vector3 expected = Vector3(0, 0, -10).RotateY(0.1f * 180.0f / 3.14159265f);
    EXPECT_NEAR(expected.x, camera.GetView().x, 1e-4f);
    EXPECT_NEAR(0.0f, camera.GetView().y, 1e-5f);
    EXPECT_NEAR(expected.z, camera.GetView().z, 1e-4f);
    EXPECT_NEAR(1.0f, Length(camera.GetDirection()), 1e-6f);
    int x = -1, y = -1;
    ActualMouse(x, y);
    EXPECT_EQ(WIDTH / 2, x);
    EXPECT_EQ(HEIGHT / 2, y);

    // Pointer 10 pixels above the centre: a pitch of 0.05 radians upwards.
    camera.Set(0, 0, 0, 0, 0, -10, 0, 1, 0);
    PlaceMouse(WIDTH / 2, HEIGHT / 2 - 10);
    camera.MouseLook();
    EXPECT_NEAR(10.0f * std::sin(0.05f), camera.GetView().y, 1e-4f);
    EXPECT_NEAR(0.0f, camera.GetView().x, 1e-5f);
}

TEST_F(CameraGl, WMovesAlongTheViewAndWWithSCancels)
{
    Camera camera;
    camera.Set(0, 0, 0, 0, 0, -10, 0, 1, 0);
    PlaceMouse(WIDTH / 2 + 30, HEIGHT / 2 + 15);
    camera.Update();
    Vector3 direction = camera.GetDirection();
    ASSERT_NEAR(1.0f, Length(direction), 1e-6f);
    PlaceMouse(WIDTH / 2, HEIGHT / 2);

    SetKey(SDLK_w, true);
    camera.Update();
    Vector3 step = direction * (200.0f * frameTime);
    EXPECT_NEAR(step.x, camera.GetPosition().x, 1e-3f);
    EXPECT_NEAR(step.y, camera.GetPosition().y, 1e-3f);
    EXPECT_NEAR(step.z, camera.GetPosition().z, 1e-3f);

    Vector3 before = camera.GetPosition();
    Vector3 viewBefore = camera.GetView();
    SetKey(SDLK_s, true);
    SetKey(SDLK_a, true);
    SetKey(SDLK_d, true);
    camera.Update();
    EXPECT_NEAR(0.0f, Distance(before, camera.GetPosition()), 1e-3f);
    EXPECT_NEAR(0.0f, Distance(viewBefore, camera.GetView()), 1e-3f);
}

TEST_F(CameraGl, StrafingWithTheKeysKeepsTheHeight)
{
    Camera camera;
    camera.Set(0, 20, 0, 5, 0, -10, 0, 1, 0);
    SetKey(SDLK_a, true);
    for (int i = 0; i < 3; ++i)
        camera.Update();
    EXPECT_EQ(20.0f, camera.GetPosition().y);
    EXPECT_EQ(0.0f, camera.GetView().y);
    EXPECT_GT(Length(camera.GetPosition() - Vector3(0, 20, 0)), 0.0f);
}

TEST_F(CameraGl, WPressedWhileTheMouseMovesMovesTheCameraOnTheNextFrame)
{
    Camera camera;
    camera.Set(0, 0, 0, 0, 0, -10, 0, 1, 0);
    // A first turn gives the camera a direction to move along.
    PlaceMouse(WIDTH / 2 + 10, HEIGHT / 2);
    camera.Update();
    ASSERT_NEAR(1.0f, Length(camera.GetDirection()), 1e-6f);
    const float step = 200.0f * frameTime;

    // One frame of the engine: a poll takes one event, then the camera moves.
    auto frameAfterMouseMovesAndKey = [&](int moves, bool w) {
        for (int i = 0; i < moves; ++i)
            SDL_WarpMouse(static_cast<Uint16>(WIDTH / 2 - 5 - i), static_cast<Uint16>(HEIGHT / 2 + i));
        SendKey(SDLK_w, w);
        // Time for the X server to hand the key event over.
        SDL_Delay(30);
        Vector3 before = camera.GetPosition();
        events->Poll();
        camera.Update();
        return Distance(before, camera.GetPosition());
    };

    // Seven mouse moves queued ahead of the W press.
    EXPECT_NEAR(step, frameAfterMouseMovesAndKey(7, true), 1e-3f);
    // The mouse keeps moving: every frame moves while W is held...
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NEAR(step, frameAfterMouseMovesAndKey(3, true), 1e-3f) << "frame " << frame;
    // ...and the frame after the release moves no more.
    EXPECT_NEAR(0.0f, frameAfterMouseMovesAndKey(7, false), 1e-6f);
}

TEST(CameraManagerGl, ApplyTranslatesByTheCurrentCameraOnly)
{
    GlWindow::Open(WIDTH, HEIGHT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CameraManager manager;
    manager.Apply();
    Matrix4 m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    EXPECT_EQ(Matrix4(), m);

    manager.AddCamera(new Camera2D(5, -7));
    manager.Apply();
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    Matrix4 expected;
    expected.SetTranslation(Vector3(5, -7, 0));
    EXPECT_EQ(expected, m);
    glLoadIdentity();
}

} // namespace
