// Runs the real demo program under the test display and drives it as a user
// would: its start-up text, its log file, and the two ways to end it.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "Process.h"
#include "XWindow.h"
#include "render/GraphicsCore.h"
#include "core/Managers.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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

    ProcessResult Run(const std::function<void(int)>& whileRunning, const std::vector<std::string>& environment = {})
    {
        return RunProcess({MORVA_DEMO_BINARY}, directory.string(), whileRunning, 60.0, environment);
    }

    std::string Log() const
    {
        std::ifstream in(directory / "Morva_Engine.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The start-up text up to the three identification lines, which name this
    // machine's GL driver as seen from a window of our own.
    static std::string ExpectedStartup()
    {
        GlWindow::Open(64, 64);
        GraphicsCore* graphics = Managers::graphicsCore;
        return std::string("\n"
                           "Morva Engine version 0.02...\n"
                           "\n"
                           "Initialize Graphics Core...done\n"
                           "Initialize Texture Manager...done\n"
                           "Initialize Event Manager...done\n"
                           "Initialize Utils...done\n"
                           "Initialize Shader Manager...done\n"
                           "Initialize the Font Manager...done\n"
                           "Initialize the Logger...done\n"
                           "\n")
            + "Detected Video Card Vendor: " + graphics->GetVendor() + "\n"
            + "Detected Renderer: " + graphics->GetRenderer() + "\n"
            + "Detected OpenGL version: " + graphics->GetVersion() + "\n"
            + "\n"
              "-------------========= Loading built in shaders ==========------------\n"
              "\n"
              "Loading simple texture shader...\n"
              "Loading simple color shader...\n"
              "Loading color eith texture shader...\n"
              "Loading heightmap texture shader...\n"
              "Loading Directional Per Pixel Diffuse lightning shader...\n"
              "Loading Directional Per Vertex Diffuse lightning shader...\n"
              "Loading Point Per Pixel lightning shader...\n"
              "Loading Spot Per Pixel lightning shader...\n"
              "Loading Toon shader...\n"
              "Loading vertex diffuse light with texture shader...\n"
              "Loading pixel diffuse light with texture shader...\n"
              "Loading shadow mapping shader...\n"
              "Loading shadow mapping pcf shader...\n"
              "\n"
              "Loading Font: Data/Font/font.tga\n"
              "Loading Texture: Data/Logo/m3dlogo.png\n";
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
    EXPECT_NE(result.err.find("Error: "), std::string::npos);
}

TEST_F(DemoRun, MissingRequiredExtensionEndsItCleanly)
{
    ProcessResult result = Run(nullptr, {"MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_buffer_object"});
    EXPECT_FALSE(result.timedOut);
    EXPECT_GT(result.exitStatus, 0) << "killed by a signal or reported success";
    EXPECT_NE(result.out.find("\nSorry, your video card does not support GL_ARB_vertex_buffer_object extension!"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("Detected"), std::string::npos);
    EXPECT_NE(result.err.find("Error: "), std::string::npos);
}
