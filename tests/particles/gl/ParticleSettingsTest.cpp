// The emitter's optional settings, read back by pixels: back-to-front drawing
// of particles blended by alpha, and colour and size over life at the start,
// middle and end of a life, on both drawing paths.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "ParticleWindowTest.h"
#include "particles/ParticleEmitter.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const int SIZE = 256;
const int CENTRE = SIZE / 2;

using ParticleSettingsTest = ParticleWindowTest<SIZE>;

// Particles that stay where they are born, keep their colour (no fade) and
// live for `life` units: two seconds by default.
void ConfigureStill(ParticleEmitter& emitter, float life = 20.0f)
{
    emitter.SetSpawnRangeX(0, 0, 1.0f);
    emitter.SetSpawnRangeZ(0, 0, 1.0f);
    emitter.SetVelocityRangeY(0, 0, 1.0f);
    emitter.SetLifeRange(static_cast<unsigned>(life), static_cast<unsigned>(life));
    emitter.SetFade(false);
}

// Appends one particle at (x, y, z) with this colour: particles are listed,
// and drawn without sorting, in the order of these calls.
void EmitOne(ParticleEmitter& emitter, float x, float y, float z, const float colour[4], bool sprites)
{
    emitter.SetPosition(x, y, z);
    emitter.SetColor(colour[0], colour[1], colour[2], colour[3]);
    CaptureOutput quiet(CaptureOutput::STDERR);
    emitter.Emit(1, "no/such.png", sprites, true);
}

// Width of the lit run of pixels through the middle row.
int LitWidth()
{
    std::vector<GlWindow::Rgba> row = GlWindow::ReadPixels(0, CENTRE, SIZE, 1);
    return static_cast<int>(std::count_if(row.begin(), row.end(), [](const GlWindow::Rgba& p) {
        return p.r > 0 || p.g > 0 || p.b > 0;
    }));
}

// Pixels per world unit at `distance` in front of the camera of the fixture.
double PixelsPerUnit(double distance)
{
    return (SIZE / 2.0) / (distance * std::tan(22.5 * 3.14159265358979 / 180.0));
}

} // namespace

TEST_F(ParticleSettingsTest, BackToFrontShowsTheNearParticleOverTheFarOne)
{
    // Two nearly opaque particles, red and green, that overlap on screen.
    // Whichever is drawn last covers the other: red on top comes out
    // (230, 23, 0), green on top (23, 230, 0).
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.9f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 0.9f};
    struct Case {
        const char* name;
        bool sprites;
        bool sort;
        float turn;      // view turned about y, degrees
        Vector3 redAt;   // emitted first
        Vector3 greenAt; // emitted second
        int pixelX;      // where they overlap
        bool redOnTop;
    };
    const Case cases[] = {
        {"sprites, near one emitted first", true, true, 0, {0, 0, -10}, {0, 0, -20}, CENTRE, true},
        {"sprites, near one emitted last", true, true, 0, {0, 0, -20}, {0, 0, -10}, CENTRE, false},
        {"sprites unsorted: emission order", true, false, 0, {0, 0, -10}, {0, 0, -20}, CENTRE, false},
        {"quads, near one emitted first", false, true, 0, {0, 0, -10}, {0, 0, -20}, CENTRE, true},
        {"quads, near one emitted last", false, true, 0, {0, 0, -20}, {0, 0, -10}, CENTRE, false},
        {"quads unsorted: emission order", false, false, 0, {0, 0, -10}, {0, 0, -20}, CENTRE, false},
        // Looking along +x: depth comes from the view, not from world z.
        {"quads, view turned", false, true, 90, {5, 0, 0}, {15, 0, 0}, CENTRE, true},
        // Red is nearer along the view (10 against 11) but farther from the
        // eye (11.7 against 11) being off to the side. Both quads face the
        // screen, so red's plane lies in front where they overlap.
        {"quads, nearer but off the axis", false, true, 0, {6, 0, -10}, {0, 0, -11}, 214, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glRotatef(c.turn, 0, 1, 0);
        ParticleEmitter emitter;
        ConfigureStill(emitter);
        emitter.SetPointSize(40);
        emitter.SetParticleSize(4, 4, 4);
        emitter.SetSortBackToFront(c.sort);
        EmitOne(emitter, c.redAt.x, c.redAt.y, c.redAt.z, red, c.sprites);
        EmitOne(emitter, c.greenAt.x, c.greenAt.y, c.greenAt.z, green, c.sprites);
        emitter.Draw(0.0f);
        if (c.redOnTop)
            ExpectPixel(c.pixelX, CENTRE, 230, 23, 0);
        else
            ExpectPixel(c.pixelX, CENTRE, 23, 230, 0);
    }
    glLoadIdentity();
}

