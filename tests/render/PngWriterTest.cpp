// The PNG writer, read back through SDL_image: exact pixels in the right
// places, and failures that name the file and the reason and leave no file.
#include "render/image/PngWriter.h"

#include "PictureFile.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test writes into its own temporary folder, named with the process id, and TearDown removes
// the folder with everything in it.
class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("morva-png-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

// Every pixel different, so a swapped channel, a flipped or shifted row shows.
std::vector<uint8_t> Pattern(int width, int height, int components)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each channel follows its own slope, so the pixel (1, 2) with 4 components is (50,
            // 160, 161, 105); the uint8_t casts wrap values above 255.
            pixels.push_back(uint8_t(10 + 40 * x));
            pixels.push_back(uint8_t(20 + 70 * y));
            pixels.push_back(uint8_t(200 - 13 * (x + y)));
            if (components == 4)
                pixels.push_back(uint8_t(255 - 30 * (x + 2 * y)));
        }
    return pixels;
}

} // namespace

TEST_F(PngWriterTest, PixelsComeBackExactlyWithTheTopRowFirst)
{
    // Both layouts are checked: packed RGB and packed RGBA.
    for (int components : {3, 4}) {
        SCOPED_TRACE(components);
        // A 5 x 3 picture is not square, so swapping the width and the height would change the
        // result.
        const int width = 5, height = 3;
        std::vector<uint8_t> pixels = Pattern(width, height, components);
        std::string path = PathOf("pattern.png"), message;
        ASSERT_TRUE(WritePng(path, width, height, components, pixels.data(), message)) << message;
        // On success the writer leaves the message empty.
        EXPECT_EQ(message, "");

        PictureFile read;
        ASSERT_TRUE(ReadPictureFile(path, read));
        ASSERT_EQ(read.width, width);
        ASSERT_EQ(read.height, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows are packed with no padding, top row first: (2, 1) with 3 components starts
                // at byte (1 * 5 + 2) * 3 = 21.
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * components];
                const GlWindow::Rgba& q = read.At(x, y);
                EXPECT_EQ(q.r, p[0]) << x << "," << y;
                EXPECT_EQ(q.g, p[1]) << x << "," << y;
                EXPECT_EQ(q.b, p[2]) << x << "," << y;
                // A 3-component picture reads back with an opaque alpha of 255.
                EXPECT_EQ(q.a, components == 4 ? p[3] : 255) << x << "," << y;
            }
    }
}

TEST_F(PngWriterTest, FailuresNameTheFileAndTheReasonAndLeaveNoFile)
{
    // 4 x 4 x 4 = 64 bytes is enough input for every case below, the largest needing 4 x 4 x 3 =
    // 48.
    std::vector<uint8_t> pixels = Pattern(4, 4, 4);
    // An existing directory in place of the file makes opening for writing fail.
    fs::create_directories(folder / "a-folder");
    struct Case {
        std::string path;
        int width, height, components;
        const char* reason;
    };
    // The Linux device /dev/full opens fine but rejects every write with ENOSPC, so it covers a
    // failure after opening.
    const Case cases[] = {
        {PathOf("missing/shot.png"), 4, 4, 3, "cannot open the file for writing (No such file or directory)"},
        {PathOf("a-folder"), 4, 4, 3, "cannot open the file for writing (Is a directory)"},
        {"/dev/full", 4, 4, 3, "write error (No space left on device)"},
        {PathOf("empty.png"), 0, 4, 3, "cannot write a picture of 0 x 4 pixels"},
        {PathOf("negative.png"), 4, -1, 3, "cannot write a picture of 4 x -1 pixels"},
        {PathOf("grey.png"), 4, 4, 2, "cannot write 2 components per pixel (3 or 4 only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string message;
        EXPECT_FALSE(WritePng(c.path, c.width, c.height, c.components, pixels.data(), message));
        // Each message is the path, ": " and the reason, including the system's error text in
        // parentheses.
        EXPECT_EQ(message, c.path + ": " + c.reason);
    }
    // The writer does not create a missing parent folder, does not remove an existing folder, and
    // leaves no file for a size or component count it rejects.
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_TRUE(fs::is_directory(folder / "a-folder"));
    EXPECT_TRUE(fs::exists("/dev/full")); // a device is never removed
    for (const char* name : {"empty.png", "negative.png", "grey.png"})
        EXPECT_FALSE(fs::exists(folder / name)) << name;
}

// A write that fails half-way (here: past the file size limit) removes the
// part already written.
TEST_F(PngWriterTest, AFileCutShortIsRemoved)
{
    const int side = 64;
    // 64 x 64 x 3 = 12288 bytes of noise from a linear congruential step barely compresses, so the
    // encoded file has to pass the 1000-byte limit.
    std::vector<uint8_t> noise(static_cast<size_t>(side) * side * 3);
    unsigned state = 1;
    for (uint8_t& byte : noise)
        byte = uint8_t((state = state * 1103515245u + 12345u) >> 16);
    std::string path = PathOf("cut.png"), message;

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the
    // signal ignored, the write fails with EFBIG, reported as "File too large".
    void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = WritePng(path, side, side, 3, noise.data(), message);
    // The limit and the signal action are restored straight after the call, before any EXPECT, so
    // later output and tests are not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(written);
    EXPECT_EQ(message, path + ": write error (File too large)");
    EXPECT_FALSE(fs::exists(path));
}
