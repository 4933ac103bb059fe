// The demo's scene as Init sets it up: the rain field and the four emitters
// with every setting, the logo in the bottom-right corner, and the title text
// a frame draws.
#include "ParticleSystem.h"
#include "GlWindow.h"
#include "PictureFile.h"
#include "CaptureOutput.h"
#include "ScreenGrab.h"
#include "core/Managers.h"
#include "particles/ParticleEmitter.h"
#include "particles/RainEmitter.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/Texture.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class DemoSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before SDL_Init so that SDL reads it and uses its dummy audio driver, which needs no
        // sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_Init(0);
        GlWindow::Close(); // managers another test's window left in the registry
        // Both captures are locals, so they end when SetUp returns and cover only the output of
        // the demo's construction and Init.
        CaptureOutput quiet;
        CaptureOutput quietErrors(CaptureOutput::STDERR);
        demo = std::make_unique<ParticleSystem>();
        demo->Init();
    }
    void TearDown() override
    {
        // The demo is destroyed first, while the video subsystem is still up, and only then is
        // video shut down.
        demo.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::unique_ptr<ParticleSystem> demo;
};

// Size and per-channel sums of a picture's pixels (RGBA): the same for a
// picture and its texture whichever way up the rows were uploaded.
struct Fingerprint {
    int width = 0, height = 0;
    // Sums are kept as long: each channel adds at most 255 per pixel, so a 1024 x 1024 all-white
    // picture gives 267,386,880 per channel.
    std::array<long, 4> sums{};
    // Two fingerprints match only when the size and all four channel sums are equal.
    bool operator==(const Fingerprint& other) const
    {
        return width == other.width && height == other.height && sums == other.sums;
    }
};

// Lets gtest print both fingerprints when an EXPECT_EQ on them fails.
std::ostream& operator<<(std::ostream& out, const Fingerprint& f)
{
    return out << f.width << "x" << f.height << " sums " << f.sums[0] << "," << f.sums[1] << "," << f.sums[2] << ","
               << f.sums[3];
}

Fingerprint OfFile(const char* fileName)
{
    Fingerprint f;
    PictureFile picture;
    // An unreadable file yields the zero-size fingerprint with all sums zero.
    if (!ReadPictureFile(fileName, picture))
        return f;
    f.width = picture.width;
    f.height = picture.height;
    for (const GlWindow::Rgba& p : picture.pixels) {
        f.sums[0] += p.r;
        f.sums[1] += p.g;
        f.sums[2] += p.b;
        f.sums[3] += p.a;
    }
    return f;
}

Fingerprint OfTexture(GLuint texture)
{
    Fingerprint f;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &f.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &f.height);
    // Four bytes per texel, one for each of R, G, B and A.
    std::vector<GLubyte> texels(static_cast<size_t>(f.width) * f.height * 4);
    // Rows are read back with no padding, so width * height * 4 bytes hold the whole level
    // exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Level 0 is read as RGBA bytes whatever its internal format, so it lines up with the file's
    // RGBA pixels.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    for (size_t i = 0; i < texels.size(); ++i)
        f.sums[i % 4] += texels[i];
    return f;
}

// One emitter's expected settings, with the getter for it stored as a pointer to a const member
// function of ParticleSystem.
struct EmitterRow {
    const char* name;
    const ParticleEmitter* (ParticleSystem::*get)() const;
    std::array<float, 3> force, position;
    unsigned lifeMin, lifeMax;
    std::array<float, 4> colour;
    ParticleEmitter::SignedRange spawnX, spawnZ;
    ParticleEmitter::UnsignedRange velocityY;
    // A positive magnitude here; the check expects the vector (0, -gravity, 0), pointing down.
    float gravity;
    float pointSize;
    int count;
    const char* texture;
    bool particleBlend;
};

// Compares min, max and divisor, labelling any failure with what.
void ExpectRange(const ParticleEmitter::SignedRange& got, const ParticleEmitter::SignedRange& want, const char* what)
{
    EXPECT_EQ(got.min, want.min) << what;
    EXPECT_EQ(got.max, want.max) << what;
    EXPECT_EQ(got.divisor, want.divisor) << what;
}

