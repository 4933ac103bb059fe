// Pictures loaded through SDL_image into GL textures and Texture objects, read
// back with glGetTexImage; sprites drawn and read back from the window.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The window size the suite opens. Lit scans exactly WIDTH x HEIGHT pixels of a full-window
// read-back, so these must match the size passed to GlWindow::Open.
const int WIDTH = 256;
const int HEIGHT = 192;

// Builds a path under the textures folder of MORVA_TEST_DATA. A slash is added here, so the macro
// is used without one at its end.
std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/textures/" + name;
}

// Reads the whole file as raw bytes. If the file cannot be opened, the result is an empty vector
// rather than an error, and the caller's size check then fails.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Level 0 of the bound texture as RGBA bytes, row 0 first.
std::vector<uint8_t> TexImage(GLuint name, int* width, int* height, GLint* alphaBits)
{
    // The function binds the name itself, so every query and the read-back below act on this
    // texture and not on whatever was bound before.
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
    // An alpha size above zero shows that the stored format kept an alpha channel; the PNG test
    // compares it with each case's alpha flag.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, alphaBits);
    // Four bytes per texel because the read-back asks for GL_RGBA unsigned bytes; a 4 x 4 texture
    // gives 64 bytes. The cast to size_t comes before the multiplication.
    std::vector<uint8_t> pixels(static_cast<size_t>(*width) * *height * 4);
    // Rows are packed with no padding, so a buffer of exactly width * height * 4 holds the image
    // whatever pack alignment was left by earlier code.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Unbinds so later draws and queries do not act on this texture by accident.
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// One window and one set of managers serve the whole suite. The window opens first so that a GL
// context exists before the managers and the built-in shaders are created in it.
class TextureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GlWindow::Open(WIDTH, HEIGHT);
        managers.emplace({MANAGER_TEXTURE_MANAGER, MANAGER_UTILS, MANAGER_SHADER_MANAGER});
        // Shader loading runs while output is captured, so its messages stay out of the test log.
        CaptureOutput quiet;
        Managers::shaderManager->LoadBuiltinShaders();
    }
    // Destroys the managers while the suite's context is still open.
    static void TearDownTestSuite() { managers.reset(); }

    void BeginOverlay()
    {
        // Reading the error once clears any pending error, so a later glGetError check sees only
        // errors from the draws in between.
        glGetError();
        // Clears to transparent black so that AnyColor counts only pixels the next draw lights.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Managers::graphicsCore->Begin2D();
        // Resets the matrix that Begin2D leaves current, so no transform carries over from an
        // earlier draw.
        glLoadIdentity();
    }
    void EndOverlay() { Managers::graphicsCore->End2D(); }

    // An optional allows the managers to be built late in SetUpTestSuite and destroyed in
    // TearDownTestSuite.
    inline static std::optional<TestManagers> managers;
};

} // namespace

