// A slider without a window or GL: pictures that cannot be loaded are
// Textures without a picture, so its sizes, its range and its value can be
// checked here.
#include "CaptureOutput.h"
#include "gui/Slider.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

const char* const NO_PICTURE = "no/such/picture.png";
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(SliderTest, UnusableWidthsAndBoundsGetASafeSenseAndMissingPicturesHaveNoSize)
{
    CaptureOutput quiet;
    struct Case {
        float width, minimum, maximum;
        float expectedWidth, expectedMinimum, expectedMaximum;
    };
    const Case cases[] = {
        {120, -1, 1, 120, -1, 1},
        {-5, 8, 2, 0, 2, 8},
        {NOT_A_NUMBER, NOT_A_NUMBER, 3, 0, 0, 3},
        {std::numeric_limits<float>::infinity(), 4, NOT_A_NUMBER, 0, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Slider slider(NO_PICTURE, NO_PICTURE, 10, 20, c.width, c.minimum, c.maximum, 3);
        EXPECT_EQ(slider.GetWidth(), c.expectedWidth);
        EXPECT_EQ(slider.GetTrack().GetWidth(), c.expectedWidth) << "the track is as wide as the slider";
        EXPECT_EQ(slider.GetHeight(), 0.0f);
        EXPECT_EQ(slider.GetRange().GetMinimum(), c.expectedMinimum);
        EXPECT_EQ(slider.GetRange().GetMaximum(), c.expectedMaximum);
        EXPECT_EQ(slider.GetValue(), c.expectedMinimum);
        slider.SetValue(1e30f);
        EXPECT_EQ(slider.GetValue(), c.expectedMaximum);
        // Without a knob picture the knob's edge travels the whole width.
        EXPECT_EQ(slider.GetKnobX(), 10.0f + c.expectedWidth);
        // No EventManager here: input does nothing and breaks nothing.
        EXPECT_FALSE(slider.HandleInput(0, 0));
        EXPECT_FALSE(slider.IsDragging());
        EXPECT_EQ(slider.GetValue(), c.expectedMaximum);
    }
}

TEST(SliderTest, ANewRangeOrStepRefitsTheValueAndANumberThatIsNoneIsIgnored)
{
    CaptureOutput quiet;
    Slider slider(NO_PICTURE, NO_PICTURE, 0, 0, 100, 0, 10, 1);
    slider.SetValue(7.3f);
    slider.SetValue(NOT_A_NUMBER);
    EXPECT_FLOAT_EQ(slider.GetValue(), 7.3f);
    slider.SetRange(0, 10, 2);
    EXPECT_EQ(slider.GetValue(), 8.0f);
    slider.SetRange(20, 10, 0);
    EXPECT_EQ(slider.GetValue(), 10.0f);
    slider.SetValue(15.5f);
    slider.SetRange(NOT_A_NUMBER, 12, -1);
    EXPECT_EQ(slider.GetValue(), 12.0f);
    EXPECT_EQ(slider.GetRange().GetStep(), 0.0f);
}
