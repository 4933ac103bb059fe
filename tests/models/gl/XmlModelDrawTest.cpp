// Engine XML models drawn through the 3D object manager and read back.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "core/Managers.h"
#include "models/XmlModelObject.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int SIZE = 256;

// A square of side 2 at z = 0 around (cx, cy), facing +z, in two faces that
// split it along its diagonal, or one quad; vertex colour (r, g, b).
std::string Square(float cx, float cy, bool quad, float r, float g, float b, int material)
{
    auto vertex = [&](float x, float y, float u, float v) {
        return "<vertex x='" + std::to_string(cx + x) + "' y='" + std::to_string(cy + y) + "' z='0' u0='"
               + std::to_string(u) + "' v0='" + std::to_string(v) + "' r='" + std::to_string(r) + "' g='"
               + std::to_string(g) + "' b='" + std::to_string(b) + "' a='1'/>";
    };
    std::string m = material < 0 ? "" : " materialindex='" + std::to_string(material) + "'";
    std::string faces = quad ? "<face a='0' b='1' c='2' d='3'" + m + "/>"
                             : "<face a='0' b='1' c='2'" + m + "/><face a='2' b='3' c='0'" + m + "/>";
    return "<object name='s' numvertices='4' numfaces='" + std::string(quad ? "1" : "2") + "'>"
           + vertex(-1, -1, 0.1f, 0.1f) + vertex(1, -1, 0.9f, 0.1f) + vertex(1, 1, 0.9f, 0.9f) + vertex(-1, 1, 0.1f, 0.9f)
           + faces + "</object>";
}

class XmlModelDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GlWindow::Open(SIZE, SIZE);
        Managers::utils = new Utils();
        Managers::camera = new Camera();
    }
    static void TearDownTestSuite()
    {
        delete Managers::camera;
        Managers::camera = nullptr;
        delete Managers::utils;
        Managers::utils = nullptr;
    }
    void SetUp() override
    {
        path = fs::temp_directory_path() / ("morva-draw-" + std::to_string(::getpid()) + ".xml");
        // Looking down -z from (0, 0, 10): the unit square at the origin is
        // about 62 pixels wide.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 1500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Managers::camera->Set(0, 0, 10, 0, 0, 0, 0, 1, 0);
        Managers::camera->Apply();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDepthFunc(GL_LEQUAL);
    }
    void TearDown() override { fs::remove(path); }

    GameObject3D* LoadObject(const std::string& objects, int count, const std::string& materials = "",
                             int materialCount = 0)
    {
        {
            std::ofstream out(path);
            out << "<MorvaModelFormat><model name='t' numsubobjects='" << count << "' nummaterials='"
                << materialCount << "'>" << materials << objects << "</model></MorvaModelFormat>";
        }
        CaptureOutput quiet;
        auto* object = new GameObject3D();
        object->LoadXmlModelObject(path.c_str());
        return object;
    }

    static int Count(bool (*test)(const GlWindow::Rgba&))
    {
        int count = 0;
        for (const GlWindow::Rgba& p : GlWindow::ReadPixels(0, 0, SIZE, SIZE))
            count += test(p);
        return count;
    }

    fs::path path;
};

bool Lit(const GlWindow::Rgba& p)
{
    return p.r > 0 || p.g > 0 || p.b > 0;
}

} // namespace

TEST_F(XmlModelDrawTest, QuadsAndTrianglePairsCoverTheSameSquare)
{
    for (bool quad : {false, true}) {
        SCOPED_TRACE(quad);
        std::unique_ptr<GameObject3D> object(LoadObject(Square(0, 0, quad, 1, 0, 0, -1), 1));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->Draw(true);
        int red = Count([](const GlWindow::Rgba& p) { return p.r > 200 && p.g == 0; });
        // 2 units at distance 10: 2 / (2 * tan(22.5°) * 10) * 256 pixels a side.
        EXPECT_NEAR(red, 61.8 * 61.8, 200);
        EXPECT_EQ(Count(Lit), red);
    }
}

