// What the particle paths put on screen, read back by pixels: the blend
// function of each path, program 2 multiplying the texture by the particle
// colour, the quad size and the corners of the billboard texture. Also the
// exact order in which Emit draws its random values.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "ParticleWindowTest.h"
#include "core/Managers.h"
#include "particles/ParticleEmitter.h"
#include "particles/RainEmitter.h"
#include "render/ShaderManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const int SIZE = 256;
const int CENTRE = SIZE / 2;

using ParticlePixelsTest = ParticleWindowTest<SIZE>;

// One particle at (x, y, z), with this colour and no fading, so the colour
// reaches the screen unchanged.
void ConfigureSingle(ParticleEmitter& emitter, float x, float y, float z, const float colour[4])
{
    emitter.SetPosition(x, y, z);
    emitter.SetSpawnRangeX(0, 0, 1.0f);
    emitter.SetSpawnRangeZ(0, 0, 1.0f);
    emitter.SetVelocityRangeY(0, 0, 1.0f);
    emitter.SetColor(colour[0], colour[1], colour[2], colour[3]);
    emitter.SetFade(false);
}

// Pixels per world unit at `distance` in front of the camera of the fixture.
double PixelsPerUnit(double distance)
{
    return (SIZE / 2.0) / (distance * std::tan(22.5 * 3.14159265358979 / 180.0));
}

// Texels of a 2 x 2 texture, in upload order: row t = 0 first.
const GLubyte QUADRANTS[4][4] = {
    {255, 0, 0, 255},     // s = 0, t = 0
    {0, 255, 0, 255},     // s = 1, t = 0
    {0, 0, 255, 255},     // s = 0, t = 1
    {255, 128, 204, 255}, // s = 1, t = 1
};

// Gives the emitter's texture the four known texels, sampled without
// filtering so each quarter of a quad shows one texel.
void UploadQuadrants(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, QUADRANTS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A quad of 4 x 4 units, 10 units in front of the camera, with a real texture
// whose four texels are QUADRANTS.
void EmitTexturedQuad(ParticleEmitter& emitter, const float colour[4])
{
    ConfigureSingle(emitter, 0, 0, -10, colour);
    emitter.SetParticleSize(2, 2, 2);
    emitter.Emit(1, "Data/Particle/particle.png", false, false);
    ASSERT_NE(emitter.GetTexture(), 0u);
    UploadQuadrants(emitter.GetTexture());
}

// Screen points inside each quarter of the quad, in the order of QUADRANTS'
// texture coordinates: bottom-left (0, 0), bottom-right (1, 0), top-left
// (0, 1), top-right (1, 1). Screen y counts down from the top.
const int OFFSET = 30;
const int QUARTER_X[4] = {CENTRE - OFFSET, CENTRE + OFFSET, CENTRE - OFFSET, CENTRE + OFFSET};
const int QUARTER_Y[4] = {CENTRE + OFFSET, CENTRE + OFFSET, CENTRE - OFFSET, CENTRE - OFFSET};

} // namespace

TEST_F(ParticlePixelsTest, EachPathBlendsWithItsOwnFunction)
{
    enum Path { SPRITES, QUADS, RAIN };
    struct Case {
        const char* name;
        Path path;
        bool particleBlend;
        bool additive;
    };
    const Case cases[] = {
        {"sprites, alpha blending", SPRITES, true, false},
        {"sprites, additive", SPRITES, false, true},
        {"quads ignore ParticleBlend (true)", QUADS, true, false},
        {"quads ignore ParticleBlend (false)", QUADS, false, false},
        {"rain", RAIN, false, true},
    };
    // Half-transparent red over a blue background: the source is weighed by
    // its alpha either way; the blue stays whole when adding and halves when
    // blending by alpha.
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        CaptureOutput quiet(CaptureOutput::STDERR);
        if (c.path == RAIN) {
            RainEmitter rain;
            rain.SetPosition(0, 0, -10);
            rain.SetColor(red[0], red[1], red[2], red[3]);
            rain.SetParticleSize(1, 1, 1);
            rain.Emit(1, 0.0f, 0.0f, "no/such.png");
            rain.Draw();
        } else {
            ParticleEmitter emitter;
            ConfigureSingle(emitter, 0, 0, -10, red);
            emitter.SetPointSize(40);
            emitter.Emit(1, "no/such.png", c.path == SPRITES, c.particleBlend);
            emitter.Draw();
        }
        quiet.Finish();
        ExpectPixel(CENTRE, CENTRE, 128, 0, c.additive ? 102 : 51);
    }
}

