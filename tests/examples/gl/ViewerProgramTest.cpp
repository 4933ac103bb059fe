// Runs the model viewer example under the test display as a user would: its
// console text, what it shows in the window, its keys and how it ends.
#include "PictureFile.h"
#include "Process.h"
#include "XWindow.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const CAPTION = "Morva Engine - Model Viewer";

ProcessResult RunViewer(const std::vector<std::string>& arguments,
                        const std::function<void(int)>& whileRunning = nullptr)
{
    std::vector<std::string> argv = {MORVA_VIEWER_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, MORVA_SOURCE_DIR, whileRunning, 60.0, {"SDL_AUDIODRIVER=dummy"});
}

void Wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A picture of the viewer's window; empty when it could not be taken.
PictureFile Screenshot(unsigned long window, const std::string& name)
{
    fs::path file = fs::temp_directory_path() / ("morva-viewer-" + std::to_string(::getpid()) + "-" + name + ".png");
    Shell("import -window " + std::to_string(window) + " " + file.string());
    PictureFile picture;
    ReadPictureFile(file.string(), picture);
    fs::remove(file);
    return picture;
}

// The viewer clears to (0.15, 0.2, 0.3).
bool NotBackground(Uint8 r, Uint8 g, Uint8 b)
{
    return std::abs(r - 38) + std::abs(g - 51) + std::abs(b - 76) > 40;
}

bool Reddish(Uint8 r, Uint8 g, Uint8 b)
{
    return r > g + 60 && r > b + 60;
}

// Where the model shows in a picture of the viewer's window: the rows and
// columns its pixels span (ends exclusive), and their mean place.
struct Extent {
    int top = 0, bottom = 0, left = 0, right = 0;
    double meanRow = -1, meanColumn = -1;
    int Height() const { return bottom - top; }
    int Width() const { return right - left; }
    // How far the mean place lies from the middle of the 800 x 600 window.
    double OffCentre() const { return std::hypot(meanColumn - 400, meanRow - 300); }
};

Extent ModelExtent(const PictureFile& picture)
{
    Extent extent{picture.height, 0, picture.width, 0};
    double rows = 0, columns = 0;
    long count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const GlWindow::Rgba& p = picture.At(x, y);
            if (!NotBackground(p.r, p.g, p.b))
                continue;
            extent.top = std::min(extent.top, y);
            extent.bottom = std::max(extent.bottom, y + 1);
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x + 1);
            rows += y;
            columns += x;
            ++count;
        }
    extent.meanRow = count ? rows / count : -1;
    extent.meanColumn = count ? columns / count : -1;
    return extent;
}

