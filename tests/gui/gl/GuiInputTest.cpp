// GUI windows driven by real input: the pointer is warped on the X display
// (SDL reads it back from the server) and left-button events are pushed into
// SDL's queue; every frame polls the EventManager, draws the windows and reads
// the pixels back.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "MouseInput.h"
#include "PixelIs.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "gui/Animation.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The GL window is SIZE pixels square; SetUp parks the pointer on its last pixel.
const int SIZE = 256;

std::string Fixture(const std::string& name)
{
    // MORVA_TEST_DATA is expected to be defined at build time as the directory holding the test
    // pictures.
    return std::string(MORVA_TEST_DATA) + "/gui/" + name;
}

const Colour BLACK = {0, 0, 0};
const Colour RED = {255, 0, 0};
const Colour BLUE = {0, 0, 255};
const Colour YELLOW = {255, 255, 0};
const Colour WHITE = {255, 255, 255};
const Colour MAGENTA = {255, 0, 255};
// The pixel colour the tests expect to read back where a window with grey128.png as its background
// is drawn.
const Colour GREY = {64, 64, 64};

using MouseInput::MoveMouse;
using MouseInput::PushLeftButton;

class GuiInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GL window is opened before the managers are made, so their shader and font loading
        // runs with it already open.
        GlWindow::Open(SIZE, SIZE);
        CaptureOutput quiet;
        // The managers live for the whole suite and are destroyed once in TearDownTestSuite. Only
        // their loading output is captured, because quiet ends with this function.
        managers.emplace({MANAGER_TEXTURE_MANAGER, MANAGER_SHADER_MANAGER, MANAGER_FONT_MANAGER});
        Managers::shaderManager->LoadBuiltinShaders();
        Managers::fontManager->LoadFont("Data/Font/font.tga");
    }
    static void TearDownTestSuite() { managers.reset(); }

    // The pointer starts each test in the far corner, away from every widget, so nothing begins
    // hovered from where the last test left it.
    void SetUp() override { MoveMouse(SIZE - 1, SIZE - 1); }

    // One frame as the engine runs it: poll, 2D overlay, the windows, whose
    // button animations go by SDL's clock.
    void Frame() { Frame(0, false); }
    // The same with the animations' clock given, in milliseconds since SDL
    // started.
    void Frame(unsigned nowMilliseconds) { Frame(nowMilliseconds, true); }

    void Frame(unsigned nowMilliseconds, bool clockGiven)
    {
        Managers::eventManager->Poll();
        // Any error left over from earlier calls is discarded here, so the check after DrawWindows
        // sees only errors raised by this frame's 2D setup and drawing.
        glGetError();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Managers::graphicsCore->Begin2D();
        glLoadIdentity();
        if (clockGiven)
            gui.DrawWindows(nowMilliseconds);
        else
            gui.DrawWindows();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // End2D pops a modelview matrix it never pushed (an underflow GL
        // ignores); the 2D picture stays in the back buffer for reading.
        Managers::graphicsCore->End2D();
        // The error from End2D's unmatched pop is cleared here so the next frame's check does not
        // see it.
        glGetError();
    }

    Window* AddWindow(int left, int top, int right, int bottom, const std::string& background, bool stretch = false,
                      bool draggable = false)
    {
        // Windows start hidden, so each one is made visible before it is handed to gui, which
        // draws them every frame.
        auto* window = new Window(left, top, right, bottom, background, stretch, 1.0f, 15, 1, draggable);
        window->SetVisible(true);
        gui.AddWindow(window);
        return window;
    }

    // Reads back the text most recently handed to the default font, which is the font loaded in
    // SetUpTestSuite.
    static const char* LastPrinted() { return DefaultFont()->GetText(); }

    // The managers sit in an optional so they can be made after the GL window exists. gui is a
    // per-test member, so each test starts with no windows.
    inline static std::optional<TestManagers> managers;
    WindowManager gui;
};

} // namespace

