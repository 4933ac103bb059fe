// Soft particles fading where they near the scene behind them, their plain
// fallback, lit particles shaded by the scene's light, and the GL state they
// leave.
#include "CaptureOutput.h"
#include "EffectWindowTest.h"
#include "effects/EffectManager.h"
#include "scene/Frustum.h"
#include "scene/Light.h"

namespace {

using EffectSoftLitTest = EffectWindowTest;

const std::string PLAIN_LINE = "Effect soft particles: no depth texture or fragment program; drawing soft layers "
                               "plainly\n";

// The ground: a dark blue plane at y = GROUND (red 0), far along -z.
const float GROUND = -2.0f;
void DrawGround()
{
    glColor3f(0.0f, 0.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex3f(-50, GROUND, -1);
    glVertex3f(50, GROUND, -1);
    glVertex3f(50, GROUND, -99);
    glVertex3f(-50, GROUND, -99);
    glEnd();
    glColor3f(1, 1, 1);
}

// A white quad 6 across standing on the ground 10 ahead, its lower half
// under the ground, fading over 10 units when soft.
const float QUAD_DISTANCE = 10.0f;
const float FADE = 10.0f;
LayerSettings StandingQuad(bool soft, EffectDrawMode mode = DRAW_BILLBOARDS, EffectBlend blend = BLEND_ALPHA)
{
    LayerSettings layer =
        StillParticle(Vector3(0, GROUND, -QUAD_DISTANCE), 6.0f, EffectColor{1, 1, 1, 1}, mode, blend);
    layer.soft = soft;
    layer.softDistance = FADE;
    return layer;
}

// The window row (from the top) where the ground meets the quad.
int GroundLineRow()
{
    return CENTRE + static_cast<int>(std::lround(-GROUND * PixelsPerUnit(QUAD_DISTANCE)));
}

// The red (0..255) of the soft quad over the ground at window row `row`:
// the scene behind the pixel's centre is the ground at the depth where the
// pixel's ray meets it.
double ExpectedRed(int row)
{
    double slope = (row + 0.5 - CENTRE) / PixelsPerUnit(1.0);
    double ground = -GROUND / slope;
    return 255.0 * std::min(1.0, std::max(0.0, (ground - QUAD_DISTANCE) / FADE));
}

int Red(int row)
{
    return GlWindow::ReadPixel(CENTRE, row).r;
}

TEST_F(EffectSoftLitTest, ASoftQuadFadesTowardsTheGroundLine)
{
    int line = GroundLineRow();
    struct Case {
        const char* name;
        EffectDrawMode mode;
        bool manager;
        EffectBlend blend;
    } cases[] = {
        {"quad, copied by the renderer", DRAW_BILLBOARDS, false, BLEND_ALPHA},
        {"quad, copied by the manager", DRAW_BILLBOARDS, true, BLEND_ALPHA},
        {"point sprite", DRAW_POINT_SPRITES, false, BLEND_ALPHA},
        // Over the ground's red of 0 both add 255 x the fade.
        {"additive", DRAW_BILLBOARDS, false, BLEND_ADDITIVE},
        {"premultiplied", DRAW_BILLBOARDS, true, BLEND_PREMULTIPLIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawGround();
        Effect effect = BornEffect(StandingQuad(true, c.mode, c.blend));
        if (c.manager) {
            EffectManager manager;
            manager.Add(effect);
            Frustum frustum;
            frustum.Extract();
            manager.Draw(frustum, Vector3());
            EXPECT_EQ(manager.DrawCallCount(), 1);
        } else {
            CaptureOutput output;
            EffectRenderer renderer(effect);
            ASSERT_TRUE(renderer.DrawsSoft());
            renderer.CopySceneDepth();
            renderer.Draw();
            EXPECT_EQ(output.Finish(), "");
            EXPECT_EQ(renderer.DrawCallCount(), 1);
        }
        // Under the line the ground hides the quad; far above it the
        // background is far behind and the quad is whole.
        EXPECT_EQ(Red(line + 3), 0);
        EXPECT_GE(Red(line - 25), 253);
        // Towards the line it fades smoothly, by the distance to the ground.
        for (int row = line - 20; row < line; ++row)
            EXPECT_NEAR(Red(row), ExpectedRed(row), 12) << "row " << row;
        EXPECT_LT(Red(line - 1), 40);
        EXPECT_GT(Red(line - 10), 100);
        EXPECT_LT(Red(line - 10), 200);
    }
}

TEST_F(EffectSoftLitTest, APlainQuadMeetsTheGroundWithAHardLine)
{
    // Not soft, or soft over a distance that is not a positive number.
    struct Case {
        const char* name;
        bool soft;
        float distance;
    } cases[] = {
        {"not soft", false, FADE},
        {"no distance", true, 0.0f},
        {"a negative distance", true, -3.0f},
        {"not a number", true, std::nanf("")},
        {"endless", true, INFINITY},
    };
    int line = GroundLineRow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawGround();
        LayerSettings layer = StandingQuad(c.soft);
        layer.softDistance = c.distance;
        Effect effect = BornEffect(layer);
        CaptureOutput output;
        EffectRenderer renderer(effect);
        EXPECT_FALSE(renderer.DrawsSoft());
        renderer.CopySceneDepth();
        renderer.Draw();
        EXPECT_EQ(output.Finish(), "");
        EXPECT_GE(Red(line - 1), 253);
        EXPECT_GE(Red(line - 10), 253);
        EXPECT_EQ(Red(line + 3), 0);
    }
}

TEST_F(EffectSoftLitTest, WithoutTheProgramSoftLayersAreDrawnPlainlyAfterOneLine)
{
    int line = GroundLineRow();
    struct Case {
        const char* name;
        const char* source;
        EffectDrawMode mode;
    } cases[] = {
        {"no source", nullptr, DRAW_BILLBOARDS},
        {"a source that does not compile", "void main() { nonsense }", DRAW_BILLBOARDS},
        {"a source that does not compile, sprites", "void main() { nonsense }", DRAW_POINT_SPRITES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawGround();
        Effect effect = BornEffect(StandingQuad(true, c.mode));
        CaptureOutput output;
        EffectRenderer renderer(effect, EffectSpriteProgram::SOURCE, c.source);
        EXPECT_FALSE(renderer.DrawsSoft());
        for (int frame = 0; frame < 2; ++frame) {
            renderer.CopySceneDepth();
            renderer.Draw();
        }
        EXPECT_EQ(output.Finish(), PLAIN_LINE);
        EXPECT_EQ(renderer.DrawCallCount(), 2);
        EXPECT_GE(Red(line - 1), 253);
    }
    // Before any depth is copied a soft layer is drawn plainly too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawGround();
    Effect effect = BornEffect(StandingQuad(true));
    EffectRenderer renderer(effect);
    renderer.Draw();
    EXPECT_GE(Red(line - 1), 253);
}

// A light straight ahead and to the left (directional), white: ambient 0.2,
// diffuse 0.8, as the light manager's lights load it into GL_LIGHT0.
Light FrontLeftLight()
{
    const float position[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    return Light(position, diffuse, ambient, specular);
}

TEST_F(EffectSoftLitTest, LitParticlesAreBrighterOnTheLightsSide)
{
    const GLfloat noAmbient[4] = {0, 0, 0, 1}, defaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    Light light = FrontLeftLight();
    light.Enable();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    // The quad 6 across 10 ahead: columns 2 units left and right of centre.
    int side = static_cast<int>(2 * PixelsPerUnit(10));
    // Facing the camera, the light meets every corner at 45 degrees.
    int facing = Channel(0.2f + 0.8f * 0.70710678f);
    struct Case {
        const char* name;
        EffectDrawMode mode;
        EffectNormals normals;
        bool spriteProgram;
        // Red at the left and right columns, at least and at most.
        int leftLeast, leftMost, rightLeast, rightMost;
    } cases[] = {
        // Spherical corners: the left ones meet the light at 31 degrees
        // (0.2 + 0.8 x 0.854 = 225), the right ones at 82 (81); a quarter
        // and three quarters of the way across lie between.
        {"spherical quad", DRAW_BILLBOARDS, NORMALS_SPHERICAL, true, 175, 215, 95, 130},
        {"facing quad", DRAW_BILLBOARDS, NORMALS_FACING, true, facing - 2, facing + 2, facing - 2, facing + 2},
        {"stretched, spherical", DRAW_STRETCHED, NORMALS_SPHERICAL, true, 175, 215, 95, 130},
        {"sprite", DRAW_POINT_SPRITES, NORMALS_SPHERICAL, true, facing - 2, facing + 2, facing - 2, facing + 2},
        {"sprite at the mean size", DRAW_POINT_SPRITES, NORMALS_FACING, false, facing - 2, facing + 2, facing - 2,
         facing + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LayerSettings layer = StillParticle(Vector3(0, 0, -10), 6.0f, EffectColor{1, 1, 1, 1}, c.mode);
        layer.lit = true;
        layer.normals = c.normals;
        Effect effect = BornEffect(layer);
        EffectRenderer renderer(effect, c.spriteProgram ? EffectSpriteProgram::SOURCE : nullptr);
        renderer.Draw();
        GlWindow::Rgba left = GlWindow::ReadPixel(CENTRE - side, CENTRE);
        GlWindow::Rgba right = GlWindow::ReadPixel(CENTRE + side, CENTRE);
        EXPECT_GE(left.r, c.leftLeast);
        EXPECT_LE(left.r, c.leftMost);
        EXPECT_GE(right.r, c.rightLeast);
        EXPECT_LE(right.r, c.rightMost);
        // The particle's colour is the material's: white stays grey.
        EXPECT_EQ(left.g, left.r);
        EXPECT_EQ(right.b, right.r);
    }
    // An unlit layer keeps its colour.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Effect plain = BornEffect(StillParticle(Vector3(0, 0, -10), 6.0f, EffectColor{1, 1, 1, 1}));
    EffectRenderer renderer(plain);
    glEnable(GL_LIGHTING);
    renderer.Draw();
    glDisable(GL_LIGHTING);
    ExpectPixel(CENTRE - side, CENTRE, 255, 255, 255);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
}

struct LightingState {
    GLboolean lighting, light0, colorMaterial, normalize, normalArray;
    GLint colorMaterialFace, colorMaterialParameter, program, activeTexture, binding0, binding1;
    GLfloat diffuse[4];

    static LightingState Read()
    {
        LightingState s{};
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.light0 = glIsEnabled(GL_LIGHT0);
        s.colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
        s.normalize = glIsEnabled(GL_NORMALIZE);
        s.normalArray = glIsEnabled(GL_NORMAL_ARRAY);
        glGetIntegerv(GL_COLOR_MATERIAL_FACE, &s.colorMaterialFace);
        glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &s.colorMaterialParameter);
        s.program = static_cast<GLint>(glGetHandleARB(GL_PROGRAM_OBJECT_ARB));
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &s.activeTexture);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding0);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding1);
        glActiveTextureARB(static_cast<GLenum>(s.activeTexture));
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, s.diffuse);
        return s;
    }
};