// The viewer's fifth frame at 40 ms a frame, as its screenshot option saves it.
PictureFile FifthFrame(const std::string& model)
{
    fs::path file = fs::temp_directory_path() / ("morva-viewer-" + std::to_string(::getpid()) + "-frame.png");
    ProcessResult result = RunViewer({model, "--frames", "5", "--frame-time", "40", "--screenshot", file.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    PictureFile picture;
    ReadPictureFile(file.string(), picture);
    fs::remove(file);
    return picture;
}

std::string Md2Fixture(const char* name)
{
    return std::string(MORVA_TEST_DATA) + "/md2/" + name;
}

struct ModelCase {
    const char* file;
    const char* counts; // the count lines printed at start
    int minimumRed;     // reddish pixels of the skin or textures in view
};

void PrintTo(const ModelCase& model, std::ostream* out)
{
    *out << model.file;
}

class ViewerShows : public ::testing::TestWithParam<ModelCase> {};

} // namespace

TEST_P(ViewerShows, TheCountsAndTheModelInTheMiddleAndEndsOnEscape)
{
    const ModelCase& model = GetParam();
    PictureFile picture;
    ProcessResult result = RunViewer({model.file}, [&](int) {
        unsigned long window = XWindow::WaitForWindow(CAPTION, 20.0);
        ASSERT_NE(window, 0u);
        Wait(1000);
        picture = Screenshot(window, "model");
        XWindow::PressKey("Escape");
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find(model.counts), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Keys: N or Space next animation, B bounding boxes, Escape quits."), std::string::npos);

    ASSERT_EQ(picture.width, 800) << "no picture of the window";
    // The model fills the view: much of the middle is covered, and it stays
    // inside the window (the border rows are background).
    EXPECT_GT(picture.CountIn(300, 200, 500, 400, NotBackground), 200 * 200 / 4);
    EXPECT_LT(picture.CountIn(0, 595, 800, 600, NotBackground), 10);
    EXPECT_LT(picture.CountIn(0, 30, 5, 600, NotBackground), 10);
    EXPECT_GE(picture.CountIn(0, 0, picture.width, picture.height, Reddish), model.minimumRed);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ViewerShows,
    ::testing::Values(ModelCase{"Data/Md2/flag.md2", "Model: Data/Md2/flag.md2 (MD2)\n"
                                                     "Meshes: 16 key frames\n"
                                                     "Vertices: 94 per frame\n"
                                                     "Faces: 130 per frame\n"
                                                     "Animations: 1\n"
                                                     "  0 wave: frames 0-15\n",
                                // The skin found beside the model has red stripes.
                                2000},
                      // The textures are looked up in the model's folder.
                      ModelCase{"Data/3ds/boxes.3ds", "Data/3ds/checker.bmp\n"
                                                      "Data/3ds/stripes.bmp\n"
                                                      "Model: Data/3ds/boxes.3ds (3DS)\n"
                                                      "Meshes: 4\n"
                                                      "Vertices: 80\n"
                                                      "Faces: 48\n"
                                                      "Animations: 0\n",
                                0}));

// N and Space step through the animations, wrapping round; B shows the
// bounding box (drawn red over the untextured grey model) and hides it again.
// Closing the window ends it.
TEST(ViewerKeys, StepAnimationsAndToggleTheBoundingBox)
{
    int redBefore = -1, redShown = -1, redHidden = -1;
    ProcessResult result = RunViewer({std::string(MORVA_TEST_DATA) + "/md2/animated.md2"}, [&](int) {
        unsigned long window = XWindow::WaitForWindow(CAPTION, 20.0);
        ASSERT_NE(window, 0u);
        Wait(500);
        auto red = [&](const char* name) {
            PictureFile picture = Screenshot(window, name);
            return picture.width ? picture.CountIn(0, 0, picture.width, picture.height, Reddish) : -1;
        };
        redBefore = red("before");
        XWindow::PressKey("b");
        Wait(300);
        redShown = red("shown");
        XWindow::PressKey("b");
        Wait(300);
        redHidden = red("hidden");
        for (const char* key : {"n", "space", "n"}) {
            XWindow::PressKey(key);
            Wait(100);
        }
        Wait(200);
        // Closing the window ends it as Escape does.
        EXPECT_TRUE(XWindow::RequestClose(window));
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("Animations: 2\n  0 stand: frames 0-39\n  1 run: frames 40-45\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Animation 1: run\nAnimation 0: stand\nAnimation 1: run\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(redBefore, 0);
    EXPECT_GT(redShown, 200);
    EXPECT_EQ(redHidden, 0);
}

TEST(ViewerFrames, DrawsTheGivenFramesPrintsTheirAverageAndEnds)
{
    ProcessResult result = RunViewer({"Data/Md2/flag.md2", "--frames", "5"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find(" ms over 5 frames\n"), std::string::npos) << result.out;
}

// figure.md2 stands 2 units tall in its first animation and lies flat in its
// second: framed by its first animation's frames, the standing figure fills
// most of the view's height (framed by all frames, barely more than half).
// The light falls from one side, so its two faces turned towards the camera
// differ in brightness.
TEST(ViewerFraming, TheStandingFigureFillsTheViewLitFromOneSide)
{
    const PictureFile picture = FifthFrame(Md2Fixture("figure.md2"));
    ASSERT_EQ(picture.width, 800);
    const Extent figure = ModelExtent(picture);
    EXPECT_GT(figure.Height(), 600 * 7 / 10);
    EXPECT_LE(figure.bottom, 598) << "inside the window";
    EXPECT_GE(figure.top, 2) << "inside the window";

    // Across the middle rows, the left and the right face.
    auto brightness = [&](int x0, int x1) {
        double sum = 0;
        int count = 0;
        for (int y = figure.top + figure.Height() * 2 / 5; y < figure.top + figure.Height() * 3 / 5; ++y)
            for (int x = x0; x < x1; ++x) {
                const GlWindow::Rgba& p = picture.At(x, y);
                if (NotBackground(p.r, p.g, p.b)) {
                    sum += p.r + p.g + p.b;
                    count += 3;
                }
            }
        return count ? sum / count : -1.0;
    };
    const int third = figure.Width() / 3;
    const double left = brightness(figure.left, figure.left + third);
    const double right = brightness(figure.right - third, figure.right);
    EXPECT_GT(std::abs(left - right), 40.0) << left << " " << right;
}

// flat.md2 lies in its ground plane: from a camera a little above it shows
// as a plane seen at a slant, not as a line.
TEST(ViewerFraming, AModelLyingFlatIsSeenFromAbove)
{
    const Extent flat = ModelExtent(FifthFrame(Md2Fixture("flat.md2")));
    ASSERT_GT(flat.Width(), 200);
    EXPECT_GT(flat.Height(), flat.Width() / 4) << flat.Height() << " rows, " << flat.Width() << " columns";
}

// N frames the next animation: the figure lying flat turns about its own
// middle in the middle of the view, not about the standing figure's, low and
// to one side where that framing would leave it. (Seen from above and turned,
// its near end shows larger: its pixels lie a little off the middle.)
TEST(ViewerFraming, TheNextAnimationIsFramedAgain)
{
    PictureFile standing, lying;
    // A millisecond a frame: the figure barely turns however many frames the
    // waits below let through, so where it lies does not hang on the clock.
    ProcessResult result = RunViewer({Md2Fixture("figure.md2"), "--frame-time", "1"}, [&](int) {
        unsigned long window = XWindow::WaitForWindow(CAPTION, 20.0);
        ASSERT_NE(window, 0u);
        Wait(500);
        standing = Screenshot(window, "standing");
        XWindow::PressKey("n");
        Wait(500);
        lying = Screenshot(window, "lying");
        XWindow::PressKey("Escape");
    });
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("Animation 1: death\n"), std::string::npos) << result.out;
    ASSERT_EQ(standing.width, 800);
    ASSERT_EQ(lying.width, 800);
    const Extent before = ModelExtent(standing), after = ModelExtent(lying);
    EXPECT_LT(before.OffCentre(), 60);
    // Framed anew about 70 pixels off the middle; left with the standing
    // figure's framing about 120.
    EXPECT_LT(after.OffCentre(), 90) << after.meanColumn << ", " << after.meanRow;
    EXPECT_LT(after.Height(), before.Height() * 3 / 4) << "lying, it is lower than standing";
}

// A model that cannot be read: the loader's message, no window left behind,
// a non-zero status and no crash.
TEST(ViewerFails, OnAMissingOrBrokenModel)
{
    fs::path broken = fs::temp_directory_path() / ("morva-viewer-" + std::to_string(::getpid()) + "-broken.md2");
    {
        std::ifstream in(std::string(MORVA_SOURCE_DIR) + "/Data/Md2/flag.md2", std::ios::binary);
        std::vector<char> bytes(100);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(broken, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    struct Case {
        std::string file;
        std::string message; // empty: any message on stderr or stdout
    };
    const Case cases[] = {
        {"Data/Md2/missing.md2", "Unable to find the file: Data/Md2/missing.md2!\n"},
        {"Data/3ds/missing.3DS", "Unable to find the file: Data/3ds/missing.3DS!\n"},
        {broken.string(), ""},
    };
    for (const Case& c : cases) {
        ProcessResult result = RunViewer({c.file});
        EXPECT_FALSE(result.timedOut) << c.file;
        EXPECT_EQ(result.exitStatus, 1) << c.file << "\n" << result.err;
        std::string all = result.out + result.err;
        if (c.message.empty())
            EXPECT_FALSE(result.err.empty()) << c.file;
        else
            EXPECT_NE(all.find(c.message), std::string::npos) << c.file << ": " << all;
        EXPECT_EQ(all.find("Keys:"), std::string::npos) << c.file;
    }
    fs::remove(broken);
}

TEST(ViewerUsage, WithoutAModelOrWithAnUnknownOneEndsWithStatusTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"Data/Md2/flag.obj"}, {"Data/Md2/flag.md2", "--frames"}, {"Data/Md2/flag.md2", "--frames", "0"}};
    for (const auto& arguments : cases) {
        ProcessResult result = RunViewer(arguments);
        EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(arguments);
        EXPECT_NE(result.err.find("Usage: example_viewer MODEL.md2 [SKIN] [--frames N]"), std::string::npos);
    }
}