TEST_F(GuiInputTest, BackgroundsFitTheWindowOrAreStretchedToIt)
{
    struct Case {
        const char* picture;
        bool stretch;
        int drawnWidth, drawnHeight;
        Colour colour;
    };
    // Each window is 200 x 60 at (20, 30).
    const Case cases[] = {
        {"red256x64.png", false, 200, 60, RED},
        {"blue100x40.png", true, 200, 60, BLUE},
        {"blue100x40.png", false, 100, 40, BLUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + (c.stretch ? " stretched" : ""));
        // The 256 x 64 picture is drawn at the window's 200 x 60, and the 100 x 40 one keeps its
        // own size unless stretched. For red, the last coloured pixel is (20 + 200 - 1, 30 + 60 -
        // 1) = (219, 89).
        Window* window = AddWindow(20, 30, 220, 90, Fixture(c.picture), c.stretch);
        Frame();
        EXPECT_EQ(window->GetPicture(0)->GetWidth(), static_cast<float>(c.drawnWidth));
        EXPECT_EQ(window->GetPicture(0)->GetHeight(), static_cast<float>(c.drawnHeight));
        EXPECT_TRUE(PixelIs(20, 30, c.colour));
        EXPECT_TRUE(PixelIs(20 + c.drawnWidth - 1, 30 + c.drawnHeight - 1, c.colour));
        EXPECT_TRUE(PixelIs(20 + c.drawnWidth, 30, BLACK));
        EXPECT_TRUE(PixelIs(20, 30 + c.drawnHeight, BLACK));
        EXPECT_TRUE(PixelIs(19, 30, BLACK));
        // Deleting the window takes it out of gui, so the next case draws on a black screen with
        // only its own window.
        delete window;
    }
    // A picture that cannot be loaded is listed and drawn without harm.
    Window* broken = AddWindow(20, 30, 220, 90, Fixture("missing.png"), true);
    // Both the background and this extra picture fail to load, yet both are still listed.
    broken->AddPicture(Fixture("missing.png"), 4, 4, 1.0f);
    Frame();
    EXPECT_EQ(broken->GetPictureCount(), 2);
}

TEST_F(GuiInputTest, DraggingByTheTitleBarMovesAllFourEdgesAndSwitchesTheCursor)
{
    Managers::graphicsCore->SetCursorImages(Fixture("cursor.png"), Fixture("altcursor.png"));
    Window* window = AddWindow(10, 10, 138, 138, Fixture("grey128.png"), false, true);
    Window* other = AddWindow(150, 150, 200, 200, Fixture("grey128.png"), false, true);
    window->SetTitle("Drag %s%n", 0, 1, 1, 1, 1, 14, 12);

    // (50, 20) lies near the top of the window spanning 10..138, where hovering a draggable window
    // switches to the second cursor image.
    MoveMouse(50, 20);
    Frame();
    EXPECT_EQ(Managers::graphicsCore->GetCurrentCursor()->GetFileName(), Fixture("altcursor.png"))
        << "another draggable window later in the list must not take the cursor back";
    // The title text is printed as given: %s and %n are not treated as formats.
    EXPECT_STREQ(LastPrinted(), "Drag %s%n");
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_TRUE(window->IsDragging());
    EXPECT_FALSE(other->IsDragging());
    EXPECT_EQ(window->GetLeft(), 10.0f);

    // The pointer moves by (10, 5), and every edge and the title move by the same amount. Left
    // goes 10 to 20, right 138 to 148, top 10 to 15, bottom 138 to 143, and the title 14, 12 to
    // 24, 17.
    MoveMouse(60, 25);
    Frame();
    EXPECT_EQ(window->GetLeft(), 20.0f);
    EXPECT_EQ(window->GetTop(), 15.0f);
    EXPECT_EQ(window->GetRight(), 148.0f);
    EXPECT_EQ(window->GetBottom(), 143.0f);
    EXPECT_EQ(window->GetTitleX(), 24.0f);
    EXPECT_EQ(window->GetTitleY(), 17.0f);
    // Checks the moved picture's edges: column 19 is black and 20 grey, and (147, 142) is grey
    // while 148 beside it is black.
    EXPECT_TRUE(PixelIs(19, 100, BLACK));
    EXPECT_TRUE(PixelIs(20, 100, GREY));
    EXPECT_TRUE(PixelIs(147, 142, GREY));
    EXPECT_TRUE(PixelIs(148, 142, BLACK));
    EXPECT_TRUE(PixelIs(100, 14, BLACK));

    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_FALSE(window->IsDragging());
    // Once the button is released, moving the pointer leaves the window where it was and the
    // normal cursor is shown again.
    MoveMouse(80, 40);
    Frame();
    EXPECT_EQ(window->GetLeft(), 20.0f);
    EXPECT_EQ(window->GetTop(), 15.0f);
    EXPECT_EQ(Managers::graphicsCore->GetCurrentCursor()->GetFileName(), Fixture("cursor.png"));
}

