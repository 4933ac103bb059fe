// The texture cache: one GL texture per file name and anisotropy setting while
// it has holders, deleted by the last release.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "render/TextureCache.h"
#include "render/TextureFile.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// Every fixture lives under the textures folder of the test data.
std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/textures/" + name;
}

// The engine's loading, counted.
int loads = 0;
// The loads count is reset to 0 before each test and goes up once for each call the cache makes
// through this loader. The real loader is used underneath, so each count stands for a real GL
// texture.
GLuint CountedLoad(const char* fileName, bool anisotropy)
{
    ++loads;
    return LoadTextureFile(fileName, anisotropy);
}

// The texture is unbound afterwards, which leaves binding 0 rather than whatever was bound before.
GLfloat Anisotropy(GLuint texture)
{
    GLfloat value = 0.0f;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

class TextureCacheTest : public ::testing::Test {
protected:
    // One window for the whole suite; every test uses its context.
    static void SetUpTestSuite() { GlWindow::Open(64, 64); }
    void SetUp() override { loads = 0; }
};

TEST_F(TextureCacheTest, SameFileIsLoadedOnceAndDeletedByTheLastRelease)
{
    TextureCache cache(CountedLoad);
    GLuint first = cache.Acquire(Fixture("rgba4x4.png"), false);
    GLuint second = cache.Acquire(Fixture("rgba4x4.png"), false);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(loads, 1);
    // Two acquires of the same key share one texture with two holders.
    EXPECT_EQ(cache.HolderCount(first), 2);

    cache.Release(first);
    EXPECT_TRUE(glIsTexture(first)) << "one holder is left";
    EXPECT_EQ(cache.HolderCount(first), 1);
    cache.Release(first);
    // The last release deletes the GL texture and removes the entry.
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(cache.GetSize(), 0);

    // Held by nobody, the file is loaded afresh.
    GLuint again = cache.Acquire(Fixture("rgba4x4.png"), false);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(loads, 2);
    cache.Release(again);
}

TEST_F(TextureCacheTest, AnisotropyAndTheExactNameMakeSeparateTextures)
{
    TextureCache cache(CountedLoad);
    const std::string file = Fixture("rgb2x2.png");
    GLuint plain = cache.Acquire(file, false);
    GLuint filtered = cache.Acquire(file, true);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(filtered, 0u);
    // The anisotropy flag is part of the key, so one file gives two textures.
    EXPECT_NE(plain, filtered);
    EXPECT_EQ(cache.Acquire(file, true), filtered);
    EXPECT_EQ(loads, 2);
    // The values are checked only where the extension exists: 1 for the plain texture and the
    // driver's largest value for the filtered one.
    if (GLEW_EXT_texture_filter_anisotropic) {
        GLfloat largest = 0.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        EXPECT_FLOAT_EQ(Anisotropy(plain), 1.0f);
        EXPECT_FLOAT_EQ(Anisotropy(filtered), largest);
    }

    // Without the flag given, the graphics core's setting decides, as for
    // LoadTexture.
    GraphicsCore* core = Managers::graphicsCore;
    core->EnableAnisotropy();
    // EnableAnisotropy may not take effect, so the expected texture follows what
    // IsAnisotropyEnabled reports.
    EXPECT_EQ(cache.Acquire(file), core->IsAnisotropyEnabled() ? filtered : plain);
    core->DisableAnisotropy();
    EXPECT_EQ(cache.Acquire(file), plain);
    EXPECT_EQ(loads, 2);

    // Names are compared as they are written, not as paths.
    const std::string dotted = std::string(MORVA_TEST_DATA) + "/textures/./rgb2x2.png";
    // A name spelled with "./" is a separate key even though it is the same file, so a third load
    // and a third entry follow.
    GLuint other = cache.Acquire(dotted, false);
    EXPECT_NE(other, plain);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(cache.GetSize(), 3);
}

TEST_F(TextureCacheTest, AFileThatFailsToLoadIsNotKept)
{
    TextureCache cache(CountedLoad);
    CaptureOutput err(CaptureOutput::STDERR);
    // A failed load gives 0 and is not kept, so the second call loads again and loads reaches 2.
    EXPECT_EQ(cache.Acquire("no/such/picture.png", false), 0u);
    EXPECT_EQ(cache.Acquire("no/such/picture.png", false), 0u);
    // Releasing 0 writes nothing, unlike releasing an unknown texture.
    cache.Release(0);
    std::string text = err.Finish();
    EXPECT_EQ(loads, 2) << "the second call tries the file again";
    EXPECT_EQ(cache.GetSize(), 0);
    EXPECT_NE(text.find("Failed to load the image: no/such/picture.png"), std::string::npos) << text;
    EXPECT_EQ(text.find("Texture cache"), std::string::npos) << "releasing 0 is silent: " << text;
}

TEST_F(TextureCacheTest, ReleasingATextureNotHeldChangesNothing)
{
    TextureCache cache(CountedLoad);
    GLuint held = cache.Acquire(Fixture("grey4x4.png"), false);
    GLuint gone = cache.Acquire(Fixture("rgba4x4.png"), false);
    ASSERT_NE(held, 0u);
    // The only holder of gone releases it here, so the next release of gone finds nothing.
    cache.Release(gone);
    GLuint foreign = 0;
    glGenTextures(1, &foreign);
    glBindTexture(GL_TEXTURE_2D, foreign);

    CaptureOutput err(CaptureOutput::STDERR);
    cache.Release(gone);     // already released by its only holder
    cache.Release(foreign);  // never acquired through the cache
    std::string text = err.Finish();
    // Each release of a texture the cache does not hold writes one line, and that texture is left
    // in place.
    EXPECT_EQ(text, "Texture cache: texture " + std::to_string(gone) + " is not held; nothing released\n"
                    "Texture cache: texture " + std::to_string(foreign) + " is not held; nothing released\n");
    EXPECT_TRUE(glIsTexture(foreign)) << "a texture the cache did not make is left alone";
    EXPECT_TRUE(glIsTexture(held));
    EXPECT_EQ(cache.HolderCount(held), 1);
    // The cache leaves foreign alone, so the test deletes it itself.
    glDeleteTextures(1, &foreign);
}

TEST_F(TextureCacheTest, DestroyingTheCacheDeletesWhatIsStillHeld)
{
    GLuint texture = 0;
    {
        TextureCache cache;
        texture = cache.Acquire(Fixture("rgba4x4.png"), false);
        // A second holder, so the texture is still held when the cache goes out of scope.
        cache.Acquire(Fixture("rgba4x4.png"), false);
        ASSERT_TRUE(glIsTexture(texture));
    }
    // The destructor deletes the texture even though neither holder released it.
    EXPECT_FALSE(glIsTexture(texture));
}

} // namespace
