/*
 * Pictures are loaded through the engine's texture loaders into the GL window's context, and the
 * textures are read back. The tests check orientation, filtering, mipmap sizes, compressed DDS
 * levels, and the exact line each failure writes to stderr. Each test opens the window first. The
 * loaders leave the new texture bound, and ReadLevel and TexParameter read whatever is bound.
 * Reference pixels and input files come from ImageFixture. Altered inputs are written to
 * per-process temporary files that are removed when they go out of scope.
 */
#include "render/TextureFile.h"

#include "../ImageFixture.h"
#include "CaptureOutput.h"
#include "GlWindow.h"

#include <GL/glew.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The name is resolved to a path through ImageFixture.
std::string PathOf(const char* name) { return ImageFixture::Path(name); }

// Level 0 of the bound texture as `format` bytes, rows in texture order.
std::vector<uint8_t> ReadLevel(GLenum format, int channels, int level = 0)
{
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    // The buffer is filled with 0xCD so that any byte GL did not write stands out in the
    // comparison.
    std::vector<uint8_t> pixels(size_t(width) * height * channels, 0xCD);
    // Packing is set to 1 so that rows are read back tightly. For example, a 17-pixel RGB row of
    // 51 bytes would otherwise be padded to 52.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// This reads one parameter of whatever texture is currently bound to GL_TEXTURE_2D.
GLint TexParameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// A file of these bytes beside the build, removed at the end of the scope.
struct TempFile {
    std::string path;
    // The process id in the path keeps runs at the same time apart.
    TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
        : path("/tmp/morva-image-test-" + std::to_string(getpid()) + "-" + name)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // If the file cannot be opened, nothing is written, and the loader will then fail to open
        // the path.
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
};

} // namespace

// Every reader puts the picture's top row at t = 0.
TEST(ImageUpload, TexturesHoldTheDecodedPicturesTopRowFirst)
{
    GlWindow::Open();
    struct Case {
        const char* file;
        const char* reference;
        bool jpeg;
    } cases[] = {{"bmp24_16x8.bmp", "bmp24_16x8.ppm", false},
                 {"pcx24_16x8.pcx", "pcx24_16x8.ppm", false},
                 {"jpeg420_16x8.jpg", "jpeg420_16x8.ppm", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CaptureOutput capture(CaptureOutput::STDERR);
        const std::string path = PathOf(c.file);
        // A file name starting with 'b' selects the BMP reader, and any other non-JPEG selects the
        // PCX reader.
        GLuint name = c.jpeg ? LoadTextureWith(READER_JPEG, path.c_str(), false)
                             : (c.file[0] == 'b' ? LoadTextureWith(READER_BMP, path.c_str(), false) : LoadTextureWith(READER_PCX, path.c_str(), false));
        EXPECT_EQ(capture.Finish(), "");
        ASSERT_NE(name, 0u);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), name);
        // Without the anisotropy flag, the loaders build mipmaps, so the minifying filter is
        // mipmapped.
        EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        GLint level1Width = 0, level3Width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &level3Width);
        // A 16-pixel width halves at each level: 8 at level 1 and 16 >> 3 = 2 at level 3.
        EXPECT_EQ(level1Width, 8);
        EXPECT_EQ(level3Width, 2);

        // JPEG is read back as RGBA with four channels. BMP and PCX are read back as RGB.
        const int channels = c.jpeg ? 4 : 3;
        ImageFixture::Reference ref = ImageFixture::ReadPnm(c.reference, channels);
        ASSERT_EQ(ref.width, 16);
        std::vector<uint8_t> texture = ReadLevel(c.jpeg ? GL_RGBA : GL_RGB, channels);
        if (c.jpeg) {
            EXPECT_LE(ImageFixture::MaxDifference(texture, ref.pixels), 4); // see the decoder's test
            // The first pixel of the JPEG texture must be opaque.
            EXPECT_EQ(texture[3], 255);
        } else {
            // The lossless formats must match the reference byte for byte.
            EXPECT_EQ(texture, ref.pixels);
        }
    }
}