TEST_F(TextureTest, LoadTextureKeepsEveryTexelOfEachKindOfPng)
{
    struct Case {
        const char* name;
        bool alpha;
    };
    // Each name has a .png fixture and a .rgba fixture of the expected RGBA bytes. The alpha flag
    // says whether the stored texture should keep alpha bits; palette and grey pictures still read
    // back as four bytes per texel.
    const Case cases[] = {{"rgb2x2", false}, {"rgba4x4", true}, {"palette4x4", false}, {"grey4x4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLuint name = Managers::utils->LoadTexture(Fixture(std::string(c.name) + ".png").c_str());
        // An ASSERT inside the loop ends the whole test at the first case that fails to load.
        ASSERT_NE(name, 0u);
        int width = 0, height = 0;
        GLint alphaBits = 0;
        std::vector<uint8_t> texels = TexImage(name, &width, &height, &alphaBits);
        std::vector<uint8_t> expected = ReadBytes(Fixture(std::string(c.name) + ".rgba"));
        EXPECT_EQ(alphaBits > 0, c.alpha);
        ASSERT_EQ(texels.size(), expected.size());
        // Compares byte by byte and stops at the first mismatch with its index. For example, byte
        // 5 is the green of texel 1.
        for (size_t i = 0; i < texels.size(); ++i)
            ASSERT_EQ(texels[i], expected[i]) << "byte " << i;
        glDeleteTextures(1, &name);
    }
}

TEST_F(TextureTest, LoadTextureFailureGivesZeroAndAMessage)
{
    CaptureOutput err(CaptureOutput::STDERR);
    EXPECT_EQ(Managers::utils->LoadTexture("no/such/picture.png"), 0u);
    // The shell script exists but is not an image, so this covers a file that opens but fails to
    // decode, next to a path that does not exist.
    EXPECT_EQ(Managers::utils->LoadTexture(Fixture("make_fixtures.sh").c_str()), 0u);
    // Each failure prints a line that starts with a newline, and nothing else reaches stderr.
    EXPECT_EQ(err.Finish(), "\nFailed to load the image: no/such/picture.png\n"
                            "\nFailed to load the image: " + Fixture("make_fixtures.sh") + "\n");
}

TEST_F(TextureTest, AnisotropyFollowsTheGraphicsCoreSwitch)
{
    GraphicsCore* graphics = Managers::graphicsCore;
    // The test requires the anisotropy extension and fails outright where the driver lacks it.
    ASSERT_TRUE(graphics->HasAnisotropy());
    GLfloat maximum = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    for (bool on : {true, false}) {
        // The switch is set before loading, because the anisotropy is fixed when the texture is
        // loaded. On gives the driver's maximum; off gives 1.0, the GL default.
        on ? graphics->EnableAnisotropy() : graphics->DisableAnisotropy();
        GLuint name = Managers::utils->LoadTexture(Fixture("rgba4x4.png").c_str());
        glBindTexture(GL_TEXTURE_2D, name);
        GLfloat anisotropy = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy, on ? maximum : 1.0f);
        glDeleteTextures(1, &name);
    }
    // Leaves the switch off for the tests that follow in the same suite.
    graphics->DisableAnisotropy();
}

TEST_F(TextureTest, TextureObjectLoadsListsAndUnlists)
{
    TextureManager* manager = Managers::textureManager;
    // Counts are taken relative to this starting value because the suite shares one texture
    // manager across all its tests.
    int before = manager->GetCount();
    CaptureOutput out;
    // Constructing a Texture both prints a loading line and adds it to the manager's list, as the
    // count check below shows.
    auto* texture = new Texture(Fixture("rgba4x4.png"));
    EXPECT_EQ(out.Finish(), "Loading Texture: " + Fixture("rgba4x4.png") + "\n");
    EXPECT_NE(texture->GetTextureName(), 0u);
    EXPECT_EQ(texture->GetWidth(), 4.0f);
    EXPECT_EQ(texture->GetHeight(), 4.0f);
    // With no alpha given, alpha is 1.0, and the shader is the manager's shader 0.
    EXPECT_EQ(texture->GetAlpha(), 1.0f);
    EXPECT_EQ(texture->GetShader(), Managers::shaderManager->GetShader(0));
    EXPECT_EQ(manager->GetCount(), before + 1);

    // Adding a texture that is already listed does not list it twice.
    manager->Add(texture);
    EXPECT_EQ(manager->GetCount(), before + 1) << "the same texture twice";

    // Removing a texture that was never listed changes nothing.
    Texture unlisted;
    manager->Remove(&unlisted);
    EXPECT_EQ(manager->GetCount(), before + 1);

    // From here on, texture must not be used or deleted again.
    manager->Remove(texture); // deletes it
    EXPECT_EQ(manager->GetCount(), before);

    // A texture deleted by its owner leaves the list instead of dangling in it.
    {
        CaptureOutput quiet;
        // The second argument sets the alpha. The texture lists itself on construction and unlists
        // itself when it goes out of scope.
        Texture owned(Fixture("rgb2x2.png"), 0.25f);
        EXPECT_EQ(owned.GetAlpha(), 0.25f);
        EXPECT_EQ(manager->GetCount(), before + 1);
    }
    EXPECT_EQ(manager->GetCount(), before);
}

