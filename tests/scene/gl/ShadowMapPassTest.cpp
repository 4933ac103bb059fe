// The shadow-mapping pass: a square caster above a ground square, seen from
// above, drawn with and without the caster in the light's depth pass.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "models/Md2Object.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"
#include "scene/LightManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The light's depth is copied from a 512 x 512 corner of the window.
const int SIZE = 512;

// A horizontal square at height y around (cx, cz), facing up, white.
std::string Square(float cx, float y, float cz, float half, int material)
{
    // Offsets each corner by the centre at the fixed height; u0 and v0 run 0 to 4 across the
    // square.
    auto vertex = [&](float x, float z, float u, float v) {
        return "<vertex x='" + std::to_string(cx + x) + "' y='" + std::to_string(y) + "' z='" + std::to_string(cz + z)
               + "' u0='" + std::to_string(u) + "' v0='" + std::to_string(v) + "' r='1' g='1' b='1' a='1'/>";
    };
    // A negative material leaves the face without a materialindex attribute.
    std::string m = material < 0 ? "" : " materialindex='" + std::to_string(material) + "'";
    return "<object name='s' numvertices='4' numfaces='1'>" + vertex(-half, half, 0, 0) + vertex(half, half, 4, 0)
           + vertex(half, -half, 4, 4) + vertex(-half, -half, 0, 4) + "<face a='0' b='1' c='2' d='3'" + m
           + "/></object>";
}

// White ambient, diffuse and specular, so the texture's colours alone set the hue; the colour map
// path is relative to the working directory.
const char* GROUND_MATERIAL =
    "<material name='map' opacity='1'><ambient r='1' g='1' b='1' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
    "<specular r='1' g='1' b='1' a='1'/><texture colormap='Data/MModel/ground.png'/></material>";

// casterCasts picks whether the caster enters the light's depth pass, texturedGround picks the
// material ground, and light is light 1's position when Draw adds it.
struct Scene {
    bool casterCasts = true;
    bool texturedGround = false;
    float light[3] = {10, 150, 10};
};

class ShadowMapPassTest : public ::testing::Test {
protected:
    // Window, utilities, shaders and camera are made once for the suite; the shaders' load output
    // is silenced.
    static void SetUpTestSuite()
    {
        GlWindow::Open(SIZE, SIZE);
        // Held in a static optional so TearDownTestSuite can destroy them with reset.
        suiteManagers.emplace({MANAGER_UTILS, MANAGER_SHADER_MANAGER, MANAGER_CAMERA});
        CaptureOutput quiet;
        Managers::shaderManager->LoadBuiltinShaders();
    }
    static void TearDownTestSuite() { suiteManagers.reset(); }
    void SetUp() override
    {
        // The process id keeps concurrent test runs from sharing the model file.
        path = fs::temp_directory_path() / ("morva-shadowmap-" + std::to_string(::getpid()) + ".xml");
        // A fresh light manager each test, so light 1 added by one test's Draw does not carry into
        // the next.
        testManagers.emplace({MANAGER_LIGHT_MANAGER});
    }
    void TearDown() override
    {
        // The light manager goes first; the graphics core is then set back to no shadows and
        // mapping 0 so later tests start without shadows.
        testManagers.reset();
        Managers::graphicsCore->SetShadowsEnabled(false);
        Managers::graphicsCore->SetShadowMapping(0);
        fs::remove(path);
    }

    GameObject3D* Load(const std::string& object, const std::string& materials, int materialCount)
    {
        {
            // The inner scope closes the stream so the file is complete before it is loaded.
            std::ofstream out(path);
            // materialCount must match the number of material elements passed in materials.
            out << "<MorvaModelFormat><model name='t' numsubobjects='1' nummaterials='" << materialCount << "'>"
                << materials << object << "</model></MorvaModelFormat>";
        }
        CaptureOutput quiet;
        auto* loaded = new GameObject3D();
        loaded->LoadXmlModelObject(path.c_str());
        return loaded;
    }

