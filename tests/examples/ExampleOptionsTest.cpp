// The options every example takes, and the name F12 gives a screenshot.
#include "ExampleOptions.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a main-style argument list from the given words; arguments is taken by value so each
// string's data() is writable and outlives the parse.
bool Parse(std::vector<std::string> arguments, ExampleOptions& options, std::string& error)
{
    // argv[0] holds a program name, as main receives it, so the test's words start at argv[1] and
    // the name never appears in others.
    arguments.insert(arguments.begin(), "example");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    return ParseExampleOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

} // namespace

TEST(ExampleOptions, TakesItsOwnAndLeavesTheOthersInOrder)
{
    ExampleOptions options;
    std::string error;
    // Only --frames, --frame-time and --screenshot are taken with their values; every other word,
    // --mode and its value included, stays in others in its given order.
    ASSERT_TRUE(Parse({"model.md2", "--frames", "5", "--mode", "none", "--frame-time", "20", "--screenshot",
                       "out.png", "skin.png"},
                      options, error))
        << error;
    EXPECT_EQ(options.frames, 5);
    EXPECT_EQ(options.frameTimeMs, 20u);
    EXPECT_EQ(options.screenshot, "out.png");
    EXPECT_EQ(options.others, (std::vector<std::string>{"model.md2", "--mode", "none", "skin.png"}));

    // The same options object is reused: an empty list must reset every field to zero or empty
    // rather than keep 5, 20 and out.png.
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_EQ(options.frames, 0);
    EXPECT_EQ(options.frameTimeMs, 0u);
    EXPECT_EQ(options.screenshot, "");
    EXPECT_TRUE(options.others.empty());
}

TEST(ExampleOptions, RefusesMissingAndBadValues)
{
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames needs a positive whole number, not \"0\""},
        {{"--frames", "-3"}, "--frames needs a positive whole number, not \"-3\""},
        {{"--frames", "5x"}, "--frames needs a positive whole number, not \"5x\""},
        {{"--frames", ""}, "--frames needs a positive whole number, not \"\""},
        {{"--frame-time", "fast"}, "--frame-time needs a positive whole number, not \"fast\""},
        {{"--frames", "2", "--frame-time"}, "--frame-time needs a value"},
        {{"--screenshot"}, "--screenshot needs a file name"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
    };
    // Each bad list fails with its exact message; zero, negative, trailing letters and empty
    // values are all refused as whole numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ExampleOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, options, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ExampleOptions, FixedFrameTimeStepsTheClockAndSeedsRand)
{
    ExampleOptions options;
    options.frames = 3;
    options.frameTimeMs = 40;
    // rand is seeded with 99 first, so matching a seed-1 sequence afterwards shows that building
    // the run reseeds rand with 1.
    std::srand(99);
    ExampleRun run(options);
    const int first = std::rand();
    std::srand(1);
    EXPECT_EQ(first, std::rand());
    std::vector<unsigned> times;
    // With frames = 3 the loop runs three times; the clock starts at 1000 and each NextFrame adds
    // the fixed 40 ms.
    for (; run.Running(); run.NextFrame())
        times.push_back(run.Now());
    EXPECT_EQ(times, (std::vector<unsigned>{1000, 1040, 1080}));
    EXPECT_FLOAT_EQ(run.FrameSeconds(), 0.04f);
}

TEST(ExampleOptions, ScreenshotNamesTakeTheFirstFreeNumber)
{
    // The process id keeps concurrent test runs out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("morva-names-" + std::to_string(getpid()));
    fs::create_directories(folder);
    EXPECT_EQ(ExampleRun::FreeScreenshotName(folder.string()), "screenshot-1.png");
    std::ofstream(folder / "screenshot-1.png") << "x";
    std::ofstream(folder / "screenshot-3.png") << "x";
    // The lowest unused number wins, so the gap at 2 is found before anything past 3.
    EXPECT_EQ(ExampleRun::FreeScreenshotName(folder.string()), "screenshot-2.png");
    std::ofstream(folder / "screenshot-2.png") << "x";
    EXPECT_EQ(ExampleRun::FreeScreenshotName(folder.string()), "screenshot-4.png");
    fs::remove_all(folder);
}
