// 3DS objects drawn from their vertex buffers and read back.
#include "CaptureOutput.h"
#include "Chunks3ds.h"
#include "GlWindow.h"
#include "ModelDrawFixture.h"
#include "core/Managers.h"
#include "models/Object3ds.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace chunks3ds;
namespace fs = std::filesystem;

namespace {

// Every glDrawArrays call of this program is counted, with the corners it
// sends, and passed on to the GL library.
int drawCalls = 0;
int drawnCorners = 0;

} // namespace

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    using DrawArrays = void (*)(GLenum, GLint, GLsizei);
    static DrawArrays next = reinterpret_cast<DrawArrays>(dlsym(RTLD_NEXT, "glDrawArrays"));
    ++drawCalls;
    drawnCorners += count;
    next(mode, first, count);
}

namespace {

const int SIZE = 256;

// A square of side 2 at z = 0 around (cx, cy), anticlockwise seen from +z,
// with texture coordinates over the whole picture.
std::string Square(const std::string& name, float cx, float cy, const std::vector<std::string>& groups)
{
    return Object(name, {cx - 1, cy - 1, 0, cx + 1, cy - 1, 0, cx + 1, cy + 1, 0, cx - 1, cy + 1, 0}, {0, 1, 2, 2, 3, 0},
                  groups, {0, 0, 1, 0, 1, 1, 0, 1});
}

class Object3dsDrawTest : public ModelDrawFixture<SIZE> {
protected:
    void SetUp() override
    {
        path = fs::temp_directory_path() / ("morva-draw3ds-" + std::to_string(::getpid()) + ".3ds");
        // Looking down -z from (0, 0, 10): a 2 x 2 square at the origin is
        // about 62 pixels wide.
        LookDownZ();
        glDisable(GL_TEXTURE_2D);
        drawCalls = drawnCorners = 0;
    }
    void TearDown() override { fs::remove(path); }

    GameObject3D* LoadObject(const std::string& bytes, const char* textureDirectory = MORVA_SOURCE_DIR "/Data/3ds/")
    {
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        CaptureOutput quiet;
        auto* object = new GameObject3D();
        object->Load3dsObject(textureDirectory, path.c_str(), false);
        return object;
    }

    fs::path path;
};

bool White(const GlWindow::Rgba& p)
{
    return p.r > 250 && p.g > 250 && p.b > 250;
}

// The checker picture's dark squares (0xC03020).
bool CheckerRed(const GlWindow::Rgba& p)
{
    return p.r > 150 && p.g < 90 && p.b < 60;
}

} // namespace

TEST_F(Object3dsDrawTest, EachVisibleMeshIsOneDrawCulledByItsOwnPlacedBox)
{
    // At the origin, across the right edge of the view, wholly outside it.
    std::unique_ptr<GameObject3D> object(
        LoadObject(File({"", Square("in", 0, 0, {}) + Square("edge", 4.1f, 0, {}) + Square("out", 30, 0, {})})));
    object->Draw(true);
    EXPECT_EQ(drawCalls, 2);
    EXPECT_EQ(drawnCorners, 12);
    const int inView = Count(White);
    EXPECT_GT(inView, 61 * 61 + 100) << "the square and part of the one at the edge";

    // The frustum stays the camera's; the picture is taken from further back
    // so that all three squares would show.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(15, 0, 40, 15, 0, 0, 0, 1, 0);
    object->Draw(false);
    // 7.7 pixels a unit from 40 away: the square at the origin covers
    // columns 4 to 20, the culled one would cover 236 to 252.
    EXPECT_GT(Count(Lit, 0, 100, 30, 56), 150);
    EXPECT_EQ(Count(Lit, 226, 100, 30, 56), 0);

    // Moved 30 units left, only the third square is in view.
    drawCalls = drawnCorners = 0;
    object->SetPosition(-30, 0, 0);
    object->Draw(false);
    EXPECT_EQ(drawCalls, 1);
    EXPECT_EQ(drawnCorners, 6);
}

