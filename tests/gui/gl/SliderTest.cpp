// Sliders in a window driven by real input (the pointer warped on the X
// display, left-button events pushed into SDL's queue) and read back from the
// window: the knob drawn where the value puts it, pressing on the knob and
// dragging it, clicking on the track, dragging beyond the ends and out of the
// window, and the value printed beside the track.
#include "GlWindow.h"
#include "GlyphFont.h"
#include "MarkedFontGuiTest.h"
#include "MouseInput.h"
#include "PixelIs.h"
#include "core/Managers.h"
#include "gui/Slider.h"
#include "gui/Window.h"
#include "input/EventManager.h"
#include "render/Font.h"
#include "render/FontManager.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using MouseInput::MoveMouse;
using MouseInput::PushLeftButton;

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/gui/" + name;
}

const Colour GREY = {64, 64, 64};
const Colour GREEN = {0, 255, 0};
const Colour WHITE = {255, 255, 255};

const int CODE = 9;

// The window's top-left corner is at (16, 32) and it is 224 x 128, all grey
// background. The slider sits at (8, 20) in it, 116 wide: the screen
// columns 24..139 and rows 52..67. The knob is 16 x 16, so its left edge
// travels 100 pixels, one for each unit of the range 0..100: the knob's left
// edge is at screen column 24 + value. The track is 8 high on rows 56..63.
const int SLIDER_LEFT = 24;
const int SLIDER_TOP = 52;
const int KNOB_ROW = 53;  // above the track: only the knob is drawn there
const int TRACK_ROW = 60; // through the track
const int KNOB_WIDTH = 16;
const int SLIDER_WIDTH = 116;
const int TEXT_LEFT = SLIDER_LEFT + SLIDER_WIDTH + 4;
const char* const GREY_CELL = "colours (64 64 64) (64 64 64) (64 64 64) (64 64 64)";
const int SCREEN_WIDTH = 256;

// The columns of the white run on a row of the window: first column and
// count; a row with no white gives (-1, 0), one with more than one run
// counts them all.
struct WhiteRun {
    int first = -1;
    int count = 0;
};

WhiteRun WhiteOnRow(int y)
{
    std::vector<GlWindow::Rgba> row = GlWindow::ReadPixels(0, y, SCREEN_WIDTH, 1);
    WhiteRun run;
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const GlWindow::Rgba& p = row[static_cast<size_t>(x)];
        if (p.r > 250 && p.g > 250 && p.b > 250) {
            if (run.first < 0)
                run.first = x;
            ++run.count;
        }
    }
    return run;
}

class SliderTest : public MarkedFontGuiTest {
protected:
    void SetUp() override
    {
        MarkedFontGuiTest::SetUp();
        window = new Window(16, 32, 240, 160, Fixture("grey128.png"), true, 1.0f, 15, 1, false);
        window->SetVisible(true);
        gui.AddWindow(window);
        slider = new Slider(Fixture("track.png"), Fixture("knob.png"), 8, 20, SLIDER_WIDTH, 0, 100, CODE);
        slider->SetOnChange([this](float value) { changes.push_back(value); });
        window->AddSlider(slider);
    }

    // The pointer moved to the knob's centre for this value (whole values).
    static int KnobCentre(int value) { return SLIDER_LEFT + value + KNOB_WIDTH / 2; }

    // Expects the knob (and nothing else white) drawn for this value.
    void ExpectKnobAt(int value)
    {
        WhiteRun run = WhiteOnRow(KNOB_ROW);
        EXPECT_EQ(run.first, SLIDER_LEFT + value) << "knob's left edge for value " << value;
        EXPECT_EQ(run.count, KNOB_WIDTH);
    }

    int Mark() const { return Managers::eventManager->GetWidgetMark(); }

    Window* window = nullptr;
    Slider* slider = nullptr;
    std::vector<float> changes;
};

} // namespace