TEST_F(TextureTest, APictureThatFailsLeavesATextureThatDrawsSafely)
{
    CaptureOutput out;
    Texture texture("no/such/logo.png");
    std::string text = out.Finish();
    // rfind with position 0 succeeds only at the start, so this is a prefix check; the SDL error
    // text after "Error: " is not fixed.
    EXPECT_EQ(text.rfind("Loading Texture: no/such/logo.png\nFailed to load the image: no/such/logo.png, Error: ", 0), 0u)
        << text;
    // A failed load leaves texture name 0 and a null shader. The two draws below must then neither
    // crash nor raise a GL error.
    EXPECT_EQ(texture.GetTextureName(), 0u);
    EXPECT_EQ(texture.GetShader(), nullptr);
    BeginOverlay();
    texture.Draw(10, 10, 1, 0, 1, 1, 1, 1);
    texture.DrawWithAlpha(10, 10, 2, 45, 1, 1, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EndOverlay();
}

namespace {

// Counts the lit pixels and their bounding box. The mins start high and the maxes at -1, so a scan
// that finds nothing leaves min above max.
struct Coverage {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// Walks the buffer row by row at index y * WIDTH + x, so pixels must hold WIDTH * HEIGHT entries.
Coverage Lit(const std::vector<GlWindow::Rgba>& pixels, bool (*lit)(const GlWindow::Rgba&))
{
    Coverage c;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (lit(pixels[static_cast<size_t>(y) * WIDTH + x])) {
                ++c.count;
                c.minX = std::min(c.minX, x);
                c.minY = std::min(c.minY, y);
                c.maxX = std::max(c.maxX, x);
                c.maxY = std::max(c.maxY, y);
            }
    return c;
}

// Ignores alpha. Against the black clear, any coloured texel counts, but a black texel in a sprite
// would not.
bool AnyColor(const GlWindow::Rgba& p)
{
    return p.r > 0 || p.g > 0 || p.b > 0;
}

} // namespace

TEST_F(TextureTest, SpriteCoversExactlyItsSizeAndRegionsDrawTheirPart)
{
    CaptureOutput quiet;
    Texture sprite(Fixture("sprite64x32.png"));
    quiet.Finish();

    BeginOverlay();
    // Drawn at (20, 30), scale 1, no rotation, white colour and alpha 1.
    sprite.Draw(20, 30, 1.0f, 0.0f, 1, 1, 1, 1);
    EndOverlay();
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT);
    Coverage all = Lit(pixels, AnyColor);
    // Exactly 64 * 32 = 2048 pixels, spanning x 20..83 and y 30..61, so filtering lights no pixel
    // outside the sprite.
    EXPECT_EQ(all.count, 64 * 32);
    EXPECT_EQ(all.minX, 20);
    EXPECT_EQ(all.minY, 30);
    EXPECT_EQ(all.maxX, 20 + 63);
    EXPECT_EQ(all.maxY, 30 + 31);
    // Left half red, right half blue, as the picture.
    EXPECT_GT(pixels[40 * WIDTH + 25].r, 200);
    EXPECT_GT(pixels[40 * WIDTH + 80].b, 200);

    // The right half of the picture only: blue, 32 x 32, at the position.
    BeginOverlay();
    // Expects 32 * 32 = 1024 lit pixels with the corner at (100, 50), and no pixel with red above
    // 128, which would mean the red half was drawn.
    sprite.DrawRegion(100, 50, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1, 1, 1, 1);
    EndOverlay();
    pixels = GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT);
    Coverage region = Lit(pixels, AnyColor);
    EXPECT_EQ(region.count, 32 * 32);
    EXPECT_EQ(region.minX, 100);
    EXPECT_EQ(region.minY, 50);
    Coverage red = Lit(pixels, [](const GlWindow::Rgba& p) { return p.r > 128; });
    EXPECT_EQ(red.count, 0);

    // The colour multiplies the picture.
    BeginOverlay();
    // A red factor of 0.5 scales a red texel of 255 to about 128; the tolerance of 2 allows for
    // rounding.
    sprite.Draw(0, 0, 1.0f, 0.0f, 0.5f, 1, 1, 1);
    EndOverlay();
    GlWindow::Rgba tinted = GlWindow::ReadPixel(5, 5);
    EXPECT_NEAR(tinted.r, 128, 2);
}

