// GraphicsCore::SaveScreenshot: the back buffer as a PNG file with the top
// row first, the GL state it touches left as it was, and clear failures.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "PictureFile.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"

#include <GL/glew.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Rows of 189 bytes: a pack alignment left at 4 or 8 would shift each row.
const int WIDTH = 63;
// The two sides differ, so a picture saved with width and height swapped fails the size checks in
// the tests.
const int HEIGHT = 48;

// Each test gets a window of WIDTH x HEIGHT and its own folder, which TearDown deletes with
// everything written into it.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlWindow::Open(WIDTH, HEIGHT);
        graphics = Managers::graphicsCore;
        // The process id in the folder name keeps test processes that run side by side from
        // sharing files.
        folder = fs::temp_directory_path() / ("morva-shot-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Fills a box given from the TOP-left corner of the window.
    static void Fill(int x, int y, int width, int height, float r, float g, float b)
    {
        glEnable(GL_SCISSOR_TEST);
        // glScissor counts rows from the bottom, so y is turned around: the red box (y 0, height
        // 4) gives 48 - 0 - 4 = 44, rows 44 to 47 from the bottom, which are the top four rows.
        glScissor(x, HEIGHT - y - height, width, height);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The full box and a black clear colour are put back, so later clears in DrawPattern or a
        // test are not cut to this box or tinted.
        glScissor(0, 0, WIDTH, HEIGHT);
        glClearColor(0, 0, 0, 0);
        glDisable(GL_SCISSOR_TEST);
    }

    static void DrawPattern()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Red covers columns 0 to 9 and rows 0 to 3; the test checks both its far corner and the
        // pixels just past it.
        Fill(0, 0, 10, 4, 1, 0, 0);                 // red, top-left
        // Blue covers columns 56 to 62 and rows 45 to 47, so it touches the bottom-right corner;
        // it shows up on top only if the rows were saved bottom first.
        Fill(WIDTH - 7, HEIGHT - 3, 7, 3, 0, 0, 1);  // blue, bottom-right
        // Three channels that differ from one another, so a picture saved with its channels in
        // another order would not match.
        Fill(20, 30, 5, 6, 0.2f, 0.6f, 0.8f);        // a mixed colour lower in the middle
    }

    // Pixels of the saved picture that differ from the back buffer.
    static size_t CountDifferences(const PictureFile& saved)
    {
        // Pixels are compared index by index, so both lists must hold rows in the same order; the
        // size assertions before every call keep saved.pixels at least as long as drawn. Alpha is
        // not compared.
        std::vector<GlWindow::Rgba> drawn = GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT);
        size_t differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i].r != saved.pixels[i].r || drawn[i].g != saved.pixels[i].g || drawn[i].b != saved.pixels[i].b)
                ++differing;
        return differing;
    }

    GraphicsCore* graphics = nullptr;
    fs::path folder;
};

} // namespace

TEST_F(ScreenshotTest, TheFileHoldsTheBackBufferTopRowFirst)
{
    DrawPattern();
    std::string path = (folder / "shot.png").string();
    // ASSERT, so a failed save stops the test before it tries to read a file that was never
    // written.
    ASSERT_TRUE(graphics->SaveScreenshot(path.c_str()));

    PictureFile saved;
    ASSERT_TRUE(ReadPictureFile(path, saved));
    ASSERT_EQ(saved.width, WIDTH);
    ASSERT_EQ(saved.height, HEIGHT);
    auto expectColour = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        const GlWindow::Rgba& p = saved.At(x, y);
        EXPECT_EQ(p.r, r) << "red at " << x << "," << y;
        EXPECT_EQ(p.g, g) << "green at " << x << "," << y;
        EXPECT_EQ(p.b, b) << "blue at " << x << "," << y;
    };
    expectColour(0, 0, 255, 0, 0);
    expectColour(9, 3, 255, 0, 0);
    // One pixel right of the red box and one pixel below it: black there shows the box was neither
    // stretched nor moved.
    expectColour(10, 3, 0, 0, 0);
    expectColour(9, 4, 0, 0, 0);
    expectColour(WIDTH - 1, HEIGHT - 1, 0, 0, 255);
    expectColour(WIDTH - 7, HEIGHT - 3, 0, 0, 255);
    expectColour(WIDTH - 8, HEIGHT - 3, 0, 0, 0);
    // The other two corners are black, so the picture was not mirrored sideways.
    expectColour(WIDTH - 1, 0, 0, 0, 0);
    expectColour(0, HEIGHT - 1, 0, 0, 0);

    // And every pixel as the back buffer holds it.
    EXPECT_EQ(CountDifferences(saved), 0u);
}

TEST_F(ScreenshotTest, TheReadBufferAndPackSettingsAreRestored)
{
    DrawPattern();
    // Settings no screenshot would use: the front buffer, an alignment of 8 and a row length of
    // 100 against 63 pixels, plus skipped rows and pixels. Any of them left in effect would shift
    // or cut the saved rows.
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 100);
    glPixelStorei(GL_PACK_SKIP_ROWS, 2);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 3);
    std::string path = (folder / "state.png").string();
    EXPECT_TRUE(graphics->SaveScreenshot(path.c_str()));

    GLint value = 0;
    glGetIntegerv(GL_READ_BUFFER, &value);
    EXPECT_EQ(value, GL_FRONT);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 8);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &value);
    EXPECT_EQ(value, 100);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &value);
    EXPECT_EQ(value, 2);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &value);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The defaults go back before CountDifferences reads the window, so its own read is not bent
    // by these settings.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);

    // Those settings did not shift or cut the picture saved under them.
    PictureFile saved;
    ASSERT_TRUE(ReadPictureFile(path, saved));
    ASSERT_EQ(saved.width, WIDTH);
    ASSERT_EQ(saved.height, HEIGHT);
    EXPECT_EQ(CountDifferences(saved), 0u);
}

TEST_F(ScreenshotTest, AnUnwritablePathGivesFalseAndAMessage)
{
    fs::create_directories(folder / "a-folder");
    const std::string missing = (folder / "missing" / "shot.png").string();
    const std::string directory = (folder / "a-folder").string();
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {missing, "cannot open the file for writing (No such file or directory)"},
        {directory, "cannot open the file for writing (Is a directory)"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so each message is checked on its own.
        CaptureOutput err(CaptureOutput::STDERR);
        EXPECT_FALSE(graphics->SaveScreenshot(c.path.c_str()));
        EXPECT_EQ(err.Finish(), "Error: could not save screenshot " + c.path + ": " + c.reason + "\n");
    }
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_TRUE(fs::is_directory(directory));

    CaptureOutput err(CaptureOutput::STDERR);
    // An empty name gets its own message, with no path and no system reason.
    EXPECT_FALSE(graphics->SaveScreenshot(""));
    EXPECT_EQ(err.Finish(), "Error: could not save screenshot: no file name\n");
}