// The same check for the unsigned range type.
void ExpectRange(const ParticleEmitter::UnsignedRange& got, const ParticleEmitter::UnsignedRange& want,
                 const char* what)
{
    EXPECT_EQ(got.min, want.min) << what;
    EXPECT_EQ(got.max, want.max) << what;
    EXPECT_EQ(got.divisor, want.divisor) << what;
}

} // namespace

TEST_F(DemoSceneTest, EmittersAreConfiguredAsTheSceneWantsThem)
{
    const EmitterRow rows[] = {
        {"fire", &ParticleSystem::GetFire, {0, 0, 0}, {40, 2, -40}, 1, 15, {1.0f, 0.4f, 0.0f, 0.0f}, {0, 30, 1.0f},
         {1, 10, 1.0f}, {50, 180, 10.0f}, 0.0f, 83, 550, "Data/Particle/particle.png", false},
        {"spray", &ParticleSystem::GetSpray, {0, 0, 0}, {40, 60, -60}, 1, 15, {0.2f, 0.2f, 6.0f, 0.0f},
         {0, 20, 1.0f}, {1, 5, 1.0f}, {1, 1, 1.0f}, 25.5f, 80, 400, "Data/Particle/particle.png", false},
        {"smoke", &ParticleSystem::GetSmoke, {-0.001f, 0, -0.5f}, {0, 2, 0}, 10, 100, {0.15f, 0.15f, 0.15f, 0.0f},
         {0, 200, 20.0f}, {0, 200, 20.0f}, {1, 10, 1.0f}, 0.0f, 100, 300, "Data/Particle/textureSmoke.png", true},
        {"wanderer", &ParticleSystem::GetWanderer, {0, 0, 0}, {-40, 50, 0}, 1, 7, {0.4f, 1.0f, 0.5f, 0.0f},
         {0, 30, 10.0f}, {1, 1, 1.0f}, {400, 800, 100.0f}, 0.0f, 60, 110, "Data/Particle/particle.png", false},
    };
    for (const EmitterRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Calls the row's getter on the demo through the member-function pointer.
        const ParticleEmitter* e = (demo.get()->*row.get)();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetForce(), Vector3(row.force[0], row.force[1], row.force[2]));
        EXPECT_EQ(e->GetPosition(), Vector3(row.position[0], row.position[1], row.position[2]));
        EXPECT_EQ(e->GetLifeMin(), row.lifeMin);
        EXPECT_EQ(e->GetLifeMax(), row.lifeMax);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(e->GetColor()[c], row.colour[static_cast<size_t>(c)]) << "colour " << c;
        // Axis 0 is x and axis 2 is z; y is checked against its default below.
        ExpectRange(e->GetSpawnRange(0), row.spawnX, "spawn x");
        ExpectRange(e->GetSpawnRange(2), row.spawnZ, "spawn z");
        ExpectRange(e->GetVelocityRange(1), row.velocityY, "velocity y");
        EXPECT_EQ(e->GetGravity(), Vector3(0, -row.gravity, 0));
        EXPECT_EQ(e->GetPointSize(), row.pointSize);
        EXPECT_EQ(e->GetParticleCount(), row.count);
        EXPECT_TRUE(e->UsesPointSprites());
        EXPECT_EQ(e->GetParticleBlend(), row.particleBlend);
        // The texture is compared with its source picture by fingerprint, which does not depend on
        // which way up the rows were uploaded.
        EXPECT_EQ(OfTexture(e->GetTexture()), OfFile(row.texture)) << row.texture;
        // Everything else keeps its default.
        ExpectRange(e->GetSpawnRange(1), {0, 0, 1.0f}, "spawn y");
        ExpectRange(e->GetVelocityRange(0), {0, 0, 0.0f}, "velocity x");
        ExpectRange(e->GetVelocityRange(2), {0, 0, 0.0f}, "velocity z");
        EXPECT_TRUE(e->IsFading());
        EXPECT_EQ(e->GetParticleSize(), Vector3(1, 1, 1));
    }

    const RainEmitter* rain = demo->GetRain();
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->GetPosition(), Vector3(0, 0, -10));
    const float rainColour[4] = {0.7f, 0.7f, 0.7f, 0.9f};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(rain->GetColor()[c], rainColour[c]) << "rain colour " << c;
    // X and Z share one expectation: -150 to 150 with divisor 1.
    for (const RainEmitter::Range& range : {rain->GetRainRangeX(), rain->GetRainRangeZ()}) {
        EXPECT_EQ(range.min, -150);
        EXPECT_EQ(range.max, 150);
        EXPECT_EQ(range.divisor, 1.0f);
    }
    // The rain's starting velocity points straight down.
    EXPECT_EQ(rain->GetStartVelocity(), Vector3(0, -150.08f, 0));
    EXPECT_EQ(rain->GetParticleSize(), Vector3(0.1f, 4.0f, 0.1f));
    EXPECT_EQ(rain->GetDropCount(), 300);
    EXPECT_EQ(rain->GetTop(), 150.0f);
    EXPECT_EQ(rain->GetBottom(), 0.0f);
    EXPECT_EQ(rain->GetWind(), Vector3(0, 0, 0));
    EXPECT_EQ(OfTexture(rain->GetTexture()), OfFile("Data/Particle/rain.png"));
}