TEST_F(ParticlePixelsTest, QuadsShowTheTextureTimesTheParticleColour)
{
    // Lighting is on while the demo's scene draws its particles; program 2
    // takes the colour as given, where fixed-function drawing would light it.
    const float colour[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    ParticleEmitter emitter;
    EmitTexturedQuad(emitter, colour);
    glEnable(GL_LIGHTING);
    emitter.Draw();
    glDisable(GL_LIGHTING);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectPixel(QUARTER_X[i], QUARTER_Y[i], Channel(QUADRANTS[i][0] / 255.0f * colour[0]),
                    Channel(QUADRANTS[i][1] / 255.0f * colour[1]), Channel(QUADRANTS[i][2] / 255.0f * colour[2]));
    }
}

TEST_F(ParticlePixelsTest, BillboardTextureCornersLandOnTheMatchingScreenCorners)
{
    // (0, 0) at the bottom left, s growing to the right, t growing upwards.
    const float white[4] = {1, 1, 1, 1};
    ParticleEmitter emitter;
    EmitTexturedQuad(emitter, white);
    emitter.Draw();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectPixel(QUARTER_X[i], QUARTER_Y[i], QUADRANTS[i][0], QUADRANTS[i][1], QUADRANTS[i][2]);
    }
}

TEST_F(ParticlePixelsTest, QuadsTakeTheEmittersParticleSizeAlongTheWorldAxes)
{
    // The size scales world x, y and z: seen from the side (the view turned
    // 90 degrees about y) the quad's width comes from the z component.
    struct Case {
        const char* name;
        float turn;
        float x, z;
        float widthUnits, heightUnits;
    };
    const Case cases[] = {
        {"looking along -z", 0.0f, 0.0f, -10.0f, 2 * 1.5f, 2 * 0.5f},
        {"looking along +x", 90.0f, 10.0f, 0.0f, 2 * 2.5f, 2 * 0.5f},
    };
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glRotatef(c.turn, 0, 1, 0);
        ParticleEmitter emitter;
        ConfigureSingle(emitter, c.x, 0, c.z, white);
        emitter.SetParticleSize(1.5f, 0.5f, 2.5f);
        CaptureOutput quiet(CaptureOutput::STDERR);
        emitter.Emit(1, "no/such.png", false, false);
        quiet.Finish();
        EXPECT_EQ(emitter.GetParticle(0).GetSize(), Vector3(1.5f, 0.5f, 2.5f));
        emitter.Draw();
        Extent e = LitExtent(SIZE);
        EXPECT_NEAR(e.Width(), c.widthUnits * PixelsPerUnit(10), 1.5);
        EXPECT_NEAR(e.Height(), c.heightUnits * PixelsPerUnit(10), 1.5);
    }
    glLoadIdentity();
}

TEST_F(ParticlePixelsTest, EmitDrawsOffsetsXZYThenVelocitiesXYZThenLife)
{
    // Every range different, so values drawn in another order come out wrong.
    ParticleEmitter emitter;
    emitter.SetPosition(1, 2, 3);
    emitter.SetSpawnRangeX(-5, 5, 1.0f);
    emitter.SetSpawnRangeY(10, 20, 4.0f);
    emitter.SetSpawnRangeZ(0, 50, 10.0f);
    emitter.SetVelocityRangeX(0, 100, 10.0f);
    emitter.SetVelocityRangeY(5, 50, 2.0f);
    emitter.SetVelocityRangeZ(3, 1000, 100.0f);
    emitter.SetLifeRange(2, 40);
    const int count = 30;
    std::srand(1234);
    CaptureOutput quiet(CaptureOutput::STDERR);
    emitter.Emit(count, "no/such.png", true, false);
    quiet.Finish();

    std::srand(1234);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        float offsetX = static_cast<float>(-5 + 1 + std::rand() % 10) / 1.0f;
        float offsetZ = static_cast<float>(0 + 1 + std::rand() % 50) / 10.0f;
        float offsetY = static_cast<float>(10 + 1 + std::rand() % 10) / 4.0f;
        float velocityX = (0.0f + 1.0f + static_cast<float>(static_cast<unsigned>(std::rand()) % 100u)) / 10.0f;
        float velocityY = (5.0f + 1.0f + static_cast<float>(static_cast<unsigned>(std::rand()) % 45u)) / 2.0f;
        float velocityZ = (3.0f + 1.0f + static_cast<float>(static_cast<unsigned>(std::rand()) % 997u)) / 100.0f;
        float life = static_cast<float>(2u + 1u + static_cast<unsigned>(std::rand()) % 38u);
        const Particle& p = emitter.GetParticle(i);
        EXPECT_EQ(p.GetPosition(), Vector3(1 + offsetX, 2 + offsetY, 3 + offsetZ));
        EXPECT_EQ(p.GetVelocity(), Vector3(velocityX, velocityY, velocityZ));
        EXPECT_EQ(p.GetLife(), life);
    }
}