TEST_F(GuiInputTest, AToggleButtonClickLeavesItsCodeForThatFrameAndFlipsItsAnimation)
{
    Window* window = AddWindow(0, 0, 128, 128, Fixture("grey128.png"));
    window->AddToggleButton(Fixture("normal"), 1, Fixture("toggled"), 1, 20, 40, 7);
    ToggleButton* toggle = window->GetToggleButton(0);

    MoveMouse(30, 45);
    Frame();
    // Hovering alone leaves the mark at -1; only a click stores a code.
    EXPECT_EQ(Managers::eventManager->GetWidgetMark(), -1);
    EXPECT_TRUE(toggle->IsHovered());
    EXPECT_TRUE(PixelIs(25, 45, WHITE));

    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    // The stored mark is 7, the last argument given to AddToggleButton.
    EXPECT_EQ(Managers::eventManager->GetWidgetMark(), 7);
    EXPECT_TRUE(toggle->IsToggled());
    EXPECT_TRUE(PixelIs(25, 45, MAGENTA));

    Frame();
    EXPECT_EQ(Managers::eventManager->GetWidgetMark(), -1) << "the mark lasts one frame";
    MoveMouse(100, 100);
    Frame();
    EXPECT_FALSE(toggle->IsHovered());
    EXPECT_TRUE(PixelIs(25, 45, MAGENTA)) << "toggled from then on";

    MoveMouse(51, 56);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(Managers::eventManager->GetWidgetMark(), 7);
    EXPECT_FALSE(toggle->IsToggled());
    EXPECT_TRUE(PixelIs(25, 45, WHITE));

    // A press next to the button (one pixel beyond its far corner) is no click.
    MoveMouse(53, 57);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(Managers::eventManager->GetWidgetMark(), -1);
    EXPECT_FALSE(toggle->IsToggled());
}

