// Runs the real demo program under the test display and drives it as a user
// would: its start-up text, its log file, and the two ways to end it.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "PictureFile.h"
#include "Process.h"
#include "StartupText.h"
#include "XWindow.h"
#include "render/GraphicsCore.h"
#include "core/Managers.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const CAPTION = "Morva Engine - Particle System Demo";

// A working directory with the demo's run-time files, so each run writes its
// own log file.
class DemoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = fs::temp_directory_path() / ("morva-demo-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        for (const char* item : {"Data", "shaders"}) {
            fs::path source = fs::path(MORVA_SOURCE_DIR) / item;
            if (fs::exists(source))
                fs::create_directory_symlink(source, directory / item);
        }
    }
    void TearDown() override { fs::remove_all(directory); }

    // The demo opens audio through SDL's dummy driver unless `environment`
    // (applied after it) says otherwise: the test machine may have no sound
    // device, and the start-up text must not depend on one.
    ProcessResult Run(const std::function<void(int)>& whileRunning, const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> withAudio = {"SDL_AUDIODRIVER=dummy"};
        withAudio.insert(withAudio.end(), environment.begin(), environment.end());
        return RunProcess({MORVA_DEMO_BINARY}, directory.string(), whileRunning, 60.0, withAudio);
    }

    std::string Log() const
    {
        std::ifstream in(directory / "Morva_Engine.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The whole console text of a run; the three identification lines name
    // this machine's GL driver as seen from a window of our own.
    static std::string ExpectedStartup()
    {
        GlWindow::Open(64, 64);
        GraphicsCore* graphics = Managers::graphicsCore;
        return std::string(ManagerStartupText()) + "\n"
            + "Detected Video Card Vendor: " + graphics->GetVendor() + "\n"
            + "Detected Renderer: " + graphics->GetRenderer() + "\n"
            + "Detected OpenGL version: " + graphics->GetVersion() + "\n"
            + BuiltinShaderText()
            + "Loading Font: Data/Font/font.tga\n"
              "Loading Texture: Data/Logo/m3dlogo.png\n"
              // The ground model: its second material has no colour map.
              "\nWARNING: No colormap information found.\n"
              "\nNum of faces: 64"
              "\nNum of faces: 128"
              "\nNum of faces: 64"
              "\nNum of faces: 128";
    }

    fs::path directory;
};

void LetItRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

} // namespace

TEST_F(DemoRun, EscapeEndsItWithTheStartupTextAndLog)
{
    std::string expected = ExpectedStartup();
    bool windowSeen = false;
    ProcessResult result = Run([&](int) {
        windowSeen = XWindow::WaitForWindow(CAPTION, 20.0) != 0;
        LetItRun();
        XWindow::PressKey("Escape");
    });
    EXPECT_TRUE(windowSeen);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(Log(), "Morva Engine Logger\nLogger started...\nLogger stopped...\n");
}

TEST_F(DemoRun, ClosingTheWindowEndsIt)
{
    ProcessResult result = Run([&](int) {
        unsigned long window = XWindow::WaitForWindow(CAPTION, 20.0);
        ASSERT_NE(window, 0u);
        LetItRun();
        EXPECT_TRUE(XWindow::RequestClose(window));
    });
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(Log(), "Morva Engine Logger\nLogger started...\nLogger stopped...\n");
}

