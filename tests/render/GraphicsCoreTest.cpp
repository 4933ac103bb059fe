// Which SDL video drivers the graphics core refuses before starting them.
#include "render/GraphicsCore.h"

#include <gtest/gtest.h>

TEST(VideoDriverProblem, RefusesDriversWithoutOpenGLAndAMissingDisplay)
{
    struct Case {
        const char* driver;
        const char* display;
        const char* problem;  // empty: SDL may start
    };
    const Case cases[] = {
        {nullptr, ":0", ""},
        {"", ":1", ""},
        // A driver named by the user is left to SDL, display or not.
        {"x11", nullptr, ""},
        {nullptr, nullptr, "no display to open an OpenGL window on (DISPLAY is not set)"},
        {"", "", "no display to open an OpenGL window on (DISPLAY is not set)"},
        {"caca", ":0", "the video driver \"caca\" cannot open an OpenGL window"},
        {"aalib", nullptr, "the video driver \"aalib\" cannot open an OpenGL window"},
        {"fbcon", ":0", "the video driver \"fbcon\" cannot open an OpenGL window"},
        {"svgalib", ":0", "the video driver \"svgalib\" cannot open an OpenGL window"},
        {"dummy", ":0", "the video driver \"dummy\" cannot open an OpenGL window"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsCore::VideoDriverProblem(c.driver, c.display), c.problem)
            << (c.driver ? c.driver : "(unset)") << " / " << (c.display ? c.display : "(unset)");
}