TEST_F(Object3dsDrawTest, TexturesShowWhereTheMaterialHasOne)
{
    // Left textured; right of a material without a texture file, though it
    // has texture coordinates.
    std::unique_ptr<GameObject3D> object(
        LoadObject(File({Material("map", 0, 0, 0, "checker.bmp") + Material("plain", 0, 0, 0, ""),
                         Square("left", -1.5f, 0, {"map"}) + Square("right", 1.5f, 0, {"plain"})})));
    ASSERT_NE(object->Get3dsModel()->Textures()[0], 0u);
    object->Draw(true);
    // The left square holds both colours of the checker; the right one is
    // drawn untextured, in the white of its vertices, though the checker is
    // still bound when it comes.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "switched off by the untextured mesh";
    const int left = 128 - 46 - 25, right = 128 + 46 - 25;
    EXPECT_GT(Count(CheckerRed, left, 103, 50, 50), 500);
    EXPECT_GT(Count(White, left, 103, 50, 50), 500);
    EXPECT_EQ(Count(White, right, 103, 50, 50), 2500);

    // Untextured drawing leaves the texture state alone: all white.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    object->Draw(false);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(Count(White, left, 103, 50, 50), 2500);

    // A texture directory without a slash runs into the file name: no picture.
    std::unique_ptr<GameObject3D> unslashed(
        LoadObject(File({Material("map", 0, 0, 0, "checker.bmp"), Square("left", 0, 0, {"map"})}),
                   MORVA_SOURCE_DIR "/Data/3ds"));
    EXPECT_EQ(unslashed->Get3dsModel()->Textures()[0], 0u);
}

TEST_F(Object3dsDrawTest, LightFallsOnTheSideTheNormalsPointTo)
{
    std::unique_ptr<GameObject3D> object(LoadObject(File({"", Square("s", 0, 0, {})})));
    int brightness[2];
    for (int side = 0; side < 2; ++side) {
        PutLight(0, 0, side == 0 ? 10.0f : -10.0f);
        glEnable(GL_LIGHTING);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->Draw(false);
        glDisable(GL_LIGHTING);
        brightness[side] = GlWindow::ReadPixel(128, 128).r;
    }
    // The square winds anticlockwise seen from the camera, so its normals
    // point at the camera (against Cross(A - C, C - B)).
    EXPECT_GT(brightness[0], 150);
    EXPECT_LT(brightness[1], 60);
}

TEST_F(Object3dsDrawTest, ManagerDrawsTheSceneWithItsBoxes)
{
    GameObject3DManager manager;
    GameObject3D* object = LoadObject(File({"", Square("s", 0, 0, {}) + Square("t", 3, 0, {})}));
    manager.AddObject(object);
    EXPECT_EQ(manager.GetPolygonCount(), 4u);
    PutLight(0, 0, 10);
    manager.SetShowBoundingBoxes(true);
    manager.Render();
    glDisable(GL_LIGHTING);
    EXPECT_TRUE(object->IsInFrustum());
    EXPECT_EQ(drawCalls, 2);
    // The box lines in (0.9, 0.2, 0.1) along the square's top edge.
    const GlWindow::Rgba edge = GlWindow::ReadPixel(128, 128 - 31);
    const GlWindow::Rgba below = GlWindow::ReadPixel(128, 128 - 36);
    // Lit like the scene, so only the proportions of the colour are fixed.
    EXPECT_GT(edge.r, 200);
    EXPECT_NEAR(edge.g / static_cast<double>(edge.r), 0.2 / 0.9, 0.04);
    EXPECT_NEAR(edge.b / static_cast<double>(edge.r), 0.1 / 0.9, 0.04);
    EXPECT_EQ(below.r, 0) << "outside the square, no line";
}

TEST_F(Object3dsDrawTest, TheExampleSceneLoadsWithItsPictures)
{
    auto* object = new GameObject3D();
    CaptureOutput out;
    object->Load3dsObject(MORVA_SOURCE_DIR "/Data/3ds/", MORVA_SOURCE_DIR "/Data/3ds/boxes.3ds", false);
    const std::string printed = out.Finish();
    std::unique_ptr<GameObject3D> owner(object);
    EXPECT_NE(printed.find("/Data/3ds/checker.bmp\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("/Data/3ds/stripes.bmp\n"), std::string::npos) << printed;
    const Object3ds& model = *object->Get3dsModel();
    ASSERT_EQ(model.Textures().size(), model.Model().materials.size());
    for (size_t i = 0; i < model.Textures().size(); ++i)
        EXPECT_EQ(model.Textures()[i] != 0, !model.Model().materials[i].textureFile.empty()) << i;
    EXPECT_EQ(object->GetPolygonCount(), 48u);
    glLoadIdentity();
    Managers::camera->Set(0, 4, 12, 0, 0, 0, 0, 1, 0);
    Managers::camera->Apply();
    object->Draw(true);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(drawCalls, 4);
    EXPECT_GT(Count(CheckerRed), 300);
}
