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
#include <algorithm>
#include <cstdlib>
#include <iterator>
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

    static std::string ReadFixture(const char* file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

// How many pixels of the 31 x 31 block around (x, y) are within 3 of the
// colour in every channel.
int CountColour(int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    int count = 0;
    for (const GlWindow::Rgba& p : GlWindow::ReadPixels(x - 15, y - 15, 31, 31))
        count += std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
    return count;
}

const int BLOCK = 31 * 31;

// Pixel column of x = `units` on the plane z = 0 seen from (0, 0, 10).
int Column(float units)
{
    return static_cast<int>(128 + units * 30.9f);
}

// A square of side 1.6 at z = 0 around (cx, 0), two faces, anticlockwise seen
// from +z: the vertices of square i are 4i to 4i + 3.
void AddSquare(float cx, std::vector<float>& vertices, std::vector<uint16_t>& corners, std::vector<float>& texCoords)
{
    const uint16_t b = static_cast<uint16_t>(vertices.size() / 3);
    const std::vector<float> v = {cx - 0.8f, -0.8f, 0, cx + 0.8f, -0.8f, 0, cx + 0.8f, 0.8f, 0, cx - 0.8f, 0.8f, 0};
    vertices.insert(vertices.end(), v.begin(), v.end());
    const std::vector<uint16_t> c = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
    corners.insert(corners.end(), c.begin(), c.end());
    const std::vector<float> t = {0, 0, 1, 0, 1, 1, 0, 1};
    texCoords.insert(texCoords.end(), t.begin(), t.end());
}

bool Red(const GlWindow::Rgba& p)
{
    return p.r > 200 && p.g < 40 && p.b < 40;
}

bool Blue(const GlWindow::Rgba& p)
{
    return p.b > 200 && p.r < 40 && p.g < 40;
}

} // namespace

TEST_F(Object3dsDrawTest, EachVisibleMeshIsOneDrawCulledByItsOwnPlacedBox)
{
    // At the origin, across the right edge of the view, wholly outside it.
    std::unique_ptr<GameObject3D> object(
        LoadObject(File({"", Square("in", 0, 0, {}) + Square("edge", 4.1f, 0, {}) + Square("out", 30, 0, {})})));
    const Frustum* view = &Managers::camera->GetFrustum();
    object->Draw(true, 0.0f, view);
    EXPECT_EQ(drawCalls, 2);
    EXPECT_EQ(drawnCorners, 12);
    const int inView = Count(White);
    EXPECT_GT(inView, 61 * 61 + 100) << "the square and part of the one at the edge";

    // The frustum stays the camera's; the picture is taken from further back
    // so that all three squares would show.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(15, 0, 40, 15, 0, 0, 0, 1, 0);
    object->Draw(false, 0.0f, view);
    // 7.7 pixels a unit from 40 away: the square at the origin covers
    // columns 4 to 20, the culled one would cover 236 to 252.
    EXPECT_GT(Count(Lit, 0, 100, 30, 56), 150);
    EXPECT_EQ(Count(Lit, 226, 100, 30, 56), 0);

    // Moved 30 units left, only the third square is in view.
    drawCalls = drawnCorners = 0;
    object->SetPosition(-30, 0, 0);
    object->Draw(false, 0.0f, view);
    EXPECT_EQ(drawCalls, 1);
    EXPECT_EQ(drawnCorners, 6);

    // Without a frustum nothing is culled.
    drawCalls = drawnCorners = 0;
    object->Draw(false, 0.0f, nullptr);
    EXPECT_EQ(drawCalls, 3);
}