// One picture, red above and blue below, in every format texture loading
// takes: the engine's own readers and SDL_image's alike give a texture whose
// first row is red and whose last is blue (a TGA whichever way it is stored).
TEST(ImageUpload, EveryFormatPutsThePicturesTopRowFirst)
{
    GlWindow::Open();
    for (const char* name : {"halves.png", "halves.tga", "halves_top.tga", "halves.gif", "halves.jpg", "halves.bmp",
                             "halves.pcx", "halves.dds"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(MORVA_TEST_DATA) + "/textures/" + name;
        CaptureOutput capture(CaptureOutput::STDERR);
        ASSERT_NE(LoadTextureFile(path.c_str(), false), 0u);
        EXPECT_EQ(capture.Finish(), "");
        // Each file holds a 16 by 16 picture, read back as 48-byte rows.
        const std::vector<uint8_t> texture = ReadLevel(GL_RGB, 3);
        ASSERT_EQ(texture.size(), 16u * 16 * 3);
        for (size_t row : {size_t(0), size_t(15)}) {
            // The middle column (x = 8) is sampled. The top row must be strongly red with little
            // blue, and the bottom row the reverse.
            const uint8_t* p = &texture[row * 16 * 3 + 8 * 3];
            const bool top = row == 0;
            EXPECT_GT(top ? p[0] : p[2], 200) << "row " << row;
            EXPECT_LT(top ? p[2] : p[0], 50) << "row " << row;
        }
    }
}

TEST(ImageUpload, AnisotropyFlagSetsRepeatLinearAndTheMaximum)
{
    GlWindow::Open();
    // The test is skipped rather than failed where the extension is missing.
    if (!GLEW_EXT_texture_filter_anisotropic)
        GTEST_SKIP() << "no anisotropic filtering here";
    GLfloat maximum = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    const std::string bmp = PathOf("bmp24_16x8.bmp"), jpeg = PathOf("jpeg420_16x8.jpg");
    // With the flag set, the BMP gets repeat wrapping, a linear filter without mipmaps, and the
    // driver's maximum anisotropy.
    ASSERT_NE(LoadTextureWith(READER_BMP, bmp.c_str(), true), 0u);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    GLfloat anisotropy = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, maximum);

    ASSERT_NE(LoadTextureWith(READER_JPEG, jpeg.c_str(), true), 0u);
    // The JPEG keeps its mipmapped filter even with the flag set, while still getting the maximum
    // anisotropy.
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, maximum);
}

TEST(ImageUpload, DdsUploadsEveryLevelCompressed)
{
    GlWindow::Open();
    if (!GLEW_EXT_texture_compression_s3tc)
        GTEST_SKIP() << "no S3TC here";
    const std::vector<uint8_t> file = ImageFixture::Read("dxt1_256x256.dds");
    const std::string path = PathOf("dxt1_256x256.dds");
    GLuint name = LoadTextureWith(READER_DDS, path.c_str(), false);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // DXT1 stores 8 bytes per 4 by 4 block. At 256 by 256 that is 64 * 64 * 8 = 32768 bytes, and
    // each level is a quarter of the one before. At 4 by 4, 2 by 2 and 1 by 1, one block remains,
    // which is 8 bytes.
    const GLint expected[9] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    // The level data follows the 4-byte DDS magic and the 124-byte header.
    size_t offset = 128;
    for (int level = 0; level < 9; ++level) {
        SCOPED_TRACE(level);
        GLint compressed = 0, size = 0, format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED, &compressed);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(compressed, GL_TRUE);
        EXPECT_EQ(format, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        ASSERT_EQ(size, expected[level]);
        std::vector<uint8_t> blocks(size_t(size), 0xCD);
        glGetCompressedTexImage(GL_TEXTURE_2D, level, blocks.data());
        ASSERT_LE(offset + size, file.size());
        // Each level must be uploaded exactly as the file stores it, in the file's order.
        EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), file.begin() + offset));
        offset += size;
    }
    // Reaching the end of the file shows that every stored level was uploaded.
    EXPECT_EQ(offset, file.size());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(ImageUpload, DdsPicturesLookLikeImageMagicksReading)
{
    GlWindow::Open();
    if (!GLEW_EXT_texture_compression_s3tc)
        GTEST_SKIP() << "no S3TC here";
    // DXT5 and the DXT3 made from it show the same opaque picture; DXT1 at
    // an odd size with a single level stays complete.
    TempFile dxt3("dxt3.dds", ImageFixture::Dxt3FromOpaqueDxt5(ImageFixture::Read("dxt5_16x16.dds")));
    struct Case {
        std::string path;
        const char* reference;
        int width;
    } cases[] = {{PathOf("dxt5_16x16.dds"), "dxt5_16x16.rgba", 16},
                 {dxt3.path, "dxt5_16x16.rgba", 16},
                 {PathOf("dxt1_17x13.dds"), "dxt1_17x13.rgba", 17}};
    int largest = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_NE(LoadTextureWith(READER_DDS, c.path.c_str(), false), 0u);
        std::vector<uint8_t> texture = ReadLevel(GL_RGBA, 4);
        std::vector<uint8_t> reference = ImageFixture::Read(c.reference);
        ASSERT_EQ(texture.size(), reference.size());
        // Decoders of DXT blocks may round the two interpolated colours
        // differently; a wrong block or row order differs by far more.
        int difference = ImageFixture::MaxDifference(texture, reference);
        // A tolerance of 8 allows for rounding differences, which the comment above sets apart
        // from a wrong block or row order.
        EXPECT_LE(difference, 8);
        largest = std::max(largest, difference);
    }
    // The largest difference is printed so that the margin left under the tolerance can be seen.
    std::printf("largest difference from ImageMagick's DXT decoding: %d\n", largest);
}