    // Adds light 1 at the scene's position (unless addLight is false) and
    // draws one shadow-mapped frame of the ground and the caster.
    std::vector<GlWindow::Rgba> Draw(const Scene& scene, bool addLight = true)
    {
        // Added only when there is no light yet, so repeated Draws in one test reuse light 1,
        // keeping any position it was moved to.
        if (addLight && Managers::lightManager->GetCount() == 0) {
            const float position[4] = {scene.light[0], scene.light[1], scene.light[2], 1};
            const float diffuse[4] = {0.7f, 0.7f, 0.7f, 1}, ambient[4] = {0.3f, 0.3f, 0.3f, 1},
                        none[4] = {0, 0, 0, 1};
            Managers::lightManager->AddLight(new Light(position, diffuse, ambient, none));
            // The identity modelview makes the position reach GL_LIGHT0 as given.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            Managers::lightManager->EnableLight(1);
        }
        GameObject3DManager manager;
        // The ground is 80 by 80 at height 0 around the origin; the caster is 10 by 10 at height
        // 40 around (-10, -10), with corners at -15 and -5 as ShadowBox expects.
        GameObject3D* ground = scene.texturedGround ? Load(Square(0, 0, 0, 40, 0), GROUND_MATERIAL, 1)
                                                    : Load(Square(0, 0, 0, 40, -1), "", 0);
        manager.AddObject(ground);
        GameObject3D* caster = Load(Square(-10, 40, -10, 5, -1), "", 0);
        // The caster is drawn either way; only its part in the depth pass changes.
        caster->SetCastsShadow(scene.casterCasts);
        manager.AddObject(caster);

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Aspect 1 to match the square window.
        gluPerspective(45.0, 1.0, 1.0, 1500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Straight down on the ground, -z up on the screen.
        Managers::camera->Set(0, 130, 0, 0, 0, 0, 0, 0, -1);
        glDepthFunc(GL_LEQUAL);
        Managers::graphicsCore->SetShadowsEnabled(true);
        // Mapping 1 is shadow mapping; 0 is the stencil volume pass.
        Managers::graphicsCore->SetShadowMapping(1);
        manager.Render();
        return GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    }

    inline static std::optional<TestManagers> suiteManagers;
    std::optional<TestManagers> testManagers;
    fs::path path;
};

// The sum of the three channels, 0 to 765.
int Brightness(const GlWindow::Rgba& p)
{
    return p.r + p.g + p.b;
}

// The box of pixels darker in `shadowed` than in `plain` by more than the
// filtering noise, and how many there are.
struct Darkened {
    // The bounds start inverted so the first darkened pixel sets them; centreX and centreY hold
    // sums until Compare divides them.
    int count = 0;
    int minX = SIZE, minY = SIZE, maxX = -1, maxY = -1;
    double centreX = 0, centreY = 0;
};

Darkened Compare(const std::vector<GlWindow::Rgba>& plain, const std::vector<GlWindow::Rgba>& shadowed)
{
    Darkened d;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const size_t i = static_cast<size_t>(y * SIZE + x);
            // Positive where the shadowed frame is darker: a pixel more than 3 brighter fails, one
            // more than 6 darker counts, and one 4 to 6 darker is ignored as noise.
            const int difference = Brightness(plain[i]) - Brightness(shadowed[i]);
            EXPECT_GE(difference, -3) << "brighter with the shadow at " << x << ", " << y;
            if (difference <= 6)
                continue;
            ++d.count;
            d.minX = std::min(d.minX, x);
            d.maxX = std::max(d.maxX, x);
            d.minY = std::min(d.minY, y);
            d.maxY = std::max(d.maxY, y);
            d.centreX += x;
            d.centreY += y;
        }
    // With no darkened pixels the centre stays 0 and the bounds stay inverted, which Holds
    // accepts; hence the tests check count too.
    if (d.count > 0) {
        d.centreX /= d.count;
        d.centreY /= d.count;
    }
    return d;
}

// Where the world point shows in the window, rows from the top, with the
// camera of the last frame.
void Project(double x, double y, double z, double& px, double& py)
{
    // Reads the live matrices, so it is valid only while the last frame's camera is still loaded.
    GLdouble modelview[16], projection[16], wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(x, y, z, modelview, projection, viewport, &px, &py, &wz);
    // gluProject counts rows from the bottom; flipped to rows from the top, as the pixel indexing
    // in the tests uses.
    py = SIZE - 1 - py;
}

// The window box around the caster's shadow on the ground from a light at
// `light`, widened by the filtering's reach.
struct Box {
    // Inverted bounds so the first projected corner sets them.
    double minX = SIZE, minY = SIZE, maxX = -1, maxY = -1;
    bool Holds(const Darkened& d) const
    {
        return d.minX >= minX && d.maxX <= maxX && d.minY >= minY && d.maxY <= maxY;
    }
};

Box ShadowBox(const float light[3])
{
    Box box;
    // A caster point at height 40 seen from a light at height L meets the ground at light + (p -
    // light) * L / (L - 40); with L 150, t is about 1.364, so the 10-wide caster casts a 13.6-wide
    // shadow.
    const double t = light[1] / (light[1] - 40.0);
    // The caster's four corners.
    for (double cx : {-15.0, -5.0})
        for (double cz : {-15.0, -5.0}) {
            double px, py;
            Project(light[0] + (cx - light[0]) * t, 0, light[2] + (cz - light[2]) * t, px, py);
            // Widened by 4 pixels each way for the filtering's reach.
            box.minX = std::min(box.minX, px - 4);
            box.maxX = std::max(box.maxX, px + 4);
            box.minY = std::min(box.minY, py - 4);
            box.maxY = std::max(box.maxY, py + 4);
        }
    return box;
}

} // namespace

