// Stencil shadow volumes drawn by the 3D object manager and read back: an
// L-shaped caster over a plane, lit by light 1 from the side and above.
#include "CaptureOutput.h"
#include "FlatModel.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"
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

const int SIZE = 256;

using Pixels = std::vector<GlWindow::Rgba>;

class StencilShadowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GlWindow::Open(SIZE, SIZE);
        suiteManagers.emplace({MANAGER_UTILS, MANAGER_CAMERA, MANAGER_LIGHT_MANAGER});
        const float position[4] = {-30, 40, 0, 1}, white[4] = {1, 1, 1, 1}, grey[4] = {0.3f, 0.3f, 0.3f, 1},
                    none[4] = {0, 0, 0, 1};
        Managers::lightManager->AddLight(new Light(position, white, grey, none));
    }
    static void TearDownTestSuite() { suiteManagers.reset(); }
    void SetUp() override
    {
        testManagers.emplace({MANAGER_GAME_OBJECT_3D_MANAGER});
        manager = Managers::gameObject3DManager;
        Managers::lightManager->GetLight(1)->SetPosition(-30, 40, 0, 1);
        manager->AddObject(Load(FlatModel({{-20, -20}, {-20, 20}, {20, 20}, {20, -20}}, {{{0, 1, 2, 3}}})));
        caster = Load(FlatModel(L_CORNERS, L_QUADS));
        caster->SetPosition(-3, 3, -3);
        caster->SetCastsShadow(true);
        manager->AddObject(caster);
        Managers::graphicsCore->SetStencilTwoSide(true);
        Managers::graphicsCore->SetShadowMapping(0);
    }
    void TearDown() override
    {
        Managers::graphicsCore->SetShadowsEnabled(false);
        Managers::graphicsCore->SetStencilTwoSide(true);
        testManagers.reset();
        manager = nullptr;
    }

    GameObject3D* Load(const std::string& text)
    {
        const fs::path path = fs::temp_directory_path() / ("morva-shadow-" + std::to_string(::getpid()) + ".xml");
        std::ofstream(path) << text;
        CaptureOutput quiet;
        auto* object = new GameObject3D();
        object->LoadXmlModelObject(path.c_str());
        fs::remove(path);
        return object;
    }

    // One frame seen from straight above (or from `eye` towards `centre`,
    // +y up), the stencil cleared with colour and depth as frames start. The
    // near plane is 1 unit from the camera.
    Pixels Frame(bool shadows, const Vector3& eye = {0, 40, 0}, const Vector3& centre = {0, 0, 0})
    {
        glViewport(0, 0, SIZE, SIZE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 1500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const bool above = eye.x == 0 && eye.z == 0;
        Managers::camera->Set(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, above ? 0.0f : 1.0f,
                              above ? -1.0f : 0.0f);
        Managers::camera->Apply();
        Managers::lightManager->EnableLight(1);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        Managers::graphicsCore->SetShadowsEnabled(shadows);
        manager->Render();
        glFinish();
        return GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    }

    // Where the floor point (x, 0, z) (or (x, y, z)) shows, as an index into
    // the pixels.
    static size_t At(float x, float z, float y = 0)
    {
        GLdouble modelview[16], projection[16], wx, wy, wz;
        GLint viewport[4];
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0, 40, 0, 0, 0, 0, 0, 0, -1);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
        return static_cast<size_t>(SIZE - 1 - static_cast<int>(wy)) * SIZE + static_cast<size_t>(wx);
    }

    static bool Same(const GlWindow::Rgba& a, const GlWindow::Rgba& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
    static bool Halved(const GlWindow::Rgba& lit, const GlWindow::Rgba& dark)
    {
        return std::abs(lit.r / 2 - dark.r) <= 1 && std::abs(lit.g / 2 - dark.g) <= 1 && std::abs(lit.b / 2 - dark.b) <= 1
               && lit.r > 20;
    }

    // Every pixel is either as without shadows or at half of it; returns how
    // many are halved.
    static int CountHalved(const Pixels& plain, const Pixels& shadowed)
    {
        int halved = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (Same(plain[i], shadowed[i]))
                continue;
            EXPECT_TRUE(Halved(plain[i], shadowed[i])) << "pixel " << i % SIZE << ", " << i / SIZE;
            ++halved;
        }
        return halved;
    }

    inline static std::optional<TestManagers> suiteManagers;
    std::optional<TestManagers> testManagers;
    GameObject3DManager* manager = nullptr;
    GameObject3D* caster = nullptr;
};

} // namespace

TEST_F(StencilShadowTest, WindowHasAStencilBuffer)
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    EXPECT_GE(bits, 4);
}