TEST_F(DemoRun, OtherKeysDoNotEndIt)
{
    bool stillRunning = false;
    ProcessResult result = Run([&](int pid) {
        ASSERT_NE(XWindow::WaitForWindow(CAPTION, 20.0), 0u);
        for (const char* key : {"a", "space", "Return", "w"})
            XWindow::PressKey(key);
        LetItRun();
        stillRunning = ::kill(pid, 0) == 0;
        XWindow::PressKey("Escape");
    });
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(DemoRun, NoDisplayIsAFatalStartupError)
{
    ProcessResult result = Run(nullptr, {"DISPLAY", "SDL_VIDEODRIVER=x11"});
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(result.err.rfind("Error: SDL Could not be initialized: ", 0), 0u) << result.err;
    EXPECT_NE(result.out.find("Initialize the Logger...done\n"), std::string::npos);
    EXPECT_EQ(result.out.find("Detected"), std::string::npos);
    // No shutdown runs after a fatal error.
    EXPECT_EQ(Log(), "Morva Engine Logger\nLogger started...\n");
}

TEST_F(DemoRun, MissingFontPictureEndsItWithStatusZero)
{
    fs::remove(directory / "Data");
    fs::create_directories(directory / "Data" / "Logo");
    ProcessResult result = Run(nullptr);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("Loading Font: Data/Font/font.tga\nCould not open texture file: Data/Font/font.tga\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("Loading Texture"), std::string::npos);
}

TEST_F(DemoRun, WithoutAReachableDisplaySdlDrawsNothingOnTheTerminal)
{
    struct Case {
        const char* display;
        const char* error;
    };
    // SDL left to choose a driver falls back to text-mode ones that write
    // terminal control sequences on stdout.
    const Case cases[] = {
        {"DISPLAY", "Error: SDL Could not be initialized: no display to open an OpenGL window on (DISPLAY is not set)\n"},
        {"DISPLAY=:9999", "Error: SDL Could not be initialized: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        ProcessResult result = Run(nullptr, {c.display, "SDL_VIDEODRIVER"});
        EXPECT_FALSE(result.timedOut);
        EXPECT_GT(result.exitStatus, 0) << "killed by a signal or reported success";
        EXPECT_EQ(result.out, ManagerStartupText());
        EXPECT_EQ(result.err.rfind(c.error, 0), 0u) << result.err;
    }
}

TEST_F(DemoRun, MissingShaderSourceEndsItCleanly)
{
    fs::remove(directory / "shaders");
    fs::create_directories(directory / "shaders");
    for (const auto& entry : fs::directory_iterator(fs::path(MORVA_SOURCE_DIR) / "shaders"))
        if (entry.path().filename() != "toonf2.vert")
            fs::copy_file(entry.path(), directory / "shaders" / entry.path().filename());
    ProcessResult result = Run(nullptr);
    EXPECT_FALSE(result.timedOut);
    EXPECT_GT(result.exitStatus, 0) << "killed by a signal or reported success";
    EXPECT_NE(result.out.find("Loading Toon shader...\n\nCannot Load vertex shader: shaders/toonf2.vert\n"
                              "Loading vertex diffuse light with texture shader...\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("Loading Font"), std::string::npos);
    // The one fatal error, and no compile or link failures of the programs
    // after the missing file.
    EXPECT_EQ(result.err, "Error: SDL was shut down after a start-up failure; the engine cannot go on.\n");
}

TEST_F(DemoRun, MissingRequiredExtensionsEndItCleanly)
{
    // Mesa cannot take one of these two away alone: asked to, it drops both
    // from its extension list (and says so on stdout).
    ProcessResult result = Run(nullptr, {"MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture"});
    EXPECT_FALSE(result.timedOut);
    EXPECT_GT(result.exitStatus, 0) << "killed by a signal or reported success";
    EXPECT_EQ(result.out.rfind(ManagerStartupText(), 0), 0u) << result.out;
    // Both are reported, each without an end of line: the second check runs
    // after the first one shut SDL down. Nothing is drawn after them.
    const std::string messages = "\nSorry, your video card does not support GL_ARB_vertex_buffer_object extension!"
                                 "\nSorry, your video card does not support GL_ARB_multitexture extension!";
    ASSERT_GE(result.out.size(), messages.size());
    EXPECT_EQ(result.out.substr(result.out.size() - messages.size()), messages) << result.out;
    EXPECT_NE(result.err.find("Error: "), std::string::npos);
}

namespace {

// Where a world point lands on the demo's 1024x768 screen, counted from the
// top, through the demo camera's projection and look-at.
void Project(double x, double y, double z, int* screenX, int* screenY)
{
    GlWindow::Open(64, 64);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 1024.0 / 768.0, 1.0, 1500.0);
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(150, 110, 150, 1, 5, 1, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    const GLint viewport[4] = {0, 0, 1024, 768};
    GLdouble wx, wy, wz;
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    *screenX = static_cast<int>(wx);
    *screenY = 768 - static_cast<int>(wy);
}

// Counts the pixels within `radius` of (cx, cy) that pass `test`.
int CountAround(const PictureFile& shot, int cx, int cy, int radius, bool (*test)(Uint8, Uint8, Uint8))
{
    return shot.CountIn(cx - radius, cy - radius, cx + radius, cy + radius, test);
}

} // namespace

TEST_F(DemoRun, ScreenshotShowsTheParticlesWhereTheEmittersProject)
{
    fs::path shot = directory / "shot.png";
    ProcessResult result = Run([&](int) {
        ASSERT_NE(XWindow::WaitForWindow(CAPTION, 20.0), 0u);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        Shell("import -window root " + shot.string());
        XWindow::PressKey("Escape");
    });
    EXPECT_EQ(result.exitStatus, 0);
    PictureFile picture;
    ASSERT_TRUE(ReadPictureFile(shot.string(), picture)) << "cannot read " << shot;
    ASSERT_EQ(picture.width, 1024);

    struct Emitter {
        const char* name;
        double x, y, z;
        bool (*colour)(Uint8, Uint8, Uint8);
    };
    const Emitter emitters[] = {
        {"fire", 55, 10, -34, [](Uint8 r, Uint8, Uint8 b) { return r > 150 && r > b + 80; }},
        {"spray", 50, 50, -57, [](Uint8 r, Uint8, Uint8 b) { return b > 150 && b > r + 60; }},
        {"smoke", 5, 10, 5, [](Uint8 r, Uint8 g, Uint8 b) { return r > 25 && std::abs(r - g) < 8 && std::abs(r - b) < 8; }},
    };
    for (const Emitter& e : emitters) {
        int x, y;
        Project(e.x, e.y, e.z, &x, &y);
        EXPECT_GT(CountAround(picture, x, y, 60, e.colour), 200) << e.name << " around " << x << "," << y;
    }
    // The lit ground fills the bottom of the view, above it the night sky.
    EXPECT_GT(CountAround(picture, 300, 650, 60, [](Uint8 r, Uint8 g, Uint8 b) { return g > 40 && g >= r && g >= b; }),
              60 * 60);
    EXPECT_GT(CountAround(picture, 100, 120, 40, [](Uint8 r, Uint8 g, Uint8 b) { return r + g + b < 60; }), 40 * 40);
}

TEST_F(DemoRun, WithoutAudioItSaysSoBeforeTheSoundManagerAndGoesOn)
{
    bool windowSeen = false;
    ProcessResult result = Run(
        [&](int) {
            windowSeen = XWindow::WaitForWindow(CAPTION, 20.0) != 0;
            LetItRun();
            XWindow::PressKey("Escape");
        },
        {"SDL_AUDIODRIVER=nosuchdriver"});
    EXPECT_TRUE(windowSeen);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("Initialize Utils...done\n"
                              "Unable to open audio\n"
                              "Initialize Sound Manager...done\n"
                              "Initialize Shader Manager...done\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Detected OpenGL version: "), std::string::npos) << result.out;
}
