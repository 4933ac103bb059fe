// What every example program does the same way: F12 saves a numbered
// screenshot, and a screenshot that cannot be saved ends the run with a
// failure.
#include "PictureFile.h"
#include "Process.h"
#include "XWindow.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ExampleConventions, F12SavesTheFirstFreeNumberedScreenshotInTheWorkingDirectory)
{
    // A working directory of its own that still finds the data and shaders.
    fs::path folder = fs::temp_directory_path() / ("morva-f12-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name : {"Data", "shaders"})
        fs::create_directory_symlink(fs::path(MORVA_SOURCE_DIR) / name, folder / name);
    // A file already holds the first number, so F12 must pass over it and save as
    // screenshot-2.png; its content is not a picture, only a name taken.
    std::ofstream(folder / "screenshot-1.png") << "taken";

    const fs::path expected = folder / "screenshot-2.png";
    bool saved = false;
    // The callback runs while the program is alive; the run is cut off after 60 seconds, and SDL's
    // audio goes to its dummy driver so no sound device is needed.
    ProcessResult result = RunProcess(
        {std::string(MORVA_EXAMPLE_DIR) + "/example_gui"}, folder.string(),
        [&](int) {
            ASSERT_NE(XWindow::WaitForWindow("Morva Engine - GUI", 20.0), 0u);
            XWindow::PressKey("F12");
            // Polls up to 200 times at 50 ms, about ten seconds, and stops as soon as the file
            // shows up.
            for (int i = 0; i < 200 && !saved; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                saved = fs::exists(expected);
            }
            // Let the save finish before the program ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            XWindow::PressKey("Escape");
        },
        60.0, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(saved);
    EXPECT_NE(result.out.find("Saved screenshot-2.png\n"), std::string::npos) << result.out;
    PictureFile picture;
    EXPECT_TRUE(ReadPictureFile(expected.string(), picture));
    // The saved picture is the whole 800 x 600 window, not a part of it.
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    // One press of F12 makes one file: nothing beyond the first free number.
    EXPECT_FALSE(fs::exists(folder / "screenshot-3.png"));
    fs::remove_all(folder);
}

TEST(ExampleConventions, AScreenshotThatCannotBeSavedFailsTheRun)
{
    // Two frames, then a save into a folder that does not exist; exit status 1 sets this failure
    // apart from argument errors, which end with 2.
    ProcessResult result = RunProcess({std::string(MORVA_EXAMPLE_DIR) + "/example_fly", "--frames", "2",
                                       "--screenshot", "/nonexistent-folder/shot.png"},
                                      MORVA_SOURCE_DIR, nullptr, 60.0, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("Error: could not save screenshot /nonexistent-folder/shot.png: cannot open the file "
                              "for writing (No such file or directory)\n"),
              std::string::npos)
        << result.err;
}