// The light at (-30, 40, 0) throws the L about 2.2 units towards +x: the tip
// of its x arm falls beyond the caster, and the inside corner of the L stays
// lit.
TEST_F(StencilShadowTest, CasterDarkensItsShadowByHalfAndNothingElse)
{
    const Pixels plain = Frame(false);
    const Pixels shadowed = Frame(true);
    const int halved = CountHalved(plain, shadowed);
    EXPECT_GT(halved, 200);
    EXPECT_TRUE(Halved(plain[At(4.5f, -1.5f)], shadowed[At(4.5f, -1.5f)])) << "tip of the x arm";
    EXPECT_TRUE(Halved(plain[At(0.5f, 2.0f)], shadowed[At(0.5f, 2.0f)])) << "the z arm";
    for (auto lit : {std::pair<float, float>(4.0f, 1.5f), {-10, 10}, {10, -10}, {4.5f, -4.0f}})
        EXPECT_TRUE(Same(plain[At(lit.first, lit.second)], shadowed[At(lit.first, lit.second)]))
            << lit.first << ", " << lit.second;
    // The caster's own lit top, all over.
    int topDarkened = 0;
    for (float x = -2.9f; x < 2.95f; x += 0.1f)
        for (float z = -2.9f; z < -1.05f; z += 0.1f) {
            const size_t i = At(x, z, 3);
            topDarkened += !Same(plain[i], shadowed[i]);
        }
    EXPECT_EQ(topDarkened, 0);
}

// Particles are drawn after the scene, depth-tested against it: the
// darkening leaves the depth buffer as the scene left it.
TEST_F(StencilShadowTest, WhatIsDrawnAfterThePassShowsInTheShadow)
{
    const Pixels plain = Frame(false);
    Frame(true);
    glDisable(GL_LIGHTING);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    for (auto corner : {std::pair<float, float>(3.5f, -2.5f), {5.5f, -2.5f}, {5.5f, -0.5f}, {3.5f, -0.5f}})
        glVertex3f(corner.first, 0.5f, corner.second);
    glEnd();
    glEnable(GL_LIGHTING);
    const Pixels after = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    const GlWindow::Rgba inShadow = after[At(4.5f, -1.5f)];
    EXPECT_EQ(inShadow.r, 255);
    EXPECT_EQ(inShadow.g, 0);
    EXPECT_FALSE(Same(plain[At(4.5f, -1.5f)], inShadow));
}

// The tip of the x arm's shadow seen from about 1.3 units away, from outside
// the volume: the darkening reaches surfaces right behind the near plane.
TEST_F(StencilShadowTest, ShadowedSurfaceCloseToTheCameraIsDarkened)
{
    for (bool twoSided : {true, false}) {
        SCOPED_TRACE(twoSided ? "two-sided" : "two passes");
        Managers::graphicsCore->SetStencilTwoSide(twoSided);
        const Vector3 eye(4.5f, 1.0f, -0.7f), centre(4.5f, 0.0f, -1.5f);
        const Pixels plain = Frame(false, eye, centre);
        const Pixels shadowed = Frame(true, eye, centre);
        EXPECT_TRUE(Halved(plain[(SIZE / 2) * SIZE + SIZE / 2], shadowed[(SIZE / 2) * SIZE + SIZE / 2]));
        EXPECT_GT(CountHalved(plain, shadowed), SIZE * SIZE / 4);
    }
}

TEST_F(StencilShadowTest, TwoSidedAndTwoPassCountingGiveTheSamePicture)
{
    ASSERT_TRUE(Managers::graphicsCore->HasStencilTwoSide()) << "the driver lacks GL_EXT_stencil_two_side";
    const Pixels twoSided = Frame(true);
    Managers::graphicsCore->SetStencilTwoSide(false);
    EXPECT_FALSE(Managers::graphicsCore->HasStencilTwoSide());
    const Pixels twoPass = Frame(true);
    const Pixels plain = Frame(false);
    EXPECT_GT(CountHalved(plain, twoPass), 200);
    int differ = 0;
    for (size_t i = 0; i < twoSided.size(); ++i)
        if (!Same(twoSided[i], twoPass[i]) && ++differ < 20)
            ADD_FAILURE() << i % SIZE << "," << i / SIZE << " plain " << int(plain[i].r) << " two-sided " << int(twoSided[i].r) << " two-pass " << int(twoPass[i].r);
    EXPECT_EQ(differ, 0);
}

TEST_F(StencilShadowTest, MovingTheLightMovesTheShadow)
{
    Frame(true);
    const std::vector<Vector3> before = caster->ShadowVolumes().at(0).Triangles();
    // A clean caster keeps its volume while no light is said to have moved.
    Managers::lightManager->GetLight(1)->SetPosition(30, 40, 0, 1);
    manager->SetLightsChanged(false);
    Frame(true);
    EXPECT_EQ(caster->ShadowVolumes().at(0).Triangles(), before);
    Managers::lightManager->GetLight(1)->SetPosition(30, 40, 0, 1);
    EXPECT_TRUE(manager->GetLightsChanged());
    const Pixels moved = Frame(true);
    EXPECT_FALSE(manager->GetLightsChanged());
    const Pixels plainMoved = Frame(false);
    CountHalved(plainMoved, moved);
    // Now thrown towards -x: the z arm's shadow shows left of the caster.
    EXPECT_TRUE(Halved(plainMoved[At(-4.5f, 1.0f)], moved[At(-4.5f, 1.0f)]));
    EXPECT_TRUE(Same(plainMoved[At(4.5f, -1.5f)], moved[At(4.5f, -1.5f)]));
}