TEST_F(DemoSceneTest, LogoSitsTwoPixelsInFromTheBottomRightCorner)
{
    const Texture* logo = demo->GetLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetFileName(), "Data/Logo/m3dlogo.png");
    Fingerprint picture = OfFile("Data/Logo/m3dlogo.png");
    // Guards against a failed read: a zero-size fingerprint would turn the position checks below
    // into checks against the bare constants.
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(logo->GetWidth(), static_cast<float>(picture.width));
    EXPECT_EQ(logo->GetHeight(), static_cast<float>(picture.height));
    // 1022 and 766 are the 1024 x 768 screen less two pixels; a 128-wide logo, for example, sits
    // at x = 894, so its right edge ends at 1022.
    EXPECT_EQ(logo->GetX(), 1022.0f - picture.width);
    EXPECT_EQ(logo->GetY(), 766.0f - picture.height);
}

TEST_F(DemoSceneTest, AFrameShowsTheOrangeTitleAtItsPlace)
{
    // The frame's own timer update then measures almost no time: the fire's
    // orange particles stay by the ground instead of taking the one large
    // step that the time since the process's last update would give them.
    Managers::utils->UpdateFps();
    // The fire is drawn in this frame too, which is why its particles must stay by the ground.
    demo->DrawFrame();
    Font* font = DefaultFont();
    ASSERT_NE(font, nullptr);
    // The default font keeps the last text it drew, so this is the title the frame printed.
    EXPECT_STREQ(font->GetText(), "Particle System Demo!");

    // Orange (1.0, 0.5, 0.1) glyphs, twice the font's size, from x = 220 and
    // y = 5 on; nothing orange above them or left of them in their rows.
    const int width = 1024, height = 60;
    std::vector<ScreenGrab::Rgb> screen = ScreenGrab::Grab(0, 0, width, height);
    ASSERT_EQ(screen.size(), static_cast<size_t>(width * height));
    // The bounds start beyond any pixel, so the first orange hit sets them.
    int count = 0, minX = width, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const ScreenGrab::Rgb& p = screen[static_cast<size_t>(y * width + x)];
            // Orange means red above 150, green close to half of red, and blue under a fifth of
            // red (integer division). For example, (255, 128, 26) gives |256 - 255| = 1 < 30 and
            // 26 < 51, so it counts.
            if (p.r > 150 && std::abs(2 * p.g - p.r) < 30 && p.b < p.r / 5) {
                ++count;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    // Requires a large body of orange pixels, not just a handful.
    EXPECT_GT(count, 1000);
    // The few pixels of slack allow for where the glyphs' first lit pixels fall after the start
    // point.
    EXPECT_GE(minX, 220);
    EXPECT_LE(minX, 230);
    EXPECT_GE(minY, 5);
    EXPECT_LE(minY, 12);
    // A span of more than 16 rows is what the test takes as showing the doubled glyph size.
    EXPECT_GT(maxY - minY, 16) << "glyphs scaled by 2";
}