TEST_F(EffectSoftLitTest, SoftAndLitLayersLeaveTheGlStateAsTheyFoundIt)
{
    // A soft lit quad layer and a soft lit sprite layer, drawn into a state
    // unlike theirs: unit 1 active with a texture bound on both units.
    LayerSettings quads = StandingQuad(true);
    quads.lit = true;
    quads.normals = NORMALS_SPHERICAL;
    LayerSettings sprites = StandingQuad(true, DRAW_POINT_SPRITES);
    sprites.lit = true;
    sprites.blend = BLEND_ADDITIVE;
    EffectSettings settings;
    settings.layers = {quads, sprites};
    Effect effect(settings);
    effect.Update(effect.StepSeconds());
    EffectRenderer renderer(effect);
    ASSERT_TRUE(renderer.DrawsSoft());

    GLuint textures[2];
    glGenTextures(2, textures);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glColorMaterial(GL_FRONT, GL_EMISSION);
    const GLfloat diffuse[4] = {0.3f, 0.4f, 0.5f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    DrawGround();
    LightingState before = LightingState::Read();

    renderer.CopySceneDepth();
    renderer.Draw();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    LightingState after = LightingState::Read();
    EXPECT_EQ(renderer.DrawCallCount(), 2);
    EXPECT_EQ(after.lighting, before.lighting);
    EXPECT_EQ(after.light0, before.light0);
    EXPECT_EQ(after.colorMaterial, before.colorMaterial);
    EXPECT_EQ(after.normalize, before.normalize);
    EXPECT_EQ(after.normalArray, before.normalArray);
    EXPECT_EQ(after.colorMaterialFace, before.colorMaterialFace);
    EXPECT_EQ(after.colorMaterialParameter, before.colorMaterialParameter);
    EXPECT_EQ(after.program, before.program);
    EXPECT_EQ(after.activeTexture, before.activeTexture);
    EXPECT_EQ(after.binding0, before.binding0);
    EXPECT_EQ(after.binding1, before.binding1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after.diffuse[i], before.diffuse[i]);

    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(2, textures);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const GLfloat defaultDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, defaultDiffuse);
}

} // namespace