TEST_F(SliderTest, TheKnobIsDrawnWhereTheValueSaysOverATrackAsWideAsTheSlider)
{
    EXPECT_EQ(window->GetSliderCount(), 1);
    EXPECT_EQ(window->GetSlider(0), slider);
    EXPECT_EQ(slider->GetHeight(), 16.0f);
    for (int value : {0, 50, 100}) {
        SCOPED_TRACE(value);
        slider->SetValue(static_cast<float>(value));
        Frame();
        ExpectKnobAt(value);
        // The knob covers the track; the track shows on both sides of it.
        EXPECT_TRUE(PixelIs(SLIDER_LEFT + value + KNOB_WIDTH / 2, TRACK_ROW, WHITE));
        if (value > 0) {
            EXPECT_TRUE(PixelIs(SLIDER_LEFT, TRACK_ROW, GREEN));
        }
        if (value < 100) {
            EXPECT_TRUE(PixelIs(SLIDER_LEFT + SLIDER_WIDTH - 1, TRACK_ROW, GREEN));
        }
    }
    // The track's ends and its height, centred on the knob's.
    EXPECT_TRUE(PixelIs(SLIDER_LEFT - 1, TRACK_ROW, GREY));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT + SLIDER_WIDTH, TRACK_ROW, GREY));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT, 56, GREEN));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT, 63, GREEN));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT, 55, GREY));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT, 64, GREY));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT + 100, SLIDER_TOP, WHITE));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT + 100, SLIDER_TOP + 15, WHITE));
    EXPECT_TRUE(PixelIs(SLIDER_LEFT + 100, SLIDER_TOP + 16, GREY));

    // The program's own changes are clamped, and neither call back nor mark.
    slider->SetValue(250);
    EXPECT_EQ(slider->GetValue(), 100.0f);
    slider->SetValue(-3);
    EXPECT_EQ(slider->GetValue(), 0.0f);
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->GetValue(), 0.0f) << "not a number leaves the value";
    slider->SetValue(37.6f);
    slider->SetRange(0, 100, 5);
    EXPECT_EQ(slider->GetValue(), 40.0f) << "a new step snaps the value";
    Frame();
    ExpectKnobAt(40);
    EXPECT_EQ(Mark(), -1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, PressingOnTheKnobAndDraggingMovesItClampedAtTheEndsUntilTheRelease)
{
    slider->SetValue(20);
    // Grabbed at its left edge + 2: that point stays under the pointer.
    MoveMouse(SLIDER_LEFT + 20 + 2, 60);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 20.0f) << "grabbing the knob does not move it";
    EXPECT_EQ(Mark(), -1);
    EXPECT_TRUE(changes.empty());

    MoveMouse(SLIDER_LEFT + 65 + 2, 60);
    Frame();
    EXPECT_EQ(slider->GetValue(), 65.0f);
    EXPECT_EQ(Mark(), CODE);
    ExpectKnobAt(65);
    Frame();
    EXPECT_EQ(Mark(), -1) << "no mark in a frame without a change";

    // Beyond the ends, below the slider and out of the window.
    MoveMouse(250, 200);
    Frame();
    EXPECT_EQ(slider->GetValue(), 100.0f);
    ExpectKnobAt(100);
    MoveMouse(252, 200);
    Frame();
    EXPECT_EQ(Mark(), -1) << "further beyond the end changes nothing";
    MoveMouse(0, 5);
    Frame();
    EXPECT_EQ(slider->GetValue(), 0.0f);
    ExpectKnobAt(0);
    MoveMouse(SLIDER_LEFT + 30 + 2, 150);
    Frame();
    EXPECT_EQ(slider->GetValue(), 30.0f);

    // Released away from the slider: the release's own position counts, then
    // the knob stays.
    MoveMouse(SLIDER_LEFT + 50 + 2, 10);
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 50.0f);
    MoveMouse(SLIDER_LEFT + 80, 60);
    Frame();
    EXPECT_EQ(slider->GetValue(), 50.0f);
    EXPECT_EQ(Mark(), -1);
    ExpectKnobAt(50);
    EXPECT_EQ(changes, (std::vector<float>{65, 100, 0, 30, 50}));
}