TEST_F(XmlModelDrawTest, AMaterialWithoutColourMapDrawsWithTexturingOff)
{
    const std::string materials =
        "<material name='map' opacity='1'><ambient r='1' g='1' b='1' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
        "<specular r='1' g='1' b='1' a='1'/><texture colormap='Data/MModel/ground.png'/></material>"
        "<material name='plain' opacity='1'><ambient r='1' g='1' b='1' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
        "<specular r='1' g='1' b='1' a='1'/></material>";
    // Left square textured, right one plain, both white.
    std::unique_ptr<GameObject3D> object(LoadObject(Square(-1.5f, 0, true, 1, 1, 1, 0) + Square(1.5f, 0, true, 1, 1, 1, 1), 2,
                                                    materials, 2));
    XmlModelObject* model = object->GetXmlModel();
    ASSERT_EQ(model->materials.size(), 2u);
    EXPECT_NE(model->materials[0].texture, 0u);
    EXPECT_EQ(model->materials[1].texture, ModelMaterial::NO_TEXTURE);

    glEnable(GL_TEXTURE_2D);
    object->Draw(true);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "the last face drawn had no colour map";
    // The textured square shows the picture's greys, the plain one pure white.
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    const GlWindow::Rgba& left = pixels[128 * SIZE + 128 - 46];
    const GlWindow::Rgba& right = pixels[128 * SIZE + 128 + 46];
    EXPECT_EQ(right.r, 255);
    EXPECT_EQ(right.g, 255);
    EXPECT_LT(left.r, 230);
    EXPECT_GT(left.r, 20);

    // Without textures the same model is all vertex colour.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    object->Draw(false);
    EXPECT_EQ(GlWindow::ReadPixel(128 - 46, 128).r, 255);
}

TEST_F(XmlModelDrawTest, BadIndicesAreSkippedOrDrawnUntextured)
{
    std::string square = Square(0, 0, false, 0, 1, 0, 5); // material 5 does not exist
    square.replace(square.find("<face a='2' b='3' c='0'"), 23, "<face a='2' b='9' c='0'");
    std::unique_ptr<GameObject3D> object(LoadObject(square, 1));
    glEnable(GL_TEXTURE_2D);
    object->Draw(true);
    int green = Count([](const GlWindow::Rgba& p) { return p.g > 200; });
    EXPECT_NEAR(green, 61.8 * 61.8 / 2, 150) << "one triangle of the two";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(XmlModelDrawTest, ManagerCullsAgainstTheFrustum)
{
    GameObject3DManager manager;
    // At the origin; straddling the right edge of the view; wholly outside;
    // in view but invisible.
    GameObject3D* inside = LoadObject(Square(0, 0, true, 1, 0, 0, -1), 1);
    GameObject3D* edge = LoadObject(Square(0, 0, true, 0, 1, 0, -1), 1);
    edge->SetPosition(4.1f, 0, 0);
    GameObject3D* outside = LoadObject(Square(0, 0, true, 0, 0, 1, -1), 1);
    outside->SetPosition(30, 0, 0);
    GameObject3D* hidden = LoadObject(Square(0, 0, true, 1, 1, 1, -1), 1);
    hidden->SetPosition(0, 2.5f, 0);
    hidden->SetVisible(false);
    for (GameObject3D* object : {inside, edge, outside, hidden})
        manager.AddObject(object);
    manager.AddObject(inside); // owned once
    EXPECT_EQ(manager.GetObjectCount(), 4);
    EXPECT_EQ(manager.GetPolygonCount(), 0u) << "engine XML models count no polygons";

    manager.Render();
    EXPECT_TRUE(inside->IsInFrustum());
    EXPECT_TRUE(edge->IsInFrustum());
    EXPECT_FALSE(outside->IsInFrustum());
    EXPECT_FALSE(hidden->IsInFrustum()) << "never tested";
    glDisable(GL_LIGHTING);

    int green = Count([](const GlWindow::Rgba& p) { return p.g > 0 && p.r == 0 && p.b == 0; });
    EXPECT_GT(green, 100);
    EXPECT_LT(green, 61 * 62) << "cut by the edge of the window";
    EXPECT_EQ(Count([](const GlWindow::Rgba& p) { return p.b > 0 && p.r == 0 && p.g == 0; }), 0);
    EXPECT_EQ(Count([](const GlWindow::Rgba& p) { return p.r > 0 && p.g > 0 && p.b > 0; }), 0) << "invisible";
}