TEST_F(GuiInputTest, PushButtonsAnimateOnHoverOnceAndOnlyClickableOnesStoreTheirCode)
{
    Window* window = AddWindow(0, 0, 128, 128, Fixture("grey128.png"));
    // This button is made unclickable before it is added. It still shows hover and its tooltip,
    // but it must never store its code 3.
    auto* locked = new PushButton(Fixture("push"), 2, 10, 10, 3);
    locked->SetClickable(false);
    locked->SetTooltip("Locked %n%s", 0, 1, 1, 1, 1, 140, 10);
    locked->ShowTooltip(true);
    window->AddPushButton(locked);
    window->AddPushButton(Fixture("push"), 2, 10, 60, 4);

    // The frames' clock starts from SDL's, which the animations started from.
    unsigned now = SDL_GetTicks();
    // At rest the button's first frame reads blue at (20, 15).
    Frame(now);
    EXPECT_TRUE(PixelIs(20, 15, BLUE));

    MoveMouse(20, 15);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame(now);
    EXPECT_EQ(Managers::eventManager->GetWidgetMark(), -1);
    EXPECT_TRUE(locked->IsHovered());
    EXPECT_STREQ(LastPrinted(), "Locked %n%s");
    // 20 frames a second: after more than 50 ms the next frame shows frame 2
    // and it stays there.
    for (int i = 0; i < 3; ++i) {
        // At 20 frames a second a frame lasts 50 ms, so each 60 ms step is past a frame boundary.
        // After three steps the animation is still on frame 2, because hover plays it once.
        now += 60;
        Frame(now);
    }
    EXPECT_EQ(locked->GetAnimation().GetCurrentFrame(), 2);
    EXPECT_TRUE(PixelIs(20, 15, YELLOW));

    MoveMouse(20, 65);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    // The second button, which is clickable, stores its code 4, and the locked one rewinds as the
    // pointer leaves it.
    Frame(now);
    EXPECT_EQ(Managers::eventManager->GetWidgetMark(), 4);
    EXPECT_FALSE(locked->IsHovered());
    EXPECT_EQ(locked->GetAnimation().GetCurrentFrame(), 1) << "rewound when the mouse left";
    EXPECT_TRUE(PixelIs(20, 15, BLUE));

    // A 40 x 20 button at (10, 60) covers up to (49, 79), so the pixel beyond each edge shows the
    // grey window behind it.
    window->GetPushButton(1)->SetSize(40, 20);
    MoveMouse(200, 200);
    Frame(now);
    EXPECT_TRUE(PixelIs(10 + 39, 60 + 19, BLUE));
    EXPECT_TRUE(PixelIs(10 + 40, 60 + 19, GREY));
    EXPECT_TRUE(PixelIs(10 + 39, 60 + 20, GREY));
}

TEST_F(GuiInputTest, WithoutAClockTheAnimationsGoBySdlsClock)
{
    Uint32 start = SDL_GetTicks();
    Window* window = AddWindow(0, 0, 128, 128, Fixture("grey128.png"));
    window->AddPushButton(Fixture("push"), 2, 10, 10, 3);
    PushButton* button = window->GetPushButton(0);
    button->SetFps(1); // the next frame once more than a second has passed
    MoveMouse(20, 15);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_TRUE(button->IsHovered());
    // The check below needs the three frames to take less than a second of SDL's clock; on a
    // slower run the test is skipped rather than failed.
    if (SDL_GetTicks() - start >= 1000)
        GTEST_SKIP() << "the frames took a second of SDL's clock";
    EXPECT_EQ(button->GetAnimation().GetCurrentFrame(), 1);
    // A clock 1001 ms past SDL's current time is more than the one second a frame lasts at 1 fps,
    // so the animation must advance to frame 2.
    Frame(SDL_GetTicks() + 1001);
    EXPECT_EQ(button->GetAnimation().GetCurrentFrame(), 2);
}

TEST_F(GuiInputTest, AStaticTextPrintsInItsColourAndItsTextAsItIs)
{
    // The background fails to load and draws nothing, so any coloured pixel read back must come
    // from the text.
    Window* window = AddWindow(0, 0, 256, 256, Fixture("missing.png"));
    // The text's % sequences must reach the font untouched, as the printed text shows.
    window->AddStaticText(new StaticText("%s%n%x Hello", 8, 100, 0, 1, 0, 1));
    Frame();
    EXPECT_STREQ(LastPrinted(), "%s%n%x Hello");

    // Reads a strip SIZE wide and 40 rows high starting at row 90, where the text is drawn.
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 90, SIZE, 40);
    int green = 0, other = 0;
    for (const GlWindow::Rgba& p : pixels) {
        // Pixels are counted as clearly green or as carrying red or blue. Black pixels fall into
        // neither count, and the test needs many green ones and none of the other kind.
        if (p.g > 100 && p.r < 40 && p.b < 40)
            ++green;
        else if (p.r > 40 || p.b > 40)
            ++other;
    }
    EXPECT_GT(green, 100);
    EXPECT_EQ(other, 0);
}
