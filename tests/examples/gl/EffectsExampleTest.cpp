// Runs the effects gallery as a user would: Space holds the picture still, N
// moves it on by one step, R takes it back to the start; --seek is checked.
#include "PictureFile.h"
#include "Process.h"
#include "XWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const CAPTION = "Morva Engine - Effects";

ProcessResult RunGallery(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::function<void(int)>& whileRunning = nullptr)
{
    std::vector<std::string> argv = {std::string(MORVA_EXAMPLE_DIR) + "/example_effects"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, folder, whileRunning, 60.0, {"SDL_AUDIODRIVER=dummy"});
}

// Pixels below the overlay in strong colours: the effects' (the grid, the
// labels and the text are greys).
int VividPixels(const PictureFile& picture)
{
    return picture.CountIn(0, 100, picture.width, picture.height, [](int r, int g, int b) {
        return std::max({r, g, b}) - std::min({r, g, b}) > 80;
    });
}

// A working directory of its own for the F12 screenshots, with the data the
// gallery reads.
fs::path ScreenshotFolder(const std::string& prefix)
{
    fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name : {"Data", "shaders"})
        fs::create_directory_symlink(fs::path(MORVA_SOURCE_DIR) / name, folder / name);
    return folder;
}

// The engine takes one event a frame: a pause after each key.
void Press(const char* key)
{
    XWindow::PressKey(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// F12, and screenshot-`number`.png in `folder` waited for.
void Screenshot(const fs::path& folder, int number)
{
    Press("F12");
    fs::path file = folder / ("screenshot-" + std::to_string(number) + ".png");
    for (int i = 0; i < 100 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// How many pixels differ between two pictures of the same size.
int DifferentPixels(const PictureFile& a, const PictureFile& b)
{
    int count = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        count += a.pixels[i].r != b.pixels[i].r || a.pixels[i].g != b.pixels[i].g || a.pixels[i].b != b.pixels[i].b;
    return count;
}

} // namespace

TEST(EffectsExample, SpaceHoldsThePictureNStepsAndRRestarts)
{
    fs::path folder = ScreenshotFolder("morva-effects-");

    int shots = 0;
    ProcessResult result = RunGallery({"--frame-time", "40"}, folder.string(), [&](int) {
        ASSERT_NE(XWindow::WaitForWindow(CAPTION, 20.0), 0u);
        auto screenshot = [&] { Screenshot(folder, ++shots); };
        Press("space");
        screenshot();
        screenshot();
        Press("n");
        screenshot();
        Press("r");
        screenshot();
        Press("Escape");
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("Paused\nSaved screenshot-1.png\nSaved screenshot-2.png\nOne step\n"
                              "Saved screenshot-3.png\nRestart\nSaved screenshot-4.png\n"),
              std::string::npos)
        << result.out;

    PictureFile pictures[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ReadPictureFile((folder / ("screenshot-" + std::to_string(i + 1) + ".png")).string(),
                                    pictures[i]));
    // Paused: the same picture frame after frame.
    EXPECT_GT(VividPixels(pictures[0]), 200);
    EXPECT_EQ(DifferentPixels(pictures[0], pictures[1]), 0);
    // One step on: the particles have moved.
    EXPECT_GT(DifferentPixels(pictures[2], pictures[1]), 100);
    // Back to the start and still paused: no particle yet.
    EXPECT_EQ(VividPixels(pictures[3]), 0);
    fs::remove_all(folder);
}

// Yellow pixels: the colliders' lines (nothing else in the gallery is that
// yellow).
int ColliderPixels(const PictureFile& picture)
{
    return picture.CountIn(0, 100, picture.width, picture.height,
                           [](int r, int g, int b) { return r > 200 && g > 160 && b < 90; });
}

TEST(EffectsExample, TabTurnsThePageAndCShowsTheColliders)
{
    fs::path folder = ScreenshotFolder("morva-effects-page-");

    int shots = 0;
    ProcessResult result = RunGallery({"--frame-time", "40", "--seek", "2.9", "--sparks", "20000"}, folder.string(),
                                      [&](int) {
        ASSERT_NE(XWindow::WaitForWindow(CAPTION, 20.0), 0u);
        auto screenshot = [&] { Screenshot(folder, ++shots); };
        Press("space");
        screenshot();
        Press("Tab");
        screenshot();
        Press("c");
        screenshot();
        Press("c");
        screenshot();
        Press("Tab");
        Press("g");
        Press("Tab");
        screenshot();
        Press("Escape");
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("Paused\nSaved screenshot-1.png\nPage 2\nSaved screenshot-2.png\nColliders shown\n"
                              "Saved screenshot-3.png\nColliders hidden\nSaved screenshot-4.png\nPage 3\n"
                              "Sparks on the CPU path\nPage 1\nSaved screenshot-5.png\n"),
              std::string::npos)
        << result.out;

    PictureFile pictures[5];
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ReadPictureFile((folder / ("screenshot-" + std::to_string(i + 1) + ".png")).string(),
                                    pictures[i]));
    // The second page shows other effects; turning back shows the first page
    // as it was (paused, it has not moved on).
    EXPECT_GT(DifferentPixels(pictures[0], pictures[1]), 5000);
    EXPECT_EQ(DifferentPixels(pictures[0], pictures[4]), 0);
    // The colliders come and go with C.
    EXPECT_LT(ColliderPixels(pictures[1]), 20);
    EXPECT_GT(ColliderPixels(pictures[2]), 400);
    EXPECT_EQ(DifferentPixels(pictures[1], pictures[3]), 0);
    fs::remove_all(folder);
}

TEST(EffectsExample, TheSparksComputedInTheVertexProgramLookAsOnTheCpuPath)
{
    // The same moment both ways; the overlay (which names the path) left
    // out.
    PictureFile pictures[2];
    const char* paths[2] = {nullptr, "--cpu-sparks"};
    for (int i = 0; i < 2; ++i) {
        const fs::path shot =
            fs::temp_directory_path() / ("morva-sparks-" + std::to_string(i) + "-" + std::to_string(getpid()) + ".png");
        std::vector<std::string> arguments = {"--page", "3", "--sparks", "100000", "--seek", "2.5", "--frames", "2",
                                              "--frame-time", "40", "--screenshot", shot.string()};
        if (paths[i])
            arguments.push_back(paths[i]);
        ProcessResult result = RunGallery(arguments, MORVA_SOURCE_DIR);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        ASSERT_TRUE(ReadPictureFile(shot.string(), pictures[i]));
        fs::remove(shot);
    }
    int lit = 0, apart = 0;
    for (int y = 130; y < pictures[0].height; ++y)
        for (int x = 0; x < pictures[0].width; ++x) {
            const auto& a = pictures[0].At(x, y);
            const auto& b = pictures[1].At(x, y);
            lit += a.r > 60;
            apart += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
        }
    EXPECT_GT(lit, 5000) << "the fountain is drawn";
    EXPECT_LT(apart, lit / 100) << "of " << lit << " lit pixels";
}

TEST(EffectsExample, ABadSeekPrintsWhatIsWrongAndTheUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--seek"}, {"--seek", "-1"}, {"--seek", "soon"}, {"--seek", "nan"}, {"--seek", "4000"}, {"--slow"},
        {"--page"}, {"--page", "4"}, {"--page", "0"}, {"--page", "two"}, {"--sparks", "0"}, {"--sparks", "1.5"},
        {"--sparks", "5000000"}, {"--sparks"}, {"no-such-folder"}, {"Data/Effects", "Data/Effects"}};
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        // One frame, so that a run which took a bad value ends soon.
        std::vector<std::string> argv = {"--frames", "1"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProcessResult result = RunGallery(argv, MORVA_SOURCE_DIR);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find("Usage: example_effects [--seek SECONDS] [--page 1|2|3] [--sparks N] "
                                  "[--cpu-sparks] [--frames N] [--frame-time MS] [--screenshot FILE] [FILE|FOLDER]\n"),
                  std::string::npos)
            << result.err;
    }
}

namespace {

// A block of long-lived particles in `colour` (#rrggbbaa) filling the
// first square, or a broken version when `colour` is null.
std::string BlockEffect(const char* colour)
{
    if (!colour)
        return "<effect version=\"1\">\n  <layer rate=\"lots\"/>\n</effect>\n";
    return std::string("<effect version=\"1\">\n"
                       "  <layer rate=\"400\" capacity=\"2000\" duration=\"0\">\n"
                       "    <shape kind=\"box\" center=\"0 1.5 0\" halfSize=\"2 1.2 2\"/>\n"
                       "    <speed value=\"0\"/>\n    <life value=\"4\"/>\n    <size value=\"0.6\"/>\n"
                       "    <color value=\"") +
           colour + "\"/>\n  </layer>\n</effect>\n";
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

int PixelsLike(const PictureFile& picture, int y0, int y1, int r0, int g0, int b0)
{
    return picture.CountIn(0, y0, picture.width, y1, [&](int r, int g, int b) {
        return std::abs(r - r0) < 90 && std::abs(g - g0) < 90 && std::abs(b - b0) < 90;
    });
}

} // namespace

TEST(EffectsExample, AnEffectFileIsFollowedAndItsErrorShownInRed)
{
    fs::path folder = ScreenshotFolder("morva-effects-files-");
    fs::path effects = folder / "mine";
    fs::create_directories(effects);
    const fs::path file = effects / "block.xml";
    WriteText(file, BlockEffect("#ff0000ff"));

    int shots = 0;
    ProcessResult result = RunGallery({"--frame-time", "40", "mine"}, folder.string(), [&](int) {
        ASSERT_NE(XWindow::WaitForWindow(CAPTION, 20.0), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Screenshot(folder, ++shots);
        // An editor's save: a temporary file renamed over the effect.
        WriteText(effects / "block.xml.tmp", BlockEffect("#00ff00ff"));
        fs::rename(effects / "block.xml.tmp", file);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Screenshot(folder, ++shots);
        WriteText(file, BlockEffect(nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        Screenshot(folder, ++shots);
        Press("Escape");
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("mine/block.xml:2:10: \"rate\" is not a number: \"lots\""), std::string::npos)
        << result.err;

    PictureFile pictures[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadPictureFile((folder / ("screenshot-" + std::to_string(i + 1) + ".png")).string(),
                                    pictures[i]));
    const int scene = 100, bottom = 540, end = pictures[0].height;
    // Red particles, then green ones after the save; no error line.
    EXPECT_GT(PixelsLike(pictures[0], scene, bottom, 255, 0, 0), 2000);
    EXPECT_LT(PixelsLike(pictures[0], scene, bottom, 0, 255, 0), 50);
    EXPECT_GT(PixelsLike(pictures[1], scene, bottom, 0, 255, 0), 2000);
    EXPECT_LT(PixelsLike(pictures[1], scene, bottom, 255, 0, 0), 50);
    EXPECT_EQ(PixelsLike(pictures[1], bottom, end, 255, 38, 38), 0);
    // Broken: the green effect runs on, and the error is a red line at the
    // bottom.
    EXPECT_GT(PixelsLike(pictures[2], scene, bottom, 0, 255, 0), 2000);
    EXPECT_GT(PixelsLike(pictures[2], bottom, end, 255, 38, 38), 100);
    fs::remove_all(folder);
}
