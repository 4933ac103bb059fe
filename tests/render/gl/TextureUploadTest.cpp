// The texture state each loading path leaves: filters, wrap, anisotropy, how
// many levels, and the unpack alignment afterwards. Every path goes through
// the one upload; this table keeps each path's own choices apart.
#include "render/Texture.h"
#include "render/TextureFile.h"
#include "render/TextureUpload.h"
#include "render/TgaLoader.h"

#include "../ImageFixture.h"
#include "CaptureOutput.h"
#include "GlWindow.h"

#include <GL/glew.h>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Joins a path relative to the test data root.
std::string Data(const std::string& path) { return std::string(MORVA_TEST_DATA) + "/" + path; }

// Queries whichever texture is bound to GL_TEXTURE_2D. Each load leaves its texture bound, as the
// check at the binding query confirms.
GLint TexParameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// A level never uploaded reports width 0, so the width of level 1 shows whether mipmaps were made.
GLint LevelWidth(int level)
{
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

// Loads through one path and returns the texture name, left bound.
using Load = std::function<GLuint()>;

// Only the name is kept. It starts at 0, so a load that never sets it fails the ASSERT_NE in the
// loop.
GLuint LoadTgaFile(const std::string& path)
{
    Picture picture;
    GLuint name = 0;
    LoadTGA(path.c_str(), picture, name);
    return name;
}

// The Texture deletes its GL texture with it, so the caller keeps it.
GLuint LoadTextureObject(const std::string& path, std::unique_ptr<Texture>& keep)
{
    // Assigning to keep destroys any earlier Texture first; the loop also resets keep after each
    // case.
    keep = std::make_unique<Texture>(path);
    return keep->GetTextureName();
}

} // namespace

TEST(TextureUpload, EachPathLeavesItsOwnTextureState)
{
    GlWindow::Open();
    // Anisotropy is checked only where the extension exists; otherwise maximum stays 1.
    const bool anisotropic = GLEW_EXT_texture_filter_anisotropic;
    GLfloat maximum = 1.0f;
    if (anisotropic)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    const std::string bmp = ImageFixture::Path("bmp24_17x13.bmp");
    const std::string pcx = ImageFixture::Path("pcx24_17x13.pcx");
    const std::string jpeg = ImageFixture::Path("jpeg420_17x13.jpg");
    const std::string dds = ImageFixture::Path("dxt1_256x256.dds");
    const std::string png = Data("textures/rgba4x4.png");
    const std::string tga = Data("tga/raw24.tga");
    // Declared outside the table so the Texture built by its lambda outlives the call and its GL
    // name stays valid for the queries.
    std::unique_ptr<Texture> textureObject;

    // Holds the expected results of one load: filters, wrap on both S and T, driver-maximum or
    // unit anisotropy, whether level 1 exists, the unpack alignment after loading, and whether
    // S3TC is needed.
    struct Case {
        const char* path;
        Load load;
        GLint minFilter, magFilter, wrap;
        bool maximumAnisotropy;
        bool levelOne;
        GLint alignmentAfter;   // the alignment was 8 before the load
        bool compressed;
    };
    // The paths differ. BMP and PCX drop to GL_LINEAR with anisotropy yet still build level 1.
    // JPEG keeps trilinear filtering and leaves alignment 4. DDS ignores the anisotropy request
    // and leaves 8. TGA leaves 8 and builds no level 1.
    const Case cases[] = {
        {"BMP", [&] { return LoadTextureFile(bmp.c_str(), false); }, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT,
         false, true, 1, false},
        {"BMP anisotropic", [&] { return LoadTextureFile(bmp.c_str(), true); }, GL_LINEAR, GL_LINEAR, GL_REPEAT, true,
         true, 1, false},
        {"PCX", [&] { return LoadTextureFile(pcx.c_str(), false); }, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT,
         false, true, 1, false},
        {"PCX anisotropic", [&] { return LoadTextureFile(pcx.c_str(), true); }, GL_LINEAR, GL_LINEAR, GL_REPEAT, true,
         true, 1, false},
        {"DDS, never anisotropic", [&] { return LoadTextureFile(dds.c_str(), true); }, GL_LINEAR_MIPMAP_LINEAR,
         GL_LINEAR, GL_REPEAT, false, true, 8, true},
        {"JPEG", [&] { return LoadTextureFile(jpeg.c_str(), false); }, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT,
         false, true, 4, false},
        {"JPEG anisotropic", [&] { return LoadTextureFile(jpeg.c_str(), true); }, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
         GL_REPEAT, true, true, 4, false},
        {"SDL_image", [&] { return LoadTextureFile(png.c_str(), false); }, GL_LINEAR, GL_LINEAR, GL_REPEAT, false,
         true, 1, false},
        {"SDL_image anisotropic", [&] { return LoadTextureFile(png.c_str(), true); }, GL_LINEAR, GL_LINEAR, GL_REPEAT,
         true, true, 1, false},
        {"Texture object", [&] { return LoadTextureObject(png, textureObject); }, GL_LINEAR, GL_LINEAR, GL_REPEAT, false, true, 1,
         false},
        {"TGA", [&] { return LoadTgaFile(tga); }, GL_LINEAR, GL_LINEAR, GL_REPEAT, false, false, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Compressed cases are skipped without S3TC rather than failing.
        if (c.compressed && !GLEW_EXT_texture_compression_s3tc)
            continue;
        // Set to 8 before every load, so the alignment afterwards shows whether a path set 1 or 4
        // or left it alone.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        CaptureOutput quiet;   // the Texture object says what it loads
        GLuint name = c.load();
        // Capture ends before the ASSERT, so a failed load cannot leave output captured.
        quiet.Finish();
        ASSERT_NE(name, 0u);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), name);

        EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
        EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), c.wrap);
        if (anisotropic) {
            GLfloat anisotropy = 0.0f;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
            // Exact float comparison with the value the driver reported as its maximum.
            EXPECT_EQ(anisotropy, c.maximumAnisotropy ? maximum : 1.0f);
        }
        EXPECT_GT(LevelWidth(0), 0);
        EXPECT_EQ(LevelWidth(1) > 0, c.levelOne);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignmentAfter);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDeleteTextures(1, &name);
        // Releases the Texture built for the object case; for the other cases, keep is empty and
        // this does nothing.
        textureObject.reset();
    }
    // Restores 4, the GL default, for later code in the same context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// A compressed picture uploads the levels it holds and no more: the texture
// stops at its last level, so it stays complete with mipmap filtering.
TEST(TextureUpload, CompressedPictureSetsItsLastLevel)
{
    GlWindow::Open();
    if (!GLEW_EXT_texture_compression_s3tc)
        GTEST_SKIP() << "no S3TC here";
    Picture picture;
    picture.width = 8;
    picture.height = 8;
    picture.format = PICTURE_DXT1;
    picture.levelCount = 2;
    // DXT1 stores each 4 x 4 block in 8 bytes. Level 0 (8 x 8) takes 4 blocks, or 32 bytes, and
    // level 1 (4 x 4) takes 8, giving 40 in all.
    picture.pixels.assign(4 * 8 + 8, 0);   // 2 x 2 blocks, then one block
    // Uploads with the default TextureUpload options.
    GLuint name = UploadTexture(picture, TextureUpload());
    // The max level is levelCount - 1 = 1. Level 2 reporting width 0 shows nothing past it was
    // allocated.
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAX_LEVEL), 1);
    EXPECT_EQ(LevelWidth(1), 4);
    EXPECT_EQ(LevelWidth(2), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &name);
}