TEST_F(StencilShadowTest, TurnedCasterThrowsItsTurnedShape)
{
    caster->SetRotationAngle(90);
    const Pixels plain = Frame(false);
    const Pixels shadowed = Frame(true);
    CountHalved(plain, shadowed);
    // The x arm now points along -z.
    EXPECT_TRUE(Halved(plain[At(0.5f, -7.0f)], shadowed[At(0.5f, -7.0f)]));
    EXPECT_TRUE(Same(plain[At(4.5f, -1.5f)], shadowed[At(4.5f, -1.5f)]));
}

TEST_F(StencilShadowTest, CasterWithNoLitFaceThrowsNoShadow)
{
    Managers::lightManager->GetLight(1)->SetPosition(-30, -40, 0, 1);
    const Pixels plain = Frame(false);
    const Pixels shadowed = Frame(true);
    EXPECT_EQ(CountHalved(plain, shadowed), 0);
    EXPECT_EQ(caster->ShadowVolumes().at(0).VertexCount(), 0u);
}

TEST_F(StencilShadowTest, PassLeavesTheStateTheNextPassExpects)
{
    for (bool twoSided : {true, false}) {
        SCOPED_TRACE(twoSided ? "two-sided" : "two passes");
        Managers::graphicsCore->SetStencilTwoSide(twoSided);
        glMatrixMode(GL_MODELVIEW);
        GLint depthBefore = 0;
        Frame(true);
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        // Apply leaves the camera's view: the pass must hand it back as it was.
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0, 40, 0, 0, 0, 0, 0, 0, -1);
        GLfloat expected[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, expected);
        glPopMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(modelview[i], expected[i], 1e-4f) << i;
        EXPECT_EQ(depthBefore, 1);
        GLint projectionDepth = 0, mode = 0, activeTexture = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        EXPECT_EQ(projectionDepth, 1);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(activeTexture, GL_TEXTURE0);
        GLboolean depthMask = GL_FALSE, colorMask[4] = {0, 0, 0, 0};
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        EXPECT_TRUE(depthMask);
        for (GLboolean channel : colorMask)
            EXPECT_TRUE(channel);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_CLAMP));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLint cull = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        EXPECT_EQ(cull, GL_BACK);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(StencilShadowTest, ShownVolumesAreDrawnUntexturedOverTheDarkenedScene)
{
    const Pixels plain = Frame(false);
    const Pixels shadowed = Frame(true);
    glEnable(GL_TEXTURE_2D);
    manager->SetShowShadowVolumes(true);
    const Pixels shown = Frame(true);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glEnable(GL_TEXTURE_2D);
    caster->DrawShadowVolume();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The walls and caps cover pixels outside the caster, down to the plane;
    // whatever they cover is no longer the halved or the plain colour.
    int covered = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        covered += !Same(shown[i], shadowed[i]);
    EXPECT_GT(covered, 50);
    // Without shadows the switch changes nothing.
    const Pixels plainShown = Frame(false);
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_TRUE(Same(plain[i], plainShown[i])) << i;
}

// A 3DS caster keeps one volume per mesh: a cube of side 2 and, 3 units along
// x from it, one of side 1, both thrown towards +x.
TEST_F(StencilShadowTest, EachMeshOfA3dsCasterThrowsItsShadow)
{
    caster->SetCastsShadow(false);
    auto* boxes = new GameObject3D();
    {
        CaptureOutput quiet;
        CaptureOutput quietErrors(CaptureOutput::STDERR);
        boxes->Load3dsObject(MORVA_TEST_DATA "/3ds/", MORVA_TEST_DATA "/3ds/two_boxes.3ds", false);
    }
    boxes->SetPosition(-3, 4, -3);
    boxes->SetCastsShadow(true);
    manager->AddObject(boxes);
    const Pixels plain = Frame(false);
    const Pixels shadowed = Frame(true);
    // The closed boxes also shade their own sides turned from the light, so
    // only the floor is compared.
    EXPECT_EQ(boxes->ShadowVolumes().size(), 2u);
    EXPECT_TRUE(Halved(plain[At(1.5f, -3.0f)], shadowed[At(1.5f, -3.0f)])) << "the large cube";
    EXPECT_TRUE(Halved(plain[At(3.3f, -3.0f)], shadowed[At(3.3f, -3.0f)])) << "the small cube";
    EXPECT_TRUE(Same(plain[At(1.5f, 3.0f)], shadowed[At(1.5f, 3.0f)]));
    // The lit tops of the cubes keep their colour.
    for (auto top : {std::pair<float, float>(-3.0f, -3.0f), {-3.5f, -3.5f}, {-2.5f, -2.5f}, {0.0f, -3.0f}}) {
        const size_t i = At(top.first, top.second, top.first == 0 ? 4.5f : 5);
        EXPECT_TRUE(Same(plain[i], shadowed[i])) << top.first << ", " << top.second;
    }
}