TEST_F(SliderTest, ClickingOnTheTrackPutsTheKnobsCentreThereAndTheSamePressDrags)
{
    MoveMouse(KnobCentre(70), 58);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(slider->GetValue(), 70.0f);
    EXPECT_EQ(Mark(), CODE);
    ExpectKnobAt(70);
    MoveMouse(KnobCentre(75), 58);
    Frame();
    EXPECT_EQ(slider->GetValue(), 75.0f);
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_FALSE(slider->IsDragging());

    // Near the far end the knob stops at the maximum; with a step it lands on
    // the nearest whole step.
    MoveMouse(SLIDER_LEFT + SLIDER_WIDTH - 1, 66);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(slider->GetValue(), 100.0f);
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();
    slider->SetRange(0, 100, 25);
    MoveMouse(KnobCentre(60), 58);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(slider->GetValue(), 50.0f);
    ExpectKnobAt(50);
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_EQ(changes, (std::vector<float>{70, 75, 100, 50}));

    // A press beside the slider (a pixel left of it, a pixel below it) and
    // then moving onto it drags nothing.
    for (int at : {0, 1}) {
        MoveMouse(at == 0 ? SLIDER_LEFT - 1 : SLIDER_LEFT + 20, at == 0 ? 60 : SLIDER_TOP + 17);
        PushLeftButton(SDL_MOUSEBUTTONDOWN);
        Frame();
        MoveMouse(KnobCentre(10), 60);
        Frame();
        EXPECT_FALSE(slider->IsDragging());
        EXPECT_EQ(slider->GetValue(), 50.0f);
        PushLeftButton(SDL_MOUSEBUTTONUP);
        Frame();
    }
}

TEST_F(SliderTest, AnUnclickableSliderIsDrawnButTakesNoInputAndAHiddenOneNeither)
{
    slider->SetValue(30);
    MoveMouse(KnobCentre(30), 60);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    ASSERT_TRUE(slider->IsDragging());
    // Made unclickable in the middle of a drag: the drag ends there.
    slider->SetClickable(false);
    EXPECT_FALSE(slider->IsDragging());
    MoveMouse(KnobCentre(60), 60);
    Frame();
    EXPECT_EQ(slider->GetValue(), 30.0f);
    ExpectKnobAt(30);
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();

    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(slider->GetValue(), 30.0f);
    EXPECT_EQ(Mark(), -1);
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();

    slider->SetClickable(true);
    slider->SetVisible(false);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(slider->GetValue(), 30.0f);
    EXPECT_EQ(WhiteOnRow(KNOB_ROW).count, 0);
    EXPECT_TRUE(PixelIs(SLIDER_LEFT, TRACK_ROW, GREY));
    EXPECT_TRUE(changes.empty());
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();

    // The window hidden in the middle of a drag misses the release; shown
    // again, the knob no longer follows the pointer.
    slider->SetVisible(true);
    MoveMouse(KnobCentre(30), 60);
    PushLeftButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    ASSERT_TRUE(slider->IsDragging());
    window->SetVisible(false);
    PushLeftButton(SDL_MOUSEBUTTONUP);
    Frame();
    window->SetVisible(true);
    MoveMouse(KnobCentre(80), 60);
    Frame();
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 30.0f);
}

TEST_F(SliderTest, TheValueIsPrintedBesideTheTrackWhenShown)
{
    slider->SetValue(42.5f);
    Frame();
    EXPECT_EQ(GlyphFont::ReadCell(TEXT_LEFT, SLIDER_TOP), GREY_CELL);

    slider->ShowValue(true);
    slider->SetValueDecimals(1);
    Frame();
    EXPECT_STREQ(DefaultFont()->GetText(), "42.5");
    // Right of the track by the gap, on the slider's rows; 12 pixels a glyph.
    EXPECT_EQ(GlyphFont::ReadCell(TEXT_LEFT, SLIDER_TOP), "glyph 20");      // '4'
    EXPECT_EQ(GlyphFont::ReadCell(TEXT_LEFT + 12, SLIDER_TOP), "glyph 18"); // '2'

    slider->SetValueDecimals(-4);
    EXPECT_EQ(slider->GetValueText(), "42") << "rounded to even at no decimals";
    slider->SetValueDecimals(40);
    EXPECT_EQ(slider->GetValueText(), "42.500000");
}

TEST_F(SliderTest, ASliderReachingBeyondItsWindowIsMovedBackInside)
{
    auto* wide = new Slider(Fixture("track.png"), Fixture("knob.png"), 150, 120, SLIDER_WIDTH, -5, 5, 2);
    window->AddSlider(wide);
    window->AddSlider(wide);
    window->AddSlider(nullptr);
    EXPECT_EQ(window->GetSliderCount(), 2);
    EXPECT_EQ(wide->GetX(), 224.0f - SLIDER_WIDTH);
    EXPECT_EQ(wide->GetY(), 128.0f - 16.0f);
    EXPECT_EQ(wide->GetValue(), -5.0f) << "a new slider starts at its minimum";
}

