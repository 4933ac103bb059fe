// Runs the particles example as a user would: its keys switch the emitters'
// settings, and a run with a fixed frame time draws the same frames each time.
#include "Process.h"
#include "XWindow.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ExampleBinary()
{
    return std::string(MORVA_EXAMPLE_DIR) + "/example_particles";
}

// Each run starts in the source directory, ends after at most 60 seconds and uses SDL's dummy
// audio driver; `whileRunning`, when given, drives the window while the program runs.
ProcessResult RunExample(const std::vector<std::string>& arguments,
                         const std::function<void(int)>& whileRunning = nullptr)
{
    std::vector<std::string> argv = {ExampleBinary()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, MORVA_SOURCE_DIR, whileRunning, 60.0, {"SDL_AUDIODRIVER=dummy"});
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Keys 1, 2 and 3 each turn their setting off, and the second 1 turns back-to-front drawing on
// again; the key help and the four lines must appear in this order.
TEST(ParticlesExample, KeysSwitchEachSettingAndSayWhich)
{
    ProcessResult result = RunExample({}, [](int) {
        ASSERT_NE(XWindow::WaitForWindow("Morva Engine - Particles", 20.0), 0u);
        // The engine takes one event a frame: a pause after each key.
        for (const char* key : {"1", "2", "3", "1", "Escape"}) {
            XWindow::PressKey(key);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("1: back-to-front drawing, 2: colour over life, 3: size over life, F12: screenshot, "
                              "Escape quits.\n"
                              "back-to-front drawing: off\n"
                              "colour over life: off\n"
                              "size over life: off\n"
                              "back-to-front drawing: on\n"),
              std::string::npos)
        << result.out;
}

// Two runs of 40 frames at 33 ms each: the saved PNG files must match byte for byte, so the frames
// drawn cannot depend on the clock.
TEST(ParticlesExample, AFixedFrameTimeDrawsTheSameLastFrameEachRun)
{
    fs::path folder = fs::temp_directory_path() / ("morva-particles-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string pictures[2];
    for (int run = 0; run < 2; ++run) {
        fs::path file = folder / ("run" + std::to_string(run) + ".png");
        ProcessResult result = RunExample({"--frames", "40", "--frame-time", "33", "--screenshot", file.string()});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        pictures[run] = FileBytes(file);
    }
    // Without this, two runs that both saved nothing would compare equal as two empty strings.
    EXPECT_GT(pictures[0].size(), 1000u);
    EXPECT_TRUE(pictures[0] == pictures[1]);
    fs::remove_all(folder);
}

// Each bad argument ends the run with status 2, before any frame is drawn.
TEST(ParticlesExample, BadArgumentsPrintWhatIsWrongAndTheUsage)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--frames", "0"}, "--frames needs a positive whole number, not \"0\""},
        {{"--frame-time", "x"}, "--frame-time needs a positive whole number, not \"x\""},
        {{"--screenshot"}, "--screenshot needs a file name"},
        {{"--colour"}, "Unknown argument --colour"},
    };
    for (const Case& c : cases) {
        ProcessResult result = RunExample(c.arguments);
        EXPECT_EQ(result.exitStatus, 2) << c.message;
        // The whole of stderr is compared: the message, then the usage line, and nothing else.
        EXPECT_EQ(result.err, std::string(c.message)
                                  + "\nUsage: example_particles [--frames N] [--frame-time MS] [--screenshot FILE]\n");
    }
}