TEST_F(ShadowMapPassTest, CasterDarkensTheGroundOnlyWhereItsShadowFalls)
{
    Scene scene;
    // With the light at (40, 150, 40) the shadow spans about -35 to -21.4 in x and z, clear of the
    // caster's -15 to -5.
    scene.light[0] = 40;
    scene.light[2] = 40;
    scene.casterCasts = false;
    // A frame with the caster not casting, so the difference isolates its shadow.
    const std::vector<GlWindow::Rgba> plain = Draw(scene);
    scene.casterCasts = true;
    const std::vector<GlWindow::Rgba> shadowed = Draw(scene);

    // The caster is 10 wide at height 40; its shadow is about 13.6 wide on
    // the ground, some 5 pixels a unit from the camera, and clear of the
    // caster itself: about 70 x 70 pixels.
    const Box box = ShadowBox(scene.light);
    const Darkened d = Compare(plain, shadowed);
    // Out of roughly 70 by 70, about 4900 pixels.
    EXPECT_GT(d.count, 3000);
    EXPECT_TRUE(box.Holds(d)) << "darkened " << d.minX << ".." << d.maxX << " x " << d.minY << ".." << d.maxY
                              << ", shadow " << box.minX << ".." << box.maxX << " x " << box.minY << ".."
                              << box.maxY;

    // In the middle of the shadow the light is gone but the ambient part stays.
    const size_t middle = static_cast<size_t>(static_cast<int>((box.minY + box.maxY) / 2) * SIZE
                                              + static_cast<int>((box.minX + box.maxX) / 2));
    // Still above zero from the ambient part, but well below the lit value.
    EXPECT_GT(Brightness(shadowed[middle]), 0);
    EXPECT_LT(Brightness(shadowed[middle]), Brightness(plain[middle]) * 3 / 4);

    // The yellow test sphere stands at (30, 25, 10) in the lit pass.
    double sx, sy;
    Project(30, 35.5, 10, sx, sy);
    const GlWindow::Rgba top = shadowed[static_cast<size_t>(static_cast<int>(sy) * SIZE + static_cast<int>(sx))];
    // Red and green high with blue low: the sphere's yellow.
    EXPECT_GT(top.r, 100) << sx << "," << sy << " " << int(top.g) << " " << int(top.b);
    EXPECT_GT(top.g, 100);
    EXPECT_LT(top.b, 30);
}

TEST_F(ShadowMapPassTest, ShadowFollowsTheLight)
{
    Scene scene;
    scene.light[0] = 40;
    scene.light[2] = 40;
    scene.casterCasts = false;
    const std::vector<GlWindow::Rgba> plain = Draw(scene);
    scene.casterCasts = true;
    const Darkened first = Compare(plain, Draw(scene));

    const float moved[3] = {-30, 150, 20};
    // Moves the existing light 1; Draw adds no second light, since the count is no longer 0.
    Managers::lightManager->GetLight(1)->SetPosition(moved[0], moved[1], moved[2], 1);
    scene.casterCasts = false;
    const std::vector<GlWindow::Rgba> plainMoved = Draw(scene);
    scene.casterCasts = true;
    const Darkened second = Compare(plainMoved, Draw(scene));

    ASSERT_GT(first.count, 1000);
    ASSERT_GT(second.count, 1000);
    EXPECT_TRUE(ShadowBox(moved).Holds(second));
    // The light went 70 units to -x: the shadow some 25 units to +x.
    EXPECT_GT(second.centreX - first.centreX, 80);
    // scene.light still holds the first position, whose box must not hold the new shadow.
    EXPECT_FALSE(ShadowBox(scene.light).Holds(second));
}