TEST_F(ParticleSettingsTest, ColourOverLifeRunsFromStartToEndAsTheLifeRunsOut)
{
    // A life of 20 runs out in 2 s: seen at birth, after 1 s and after 2 s.
    // The fade (on here) would give alpha 1 in the middle frame; colour over
    // life replaces it. On black, sprites (additive) and quads (alpha) both
    // show the colour times its alpha.
    const float start[4] = {1.0f, 0.0f, 0.2f, 1.0f};
    const float end[4] = {0.0f, 1.0f, 0.6f, 0.5f};
    const float middle[4] = {0.5f, 0.5f, 0.4f, 0.75f};
    const float* expected[3] = {start, middle, end};
    const float steps[3] = {0.0f, 1.0f, 1.0f};
    for (bool sprites : {true, false}) {
        SCOPED_TRACE(sprites ? "sprites" : "quads");
        ParticleEmitter emitter;
        ConfigureStill(emitter);
        emitter.SetFade(true);
        emitter.SetPointSize(40);
        emitter.SetParticleSize(2, 2, 2);
        emitter.SetColorOverLife(start[0], start[1], start[2], start[3], end[0], end[1], end[2], end[3]);
        emitter.SetPosition(0, 0, -10);
        CaptureOutput quiet(CaptureOutput::STDERR);
        emitter.Emit(1, "no/such.png", sprites, false);
        quiet.Finish();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            emitter.Draw(steps[i]);
            const float* c = expected[i];
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(emitter.GetParticle(0).GetColor()[k], c[k]) << k;
            ExpectPixel(CENTRE, CENTRE, Channel(c[0] * c[3]), Channel(c[1] * c[3]), Channel(c[2] * c[3]));
        }
    }
}

TEST_F(ParticleSettingsTest, SizeOverLifeScalesTheDrawnSizeFromStartToEnd)
{
    // Scale 1 at birth, 0.6 halfway, 0.2 at the end of a 2 s life.
    const float scales[3] = {1.0f, 0.6f, 0.2f};
    const float steps[3] = {0.0f, 1.0f, 1.0f};
    // Sprites 8 units away with point size 32: 30 pixels unscaled. Quads of
    // half size 2 units at 10 units.
    struct Case {
        const char* name;
        bool sprites;
        float distance;
        double unscaledWidth;
        double tolerance;
    };
    const Case cases[] = {
        {"sprites", true, 8.0f, 30.0, 0.5},
        {"quads", false, 10.0f, 4.0 * PixelsPerUnit(10), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEmitter emitter;
        ConfigureStill(emitter);
        emitter.SetPointSize(32);
        emitter.SetParticleSize(2, 2, 2);
        emitter.SetColor(1, 1, 1, 1);
        emitter.SetSizeOverLife(1.0f, 0.2f);
        emitter.SetPosition(0, 0, -c.distance);
        CaptureOutput quiet(CaptureOutput::STDERR);
        emitter.Emit(1, "no/such.png", c.sprites, false);
        quiet.Finish();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            emitter.Draw(steps[i]);
            EXPECT_NEAR(LitWidth(), scales[i] * c.unscaledWidth, c.tolerance);
        }
    }
    // The sprite path leaves the point sizes of its designed state.
    GLfloat minimum = 0, maximum = 0, largest = 0;
    glGetFloatv(GL_POINT_SIZE_MIN_ARB, &minimum);
    glGetFloatv(GL_POINT_SIZE_MAX_ARB, &maximum);
    glGetFloatv(GL_POINT_SIZE_MAX, &largest);
    EXPECT_EQ(minimum, 30.0f);
    EXPECT_EQ(maximum, largest);
}

TEST_F(ParticleSettingsTest, SizeOverLifeDrawsEachSpriteAtItsOwnSize)
{
    // Three sprites side by side with lives 10, 20 and 40, seen after 0.5 s:
    // a half, three quarters and seven eighths of their lives left, so with
    // scales from 1 to 0.2 they are drawn 18, 24 and 27 of 30 pixels wide.
    ParticleEmitter emitter;
    emitter.SetPointSize(32);
    emitter.SetSizeOverLife(1.0f, 0.2f);
    // In emission order; the last position sets the sprites' distance, 8.
    const float x[3] = {-2, 2, 0};
    const float lives[3] = {10, 40, 20};
    const float white[4] = {1, 1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        ConfigureStill(emitter, lives[i]);
        EmitOne(emitter, x[i], 0, -8, white, true);
    }
    emitter.Draw(0.5f);
    std::vector<GlWindow::Rgba> row = GlWindow::ReadPixels(0, CENTRE, SIZE, 1);
    // Runs of lit pixels from left to right.
    std::vector<int> runs;
    for (int px = 0; px < SIZE; ++px)
        if (row[static_cast<size_t>(px)].r > 0) {
            if (px == 0 || row[static_cast<size_t>(px - 1)].r == 0)
                runs.push_back(0);
            ++runs.back();
        }
    ASSERT_EQ(runs.size(), 3u);
    const int widths[3] = {18, 24, 27};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(runs[static_cast<size_t>(i)], widths[i], 1) << i;
}