TEST(ImageUpload, FailuresGiveZeroAndOneLineOnStderr)
{
    GlWindow::Open();
    std::vector<uint8_t> pcx = ImageFixture::Read("pcx24_16x8.pcx");
    ASSERT_FALSE(pcx.empty());
    // The first byte of the PCX is changed to 5, which the loader reports in its message.
    pcx[0] = 5;
    TempFile badPcx("bad.pcx", pcx);
    // JPEG bytes are stored under a .png name and handed to the BMP reader.
    TempFile pngInBmpFolder("bmp-folder-logo.png", ImageFixture::Read("jpeg420_16x8.jpg"));
    std::vector<uint8_t> jpeg = ImageFixture::Read("jpeg420_16x8.jpg");
    ASSERT_GT(jpeg.size(), 200u);
    // The JPEG is cut to its first 200 bytes, so a segment runs past the end.
    jpeg.resize(200);
    TempFile cutJpeg("cut.jpg", jpeg);
    const std::string missing = "/tmp/no-such-picture.jpg";
    struct Case {
        const char* what;
        // The lambdas capture nothing, so each one converts to this plain function pointer.
        GLuint (*load)(const std::string&);
        std::string path;
        std::string message;
    } cases[] = {
        {"missing JPEG", [](const std::string& p) { return LoadTextureWith(READER_JPEG, p.c_str(), true); }, missing,
         "error: couldn't open \"" + missing + "\"!\n"},
        {"missing DDS", [](const std::string& p) { return LoadTextureWith(READER_DDS, p.c_str(), false); }, "/tmp/no-such.dds",
         "error: couldn't open \"/tmp/no-such.dds\"!\n"},
        {"PCX manufacturer 5", [](const std::string& p) { return LoadTextureWith(READER_PCX, p.c_str(), false); }, badPcx.path,
         "error: bad version number! (5)\n"},
        {"not a BMP", [](const std::string& p) { return LoadTextureWith(READER_BMP, p.c_str(), true); }, pngInBmpFolder.path,
         pngInBmpFolder.path + " is not a valid BMP file!\n"},
        {"cut JPEG", [](const std::string& p) { return LoadTextureWith(READER_JPEG, p.c_str(), false); }, cutJpeg.path,
         "error: couldn't decode the jpeg file \"" + cutJpeg.path + "\": a segment runs past the end of the data!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureOutput capture(CaptureOutput::STDERR);
        // Each failure must give texture name 0, with exactly the expected line on stderr.
        EXPECT_EQ(c.load(c.path), 0u);
        EXPECT_EQ(capture.Finish(), c.message);
    }
}
