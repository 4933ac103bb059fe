// Mip levels made on the CPU: sizes, the means they hold, and pictures that
// cannot be halved.
#include "render/image/HalvedPicture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

Picture Make(int32_t width, int32_t height, int32_t components, std::vector<uint8_t> pixels)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.components = components;
    picture.format = components == 4 ? PICTURE_RGBA : PICTURE_RGB;
    picture.pixels = std::move(pixels);
    return picture;
}

} // namespace

// Each pixel is the rounded mean of the ones it covers; an odd side's last
// pixel also takes the one left over, a side of 1 stays 1.
TEST(HalvedPicture, EveryPixelIsTheMeanOfTheOnesItCovers)
{
    struct Case {
        const char* what;
        Picture in;
        int32_t width, height;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {"2 x 2 to one, rounded", Make(2, 2, 3, {0, 10, 1, 1, 10, 2, 1, 10, 2, 1, 11, 2}), 1, 1, {1, 10, 2}},
        {"3 x 1: the last takes all three", Make(3, 1, 3, {10, 0, 0, 20, 0, 0, 60, 0, 0}), 1, 1, {30, 0, 0}},
        {"1 x 6: pairs down the column", Make(1, 6, 3, {0, 0, 0, 2, 0, 0, 4, 0, 0, 6, 0, 0, 8, 0, 0, 11, 0, 0}), 1, 3,
         {1, 0, 0, 5, 0, 0, 10, 0, 0}},
        {"5 x 3 to 2 x 1: the right pixel covers three columns, both cover all three rows",
         Make(5, 3, 3,
              {0, 0, 0, 0, 0, 0, 90, 0, 0, 90, 0, 0, 90, 0, 0,   //
               0, 0, 0, 0, 0, 0, 90, 0, 0, 90, 0, 0, 90, 0, 0,   //
               0, 0, 0, 0, 0, 0, 90, 0, 0, 90, 0, 0, 0, 0, 255}),
         2, 1, {0, 0, 0, 80, 0, 28}},
        {"RGBA keeps its channels apart", Make(2, 1, 4, {255, 0, 0, 0, 0, 255, 0, 255}), 1, 1, {128, 128, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture out = HalvedPicture(c.in);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        EXPECT_EQ(out.components, c.in.components);
        EXPECT_EQ(out.format, c.in.format);
        EXPECT_EQ(out.pixels, c.out);
    }
}

// A flat picture stays flat at every level, whatever its size: no row or
// column of a level goes dark.
TEST(HalvedPicture, FlatPictureStaysFlatDownTo1x1)
{
    for (auto size : {std::pair<int32_t, int32_t>{10, 16}, {12, 16}, {17, 13}, {1, 7}, {7, 1}, {257, 3}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        Picture level = Make(size.first, size.second, 3, std::vector<uint8_t>(size_t(size.first) * size.second * 3, 255));
        int steps = 0;
        while (level.width > 1 || level.height > 1) {
            const int32_t w = level.width, h = level.height;
            level = HalvedPicture(level);
            ASSERT_EQ(level.width, std::max(w / 2, 1));
            ASSERT_EQ(level.height, std::max(h / 2, 1));
            ASSERT_EQ(level.pixels, std::vector<uint8_t>(size_t(level.width) * level.height * 3, 255));
            ASSERT_LT(++steps, 10);
        }
    }
}

TEST(HalvedPicture, PicturesThatCannotBeHalvedGiveNothing)
{
    Picture compressed = Make(4, 4, 3, std::vector<uint8_t>(8, 0));
    compressed.format = PICTURE_DXT1;
    compressed.levelCount = 1;
    for (const Picture& bad : {Make(4, 4, 3, std::vector<uint8_t>(4 * 4 * 3 - 1, 7)), Make(0, 4, 3, {}),
                               Make(4, -2, 3, std::vector<uint8_t>(48, 7)), compressed}) {
        Picture out = HalvedPicture(bad);
        EXPECT_EQ(out.width, 0);
        EXPECT_TRUE(out.pixels.empty());
    }
}