TEST_F(ShadowMapPassTest, TexturedGroundKeepsItsColours)
{
    Scene scene;
    scene.texturedGround = true;
    scene.casterCasts = false;
    const std::vector<GlWindow::Rgba> mapped = Draw(scene);

    // The same frame drawn without shadows, by the fixed-function pipeline.
    Managers::graphicsCore->SetShadowsEnabled(false);
    GameObject3DManager manager;
    manager.AddObject(Load(Square(0, 0, 0, 40, 0), GROUND_MATERIAL, 1));
    manager.AddObject(Load(Square(-10, 40, -10, 5, -1), "", 0));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    Managers::camera->Apply();
    manager.Render();
    glDisable(GL_TEXTURE_2D);
    const std::vector<GlWindow::Rgba> plain = GlWindow::ReadPixels(0, 0, SIZE, SIZE);

    // Outside the caster and its shadow, both frames show the colour map
    // under a grey light: the same hue pixel by pixel, and not all one colour.
    int compared = 0, distinct = 0;
    // Row 200, column 150: a reference sample for the check that the ground is not one flat
    // colour.
    const GlWindow::Rgba first = mapped[static_cast<size_t>(200 * SIZE + 150)];
    // A 24 by 24 grid of samples, every third pixel from 140 to 209.
    for (int y = 140; y < 210; y += 3)
        for (int x = 140; x < 210; x += 3) {
            const GlWindow::Rgba a = mapped[static_cast<size_t>(y * SIZE + x)];
            const GlWindow::Rgba b = plain[static_cast<size_t>(y * SIZE + x)];
            ASSERT_GT(Brightness(a), 30) << x << ", " << y;
            ASSERT_GT(Brightness(b), 30) << x << ", " << y;
            for (int c = 0; c < 3; ++c) {
                // Each channel's share of the brightness, so the two frames' hues compare even
                // where their lighting differs.
                const double ca = (&a.r)[c] / static_cast<double>(Brightness(a));
                const double cb = (&b.r)[c] / static_cast<double>(Brightness(b));
                EXPECT_NEAR(ca, cb, 0.04) << "channel " << c << " at " << x << ", " << y;
            }
            ++compared;
            distinct += std::abs(Brightness(a) - Brightness(first)) > 20;
        }
    // More than a tenth of the samples must differ from the reference by over 20, which a flat
    // colour would not.
    EXPECT_GT(distinct, compared / 10);
}

TEST_F(ShadowMapPassTest, WithoutLightOneTheFrameIsDrawnWithoutShadowsAndSaidOnce)
{
    Scene scene;
    std::string said;
    std::vector<GlWindow::Rgba> first, second;
    {
        // No light was added in this test, so shadow mapping has no light 1; stderr is captured to
        // check the message.
        CaptureOutput err(CaptureOutput::STDERR);
        GameObject3DManager manager;
        manager.AddObject(Load(Square(0, 0, 0, 40, -1), "", 0));
        Managers::graphicsCore->SetShadowsEnabled(true);
        Managers::graphicsCore->SetShadowMapping(1);
        glMatrixMode(GL_MODELVIEW);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        Managers::camera->Set(0, 130, 0, 0, 0, 0, 0, 0, -1);
        Managers::camera->Apply();
        manager.Render();
        first = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
        // A second frame, so the exact single line shows the message is printed only once.
        manager.Render();
        said = err.Finish();
    }
    EXPECT_EQ(said, "Shadow mapping needs light 1; drawing without shadows\n");
    int lit = 0;
    for (const GlWindow::Rgba& p : first)
        lit += Brightness(p) > 0;
    // More than a third of the window is lit.
    EXPECT_GT(lit, SIZE * SIZE / 3); // the ground is there
}

TEST_F(ShadowMapPassTest, BothShadowedPassesAnimateToTheTimeTheyAreGiven)
{
    Scene scene;
    // Drawn only to add light 1, which the shadow-mapped pass needs.
    Draw(scene); // light 1 for the shadow-mapped pass
    for (int mapping : {0, 1}) {
        SCOPED_TRACE(mapping ? "shadow mapping" : "stencil volumes");
        GameObject3DManager manager;
        auto* object = new GameObject3D();
        {
            CaptureOutput quiet;
            object->LoadMd2Object(MORVA_TEST_DATA "/md2/move.md2", nullptr);
        }
        manager.AddObject(object);
        Managers::graphicsCore->SetShadowsEnabled(true);
        Managers::graphicsCore->SetShadowMapping(mapping);
        // move.md2 goes to its second frame after 200 ms.
        manager.Render(150);
        EXPECT_EQ(object->GetMd2()->CurrentFrame(), 0);
        manager.Render(250);
        EXPECT_EQ(object->GetMd2()->CurrentFrame(), 1);
    }
}

TEST_F(ShadowMapPassTest, LeavesTheStateTheOverlayExpects)
{
    Scene scene;
    Draw(scene);
    GLint value = 0;
    // After a shadow-mapped frame: unit 0 active, identity texture matrices and no 2D texturing on
    // units 0 and 1, modelview mode, no program, full colour writes, no polygon offset, the whole
    // window as viewport and one projection matrix on the stack.
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &value);
    EXPECT_EQ(value, GL_TEXTURE0_ARB);
    for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        glActiveTextureARB(unit);
        GLfloat matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << "unit " << unit - GL_TEXTURE0_ARB << " [" << i << "]";
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit - GL_TEXTURE0_ARB;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (GLboolean m : mask)
        EXPECT_TRUE(m);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // SIZE is also the window size, so the viewport covers the whole window.
    EXPECT_EQ(viewport[2], SIZE);
    EXPECT_EQ(viewport[3], SIZE);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
    EXPECT_EQ(value, 1);
}
