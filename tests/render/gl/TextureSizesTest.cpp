// Pictures of every awkward size (odd sides, 1-pixel sides, sides that are
// not a power of two) uploaded whole: level 0 holds every pixel at the
// picture's own size, the mip levels go down to 1 x 1, and the picture drawn
// at its size shows each pixel's colour where it belongs, the last row and
// column included.
#include "render/GraphicsCore.h"
#include "render/Texture.h"
#include "render/TextureFile.h"
#include "render/TextureUpload.h"

#include "../ImageFixture.h"
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TexturedWindow.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

const int WIDTH = 64;
const int HEIGHT = 48;
// Where the pictures are drawn, from the window's top-left corner.
const int AT_X = 5;
const int AT_Y = 7;

std::string Sized(const std::string& name) { return std::string(MORVA_TEST_DATA) + "/textures/sizes/" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

GLint LevelSide(int level, GLenum which)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &value);
    return value;
}

// A level of the bound texture as RGBA bytes, row 0 first.
std::vector<uint8_t> ReadLevel(int level)
{
    std::vector<uint8_t> pixels(
        static_cast<size_t>(LevelSide(level, GL_TEXTURE_WIDTH)) * LevelSide(level, GL_TEXTURE_HEIGHT) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Level 0 of the bound texture is the picture, pixel for pixel (within
// `tolerance`), and every level below it is there down to 1 x 1, each half
// the one before (a side never below 1), and none after that.
void ExpectWholeTexture(int width, int height, const std::vector<uint8_t>& expected, int tolerance)
{
    ASSERT_EQ(LevelSide(0, GL_TEXTURE_WIDTH), width);
    ASSERT_EQ(LevelSide(0, GL_TEXTURE_HEIGHT), height);
    const std::vector<uint8_t> texels = ReadLevel(0);
    ASSERT_EQ(texels.size(), expected.size());
    for (size_t i = 0; i < texels.size(); ++i) {
        const size_t pixel = i / 4;
        ASSERT_LE(std::abs(texels[i] - expected[i]), tolerance)
            << "texel row " << pixel / width << " column " << pixel % width << " channel " << i % 4;
    }
    int level = 0, w = width, h = height;
    while (w > 1 || h > 1) {
        ++level;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        EXPECT_EQ(LevelSide(level, GL_TEXTURE_WIDTH), w) << "level " << level;
        EXPECT_EQ(LevelSide(level, GL_TEXTURE_HEIGHT), h) << "level " << level;
    }
    EXPECT_EQ(LevelSide(level + 1, GL_TEXTURE_WIDTH), 0) << "a level after 1 x 1";
}

// Clears the window to black, draws in the 2D overlay (blending with the
// picture's alpha) and checks every pixel of the drawn rectangle against the
// picture's colour times its alpha, and the pixels just past its last column
// and row against black.
void ExpectDrawn(int width, int height, const std::vector<uint8_t>& expected, const std::function<void()>& draw)
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Managers::graphicsCore->Begin2D();
    glLoadIdentity();
    draw();
    Managers::graphicsCore->End2D();
    glGetError();
    const std::vector<GlWindow::Rgba> shown = GlWindow::ReadPixels(AT_X, AT_Y, width + 1, height + 1);
    for (int y = 0; y <= height; ++y)
        for (int x = 0; x <= width; ++x) {
            const GlWindow::Rgba& p = shown[static_cast<size_t>(y) * (width + 1) + x];
            const uint8_t seen[3] = {p.r, p.g, p.b};
            for (int c = 0; c < 3; ++c) {
                int want = 0;
                if (x < width && y < height) {
                    const uint8_t* e = &expected[(static_cast<size_t>(y) * width + x) * 4];
                    want = (e[c] * e[3] + 127) / 255;
                }
                ASSERT_LE(std::abs(seen[c] - want), 2)
                    << "drawn row " << y << " column " << x << " channel " << c << ": " << int(seen[c])
                    << ", expected " << want;
            }
        }
}

class TextureSizesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OpenTexturedWindow(managers, WIDTH, HEIGHT); }
    static void TearDownTestSuite() { managers.reset(); }

    inline static std::optional<TestManagers> managers;
};

} // namespace