TEST_F(Object3dsDrawTest, TexturesShowWhereTheMaterialHasOne)
{
    // Left textured; right of a material without a texture file, though it
    // has texture coordinates.
    std::unique_ptr<GameObject3D> object(
        LoadObject(File({Material("map", 255, 255, 255, "checker.bmp") + Material("plain", 255, 255, 255, ""),
                         Square("left", -1.5f, 0, {"map"}) + Square("right", 1.5f, 0, {"plain"})})));
    ASSERT_NE(object->Get3dsModel()->Textures()[0], 0u);
    object->Draw(true);
    // The left square holds both colours of the checker; the right one is
    // drawn untextured, in its material's white, though the checker is still
    // bound when it comes.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "switched off by the untextured mesh";
    const int left = 128 - 46 - 25, right = 128 + 46 - 25;
    EXPECT_GT(Count(CheckerRed, left, 103, 50, 50), 500);
    EXPECT_GT(Count(White, left, 103, 50, 50), 500);
    EXPECT_EQ(Count(White, right, 103, 50, 50), 2500);

    // Untextured drawing leaves the texture state alone: the left square in
    // its material's white.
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

// halves_square.3ds (written by assimp) maps its square's top edge to the
// picture's top row: red above and blue below, whatever the picture's format
// (the file's texture name is switched from halves.png to each).
TEST_F(Object3dsDrawTest, TexturesAreDrawnTheRightWayUpInEveryFormat)
{
    std::ifstream in(MORVA_TEST_DATA "/3ds/halves_square.3ds", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = original.find("halves.png");
    ASSERT_NE(name, std::string::npos);
    for (const char* format : {"png", "tga", "gif", "jpg", "bmp", "pcx", "dds"}) {
        SCOPED_TRACE(format);
        std::string bytes = original;
        bytes.replace(name + 7, 3, format);
        std::unique_ptr<GameObject3D> object(LoadObject(bytes, MORVA_TEST_DATA "/textures/"));
        const std::vector<GLuint>& textures = object->Get3dsModel()->Textures();
        ASSERT_EQ(std::count(textures.begin(), textures.end(), 0u), static_cast<long>(textures.size()) - 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->Draw(true);
        glDisable(GL_TEXTURE_2D);
        // The square spans about 31 pixels each way from the middle.
        EXPECT_GT(Count(Red, 100, 100, 56, 20), 56 * 20 * 9 / 10);
        EXPECT_EQ(Count(Red, 100, 136, 56, 20), 0);
        EXPECT_GT(Count(Blue, 100, 136, 56, 20), 56 * 20 * 9 / 10);
    }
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

TEST_F(Object3dsDrawTest, EachFaceMaterialGroupOfAMeshDrawsInItsOwnMaterial)
{
    // One mesh of four squares at x = -3, -1, 1, 3: the first textured, the
    // second red, the third of a material without a colour, the fourth in no
    // group. The textured material's own colour is green.
    std::vector<float> vertices, texCoords;
    std::vector<uint16_t> corners;
    for (float cx : {-3.0f, -1.0f, 1.0f, 3.0f})
        AddSquare(cx, vertices, corners, texCoords);
    const std::string materials = Material("map", 0, 200, 0, "checker.bmp") + Material("red", 200, 0, 0, "")
                                  + MaterialWith("plain", "", "");
    std::unique_ptr<GameObject3D> object(LoadObject(File(
        {materials, ObjectWith("panel", vertices, corners, Group("map", {0, 1}) + Group("red", {2, 3}) + Group("plain", {4, 5}),
                               texCoords)})));

    object->Draw(true);
    EXPECT_EQ(drawCalls, 4) << "one draw per material, and one for the faces without";
    // The picture under white, whatever the material's colour.
    EXPECT_GT(Count(CheckerRed, Column(-3) - 15, 113, 31, 31), 200);
    EXPECT_GT(Count(White, Column(-3) - 15, 113, 31, 31), 200);
    // Red drawn after the picture was bound: no picture on it.
    EXPECT_EQ(CountColour(Column(-1), 128, 200, 0, 0), BLOCK);
    EXPECT_EQ(CountColour(Column(1), 128, 255, 255, 255), BLOCK);
    EXPECT_EQ(CountColour(Column(3), 128, 255, 255, 255), BLOCK);
    glDisable(GL_TEXTURE_2D);

    // Untextured, the textured material shows its colour.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    object->Draw(false);
    EXPECT_EQ(CountColour(Column(-3), 128, 0, 200, 0), BLOCK);
    EXPECT_EQ(CountColour(Column(-1), 128, 200, 0, 0), BLOCK);
    EXPECT_EQ(CountColour(Column(3), 128, 255, 255, 255), BLOCK);
}

TEST_F(Object3dsDrawTest, AnObjectFirstInTheEditorChunkIsDrawn)
{
    std::unique_ptr<GameObject3D> object(LoadObject(File({"", Square("s", 0, 0, {})}, 3, false)));
    object->Draw(false);
    EXPECT_GT(Count(White), 61 * 61);
}

TEST_F(Object3dsDrawTest, ACubeWithASmoothingGroupPerSideShowsFlatSides)
{
    // A cube of side 2, its sides anticlockwise seen from outside, turned 30
    // degrees about y so the front and the left side show, under a light
    // from the direction (-1, 1, 2) (at infinity: a flat side is lit evenly).
    std::vector<float> vertices;
    for (int k = 0; k < 8; ++k) {
        const float v[3] = {k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f};
        vertices.insert(vertices.end(), v, v + 3);
    }
    const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<uint16_t> corners;
    std::vector<uint32_t> perSide;
    for (int q = 0; q < 6; ++q) {
        const uint16_t* c = quads[q];
        corners.insert(corners.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
        perSide.insert(perSide.end(), 2, 1u << q);
    }
    const std::vector<uint32_t> allOne(12, 1);

    struct Case {
        const char* name;
        std::string smoothing;
        bool flat;
    };
    const Case cases[] = {
        {"a group per side", Smoothing(perSide), true},
        {"one group for all", Smoothing(allOne), false},
        {"no smoothing groups", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GameObject3D> object(LoadObject(File({"", ObjectWith("cube", vertices, corners, c.smoothing)})));
        object->SetRotationAngle(30);
        const float direction[4] = {-1, 1, 2, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
        // The light set up here is not left to the tests that follow.
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->Draw(false);
        glPopAttrib();
        // The front side spans columns 116 to 172 and the left one 88 to 115
        // (rows 93 to 163); measure inside each.
        int spread[2];
        const int columns[2][2] = {{120, 165}, {92, 112}};
        for (int side = 0; side < 2; ++side) {
            int low = 255, high = 0;
            for (const GlWindow::Rgba& p : GlWindow::ReadPixels(columns[side][0], 105, columns[side][1] - columns[side][0], 45)) {
                low = std::min<int>(low, p.r);
                high = std::max<int>(high, p.r);
            }
            ASSERT_GT(high, 30) << "lit";
            spread[side] = high - low;
        }
        if (c.flat) {
            EXPECT_LE(spread[0], 2);
            EXPECT_LE(spread[1], 2);
        } else {
            EXPECT_GT(spread[0] + spread[1], 20);
        }
    }
}

TEST_F(Object3dsDrawTest, AnExportedFileDrawsItsColourAndTexturedMaterials)
{
    // Red, textured (the checker) and blue (0.1, 0.2, 0.9) squares of side 2
    // at x = -2.5, 0 and 2.5, written by a third-party exporter.
    std::unique_ptr<GameObject3D> object(LoadObject(ReadFixture(MORVA_TEST_DATA "/3ds/materials.3ds")));
    ASSERT_EQ(object->Get3dsModel()->Model().objectCount, 3);
    object->Draw(true);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(CountColour(Column(-2.5f), 128, 255, 0, 0), BLOCK);
    EXPECT_GT(Count(CheckerRed, Column(0) - 15, 113, 31, 31), 200);
    EXPECT_GT(Count(White, Column(0) - 15, 113, 31, 31), 200);
    EXPECT_EQ(CountColour(Column(2.5f), 128, 26, 51, 230), BLOCK);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2], 3.0f) << "the last mesh's blue is not left behind";
}