TEST_F(TextureTest, DrawWithAlphaBlendsByTheTexturesAlpha)
{
    CaptureOutput quiet;
    // The alpha 0.5 given here is the alpha DrawWithAlpha uses.
    Texture sprite(Fixture("sprite64x32.png"), 0.5f);
    quiet.Finish();
    // The stored position is where DrawAtPosition draws, here (60, 70).
    sprite.SetX(60);
    sprite.SetY(70);

    BeginOverlay();
    // Texturing is off while the white full-window rectangle is drawn, then turned back on for the
    // sprite.
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glRectf(0, 0, WIDTH, HEIGHT);
    glEnable(GL_TEXTURE_2D);
    sprite.DrawWithAlpha(10, 10, 1.0f, 0.0f, 1, 1, 1);
    sprite.DrawAtPosition(1.0f, 0.0f, 1, 1, 1, 1);
    EndOverlay();

    // Red at half alpha over white gives (255, 128, 128).
    GlWindow::Rgba half = GlWindow::ReadPixel(15, 15);
    EXPECT_EQ(half.r, 255);
    EXPECT_NEAR(half.g, 128, 2);
    EXPECT_NEAR(half.b, 128, 2);
    // (65, 75) falls in the sprite drawn at its stored position, which shows opaque red with no
    // white showing through.
    GlWindow::Rgba full = GlWindow::ReadPixel(65, 75);
    EXPECT_EQ(full.r, 255);
    EXPECT_LT(full.g, 3);
}

TEST_F(TextureTest, ScaleAndRotation)
{
    CaptureOutput quiet;
    Texture sprite(Fixture("sprite64x32.png"));
    quiet.Finish();
    BeginOverlay();
    sprite.Draw(10, 10, 2.0f, 0.0f, 1, 1, 1, 1);
    EndOverlay();
    Coverage scaled = Lit(GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT), AnyColor);
    // Scale 2 doubles both sides: 128 * 64 = 8192 pixels.
    EXPECT_EQ(scaled.count, 128 * 64);

    // A half turn about the centre keeps the covered pixels, right half now red.
    BeginOverlay();
    sprite.Draw(100, 100, 1.0f, 180.0f, 1, 1, 1, 1);
    EndOverlay();
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT);
    Coverage turned = Lit(pixels, AnyColor);
    // A half turn about the centre keeps the same 64 x 32 box at (100, 100). Only the halves swap.
    EXPECT_EQ(turned.count, 64 * 32);
    EXPECT_EQ(turned.minX, 100);
    EXPECT_EQ(turned.minY, 100);
    // Both samples are taken on the middle row (minY + 16), 5 pixels in from each edge.
    const GlWindow::Rgba& left = pixels[static_cast<size_t>(turned.minY + 16) * WIDTH + turned.minX + 5];
    const GlWindow::Rgba& right = pixels[static_cast<size_t>(turned.minY + 16) * WIDTH + turned.maxX - 5];
    EXPECT_GT(left.b, 200);
    EXPECT_GT(right.r, 200);
}

TEST_F(TextureTest, LoadTextureChoosesTheReaderByName)
{
    // The process id makes the folder unique per run, and the name holds "bmp", which is what
    // sends the PNG to the BMP reader.
    fs::path folder = fs::temp_directory_path() / ("morva-bmpfolder-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A PNG in a folder whose name holds "bmp" goes to the BMP reader, which
    // refuses it; a JPEG named ".JPG" goes to SDL_image, which reads it.
    fs::copy_file(Fixture("rgba4x4.png"), folder / "picture.png");
    // overwrite_existing keeps copy_file from throwing if upper.JPG is already in the temp folder.
    fs::copy_file(std::string(MORVA_TEST_DATA) + "/images/jpeg444_17x13.jpg", folder.parent_path() / "upper.JPG",
                  fs::copy_options::overwrite_existing);
    CaptureOutput err(CaptureOutput::STDERR);
    EXPECT_EQ(Managers::utils->LoadTexture((folder / "picture.png").c_str()), 0u);
    GLuint jpeg = Managers::utils->LoadTexture((folder.parent_path() / "upper.JPG").c_str());
    // Capture ends, and the files are removed, before any check, so the later EXPECTs see the
    // finished text.
    std::string text = err.Finish();
    fs::remove_all(folder);
    fs::remove(folder.parent_path() / "upper.JPG");
    EXPECT_NE(jpeg, 0u);
    EXPECT_NE(text.find("picture.png"), std::string::npos) << text;
    // The PNG is named in stderr, but SDL_image's failure message never appears, so the file never
    // reached SDL_image.
    EXPECT_EQ(text.find("Failed to load the image"), std::string::npos) << "not the SDL_image path: " << text;

    // Through the engine's own JPEG reader: the 17 x 13 picture arrives.
    GLuint own = Managers::utils->LoadTexture((std::string(MORVA_TEST_DATA) + "/images/jpeg444_17x13.jpg").c_str());
    ASSERT_NE(own, 0u);
    glBindTexture(GL_TEXTURE_2D, own);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_GT(width, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}