// Every kind of picture SDL_image hands over, through a Texture: the unpack
// state some other code left (an alignment of 8, a row length, skipped
// pixels and rows) changes nothing, and the row length and skips are as they
// were afterwards.
TEST_F(TextureSizesTest, TextureObjectsUploadAndDrawEveryPixelOfEverySize)
{
    const char* names[] = {"rgb_1x1.png",   "rgb_1x6.png",    "rgb_7x1.png",    "rgb_3x5.png",   "rgb_10x16.png",
                           "rgb_12x16.png", "rgb_17x13.png",  "rgba_1x6.png",   "rgba_3x5.png",  "rgba_10x16.png",
                           "grey_1x6.png",  "grey_3x5.png",   "grey_10x16.png", "rgb_1x6.tga",   "rgb_3x5.tga",
                           "rgb_10x16.tga", "rgba_1x6.tga",   "rgba_3x5.tga",   "rgba_10x16.tga"};
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        std::string reference = name;
        reference.replace(reference.rfind('.'), 1, "_");
        const std::vector<uint8_t> expected = ReadBytes(Sized(reference + ".rgba"));

        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 40);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
        CaptureOutput quiet;
        Texture texture(Sized(name));
        quiet.Finish();
        GLint rowLength = 0, skipPixels = 0, skipRows = 0;
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
        glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        EXPECT_EQ(rowLength, 40);
        EXPECT_EQ(skipPixels, 1);
        EXPECT_EQ(skipRows, 2);

        ASSERT_NE(texture.GetTextureName(), 0u);
        const int width = static_cast<int>(texture.GetWidth()), height = static_cast<int>(texture.GetHeight());
        ASSERT_EQ(expected.size(), static_cast<size_t>(width) * height * 4);
        glBindTexture(GL_TEXTURE_2D, texture.GetTextureName());
        ExpectWholeTexture(width, height, expected, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        ExpectDrawn(width, height, expected, [&] { texture.Draw(AT_X, AT_Y, 1, 0, 1, 1, 1, 1); });
    }
}

// The engine's own readers (BMP, PCX, JPEG) give the same whole textures,
// compared with what netpbm and libjpeg make of the files; drawn with the
// texture's row 0 at the top.
TEST_F(TextureSizesTest, ReaderTexturesHoldAndDrawEveryPixelOfEverySize)
{
    struct Case {
        const char* file;
        const char* reference;
        int tolerance; // JPEG: the decoders' arithmetic differs a little
    };
    const Case cases[] = {{"bmp24_1x1.bmp", "bmp24_1x1.ppm", 0},         {"bmp24_3x5.bmp", "bmp24_3x5.ppm", 0},
                          {"bmp24_17x13.bmp", "bmp24_17x13.ppm", 0},     {"pcx24_1x1.pcx", "pcx24_1x1.ppm", 0},
                          {"pcx24_3x5.pcx", "pcx24_3x5.ppm", 0},         {"pcx24_17x13.pcx", "pcx24_17x13.ppm", 0},
                          {"jpeg444_1x1.jpg", "jpeg444_1x1.ppm", 4},     {"jpeg422_3x5.jpg", "jpeg422_3x5.ppm", 4},
                          {"jpeg444_17x13.jpg", "jpeg444_17x13.ppm", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ImageFixture::Reference reference = ImageFixture::ReadPnm(c.reference, 4);
        ASSERT_GT(reference.width, 0);
        CaptureOutput quiet(CaptureOutput::STDERR);
        GLuint name = LoadTextureFile(ImageFixture::Path(c.file).c_str(), false);
        EXPECT_EQ(quiet.Finish(), "");
        ASSERT_NE(name, 0u);
        ExpectWholeTexture(reference.width, reference.height, reference.pixels, c.tolerance);
        const float w = static_cast<float>(reference.width), h = static_cast<float>(reference.height);
        if (c.tolerance == 0)
            ExpectDrawn(reference.width, reference.height, reference.pixels, [&] {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, name);
                glColor4f(1, 1, 1, 1);
                glBegin(GL_QUADS);
                glTexCoord2f(0, 0);
                glVertex2f(AT_X, AT_Y);
                glTexCoord2f(1, 0);
                glVertex2f(AT_X + w, AT_Y);
                glTexCoord2f(1, 1);
                glVertex2f(AT_X + w, AT_Y + h);
                glTexCoord2f(0, 1);
                glVertex2f(AT_X, AT_Y + h);
                glEnd();
                glBindTexture(GL_TEXTURE_2D, 0);
                glDisable(GL_TEXTURE_2D);
            });
        glDeleteTextures(1, &name);
    }
}

// A picture whose pixels are fewer than its size and format claim is not
// read past its end: the texture is made, without an image.
TEST_F(TextureSizesTest, PictureShorterThanItsSizeUploadsNothing)
{
    Picture shortRows;
    shortRows.width = 10;
    shortRows.height = 16;
    shortRows.pixels.assign(10 * 15 * 3, 200);
    Picture rgbaOfThreeBytes = shortRows;
    rgbaOfThreeBytes.pixels.assign(10 * 16 * 3, 200);
    rgbaOfThreeBytes.format = PICTURE_RGBA;
    for (const Picture& picture : {shortRows, rgbaOfThreeBytes}) {
        TextureUpload options;
        options.minFilter = GL_LINEAR_MIPMAP_LINEAR;
        GLuint name = UploadTexture(picture, options);
        ASSERT_NE(name, 0u);
        EXPECT_EQ(LevelSide(0, GL_TEXTURE_WIDTH), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDeleteTextures(1, &name);
    }
}
