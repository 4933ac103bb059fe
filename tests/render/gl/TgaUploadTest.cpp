/*
 * Loads uncompressed and RLE TGA fixtures, 24- and 32-bit, through LoadTGA. It checks that the
 * texture left bound holds the decoded Picture byte for byte, at its size, with one level and
 * linear filters, and that loading leaves the unpack alignment as found. Read-back uses the format
 * PictureGlFormat gives for the picture, so 24-bit and 32-bit records compare alike.
 */
#include "render/TgaLoader.h"
#include "render/TextureUpload.h"

#include "CaptureOutput.h"
#include "GlWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Joins a name onto the tga folder of the test data root.
std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/tga/" + name;
}

} // namespace

// Each picture goes up as given (no flip, tight rows even at an odd 24-bit
// width), linear filtering, one level only; the pixels stay in the record.
TEST(TgaUpload, TextureHoldsTheDecodedPixels)
{
    GlWindow::Open();
    for (const char* name : {"raw24.tga", "raw32.tga", "rle24.tga", "rle32.tga"}) {
        SCOPED_TRACE(name);
        Picture record;
        GLuint textureName = 0;
        CaptureOutput capture;
        ASSERT_EQ(LoadTGA(Fixture(name).c_str(), record, textureName), 1);
        // A successful load prints nothing.
        EXPECT_EQ(capture.Finish(), "");
        ASSERT_NE(textureName, 0u);
        size_t bytesPerPixel = size_t(record.components);
        // The decoded record must be tightly packed: width * height * components bytes, with no
        // row padding even at odd 24-bit widths.
        ASSERT_EQ(record.pixels.size(), size_t(record.width) * record.height * bytesPerPixel);

        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), textureName);
        GLint width = 0, height = 0, minFilter = 0, magFilter = 0, level1Width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(width, record.width);
        EXPECT_EQ(height, record.height);
        // Level 1 reporting width 0 proves only level 0 was uploaded. The value starts at -1 so a
        // query that writes nothing is caught.
        EXPECT_EQ(level1Width, 0);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);

        // Filled with 0xcd so any byte the read-back fails to write shows up as a mismatch.
        std::vector<uint8_t> readBack(record.pixels.size(), 0xcd);
        // Packing at 1 matches the tight rows of the record.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, PictureGlFormat(record.format), GL_UNSIGNED_BYTE, readBack.data());
        EXPECT_EQ(readBack, record.pixels);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        glDeleteTextures(1, &textureName);
    }
}

TEST(TgaUpload, UnpackAlignmentIsLeftAsFound)
{
    GlWindow::Open();
    // Alignment 8 differs from both the default 4 and 1, so any change by the loader is visible.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    Picture record;
    GLuint textureName = 0;
    CaptureOutput capture;
    ASSERT_EQ(LoadTGA(Fixture("raw24.tga").c_str(), record, textureName), 1);
    capture.Finish();
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    // Restores the default for later tests.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &textureName);
}
