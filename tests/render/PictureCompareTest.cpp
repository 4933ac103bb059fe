// The reference-picture comparison the picture tests share: where its
// tolerances cut, what it says and the files it leaves on a mismatch.
#include "PictureCompare.h"

#include "PictureFile.h"
#include "render/image/PngWriter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The picture is kept small so the counts stay easy to check: in 10 x 10 pixels, each differing
// pixel is a share of 0.01.
const int WIDTH = 10;
const int HEIGHT = 10; // 100 pixels: a share of 0.02 allows two

class PictureCompareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the file name keeps two test programs running at once from writing
        // over each other's reference.
        reference = (fs::temp_directory_path() / ("morva-reference-" + std::to_string(getpid()) + ".png")).string();
        // Pixel i gets red i and blue 200 - i, so no two pixels are alike; pixel 42, for one, is
        // (42, 100, 158, 255).
        for (int i = 0; i < WIDTH * HEIGHT; ++i)
            base.push_back(GlWindow::Rgba{uint8_t(i), 100, uint8_t(200 - i), 255});
        // The reference is written with 3 components per pixel, so alpha is left out of the file.
        std::vector<uint8_t> rgb;
        for (const GlWindow::Rgba& p : base)
            rgb.insert(rgb.end(), {p.r, p.g, p.b});
        std::string message;
        // ASSERT in SetUp ends the test before its body runs if the reference cannot be written.
        ASSERT_TRUE(WritePng(reference, WIDTH, HEIGHT, 3, rgb.data(), message)) << message;
        // The name is passed to MatchesPictureFile, and these two paths are where the comparison
        // is expected to leave the drawn and difference pictures on a mismatch.
        name = "compare-test-" + std::to_string(getpid());
        drawnFile = fs::path(MORVA_BUILD_DIR) / "picture-diffs" / (name + "-drawn.png");
        diffFile = fs::path(MORVA_BUILD_DIR) / "picture-diffs" / (name + "-diff.png");
    }
    void TearDown() override
    {
        // fs::remove returns false without throwing for a file that was never made, so this also
        // works after a comparison that matched.
        fs::remove(reference);
        fs::remove(drawnFile);
        fs::remove(diffFile);
    }

    // Every comparison here uses the 10 x 10 size and the same name, so only the drawn pixels and
    // the tolerance change.
    testing::AssertionResult Compare(const std::vector<GlWindow::Rgba>& drawn, PictureTolerance tolerance)
    {
        return MatchesPictureFile(reference, name, WIDTH, HEIGHT, drawn, tolerance);
    }

    std::string reference, name;
    fs::path drawnFile, diffFile;
    std::vector<GlWindow::Rgba> base;
};

} // namespace

TEST_F(PictureCompareTest, ToleranceCutsPerChannelAndByTheShareOfPixels)
{
    std::vector<GlWindow::Rgba> drawn = base;
    drawn[5].g += 3;  // within 3 in every channel
    drawn[17].b -= 4; // over 3
    drawn[42].r += 9; // over 3
    // {0, 0.0} demands an exact match, which base meets against its own reference.
    EXPECT_TRUE(Compare(base, {0, 0.0}));
    EXPECT_TRUE(Compare(drawn, {9, 0.0}));
    // Pixels 17 (blue off by 4) and 42 (red off by 9) are over 3: two of 100, a share of 0.02,
    // which is allowed here but not at 0.01 below.
    EXPECT_TRUE(Compare(drawn, {3, 0.02}));
    EXPECT_FALSE(Compare(drawn, {3, 0.01}));
    // Pixel 42 is off by 9, one over the 8 allowed, and no share of pixels may be over.
    EXPECT_FALSE(Compare(drawn, {8, 0.0}));
    // Green goes from 103 to 97, and the difference is measured either way: 3 from the base 100.
    drawn[5].g -= 6; // 3 below now: still within 3
    EXPECT_TRUE(Compare(drawn, {3, 0.02}));
}

TEST_F(PictureCompareTest, AMismatchNamesTheCountsAndLeavesTheDrawnAndTheDifferencePictures)
{
    std::vector<GlWindow::Rgba> drawn = base;
    // Index 23 is x = 23 % 10 = 3, y = 23 / 10 = 2; its red goes from 23 to 73.
    drawn[23].r += 50; // (3, 2): over the tolerance
    drawn[60].b += 1;  // (0, 6): within it
    // A share of 0.0 allows no pixel over the tolerance of 2, which the message shows as "(0
    // allowed)".
    testing::AssertionResult result = Compare(drawn, {2, 0.0});
    ASSERT_FALSE(result);
    EXPECT_EQ(std::string(result.message()),
              "1 of 100 pixels differ from " + reference + " by more than 2 (0 allowed), the first at (3, 2), the "
                  "largest difference 50. Drawn: " + drawnFile.string() + ", differences: " + diffFile.string());

    PictureFile kept, diff;
    ASSERT_TRUE(ReadPictureFile(drawnFile.string(), kept));
    EXPECT_EQ(kept.At(3, 2).r, drawn[23].r);
    // Index 99 is the last pixel, (9, 9), so the kept file holds the whole drawn picture and not
    // just the differing pixels.
    EXPECT_EQ(kept.At(9, 9).b, drawn[99].b);
    ASSERT_TRUE(ReadPictureFile(diffFile.string(), diff));
    const GlWindow::Rgba over = diff.At(3, 2), within = diff.At(0, 6), same = diff.At(9, 9);
    // A pixel over the tolerance is pure red in the difference picture.
    EXPECT_TRUE(over.r == 255 && over.g == 0 && over.b == 0);
    // A pixel within the tolerance comes out blue-tinted grey, and one equal to the reference
    // comes out a dark grey.
    EXPECT_TRUE(within.b > within.r && within.r == within.g) << int(within.r) << " " << int(within.b);
    EXPECT_TRUE(same.r == same.g && same.g == same.b && same.r < 100);
}

TEST_F(PictureCompareTest, AMissingOrDifferentlySizedReferenceFailsAndSaysWhatToDo)
{
    // {} leaves the tolerance at its default; there is no reference file under this name, so the
    // check fails and names the script that makes one.
    testing::AssertionResult missing = MatchesReferencePicture(name, WIDTH, HEIGHT, base, {});
    ASSERT_FALSE(missing);
    EXPECT_NE(std::string(missing.message())
                  .find("no reference picture " + ReferencePicturePath(name)
                        + "; make it with tests/data/pictures/make_references.sh " + name
                        + " and look at it before committing it. Drawn: " + drawnFile.string()),
              std::string::npos)
        << missing.message();
    // A failed check leaves no reference file behind.
    EXPECT_FALSE(fs::exists(ReferencePicturePath(name)));

    // An 11 x 10 picture compared against the 10 x 10 reference fails on size before any pixel is
    // compared.
    std::vector<GlWindow::Rgba> wide(static_cast<size_t>(WIDTH + 1) * HEIGHT);
    testing::AssertionResult sized = MatchesPictureFile(reference, name, WIDTH + 1, HEIGHT, wide, {});
    ASSERT_FALSE(sized);
    EXPECT_NE(std::string(sized.message()).find("is 10 x 10, the picture drawn 11 x 10"), std::string::npos)
        << sized.message();
}
