// Engine XML models drawn through the 3D object manager and read back.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "ModelDrawFixture.h"
#include "core/Managers.h"
#include "models/XmlModelObject.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <array>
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

class XmlModelDrawTest : public ModelDrawFixture<SIZE> {
protected:
    void SetUp() override
    {
        path = fs::temp_directory_path() / ("morva-draw-" + std::to_string(::getpid()) + ".xml");
        // Looking down -z from (0, 0, 10): the unit square at the origin is
        // about 62 pixels wide.
        LookDownZ();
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

    fs::path path;
};

bool White(const GlWindow::Rgba& p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

// Whether a white pixel lies within 3 pixels of where the world point shows.
bool WhiteNear(double x, double y, double z)
{
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    int column = static_cast<int>(wx), row = SIZE - 1 - static_cast<int>(wy);
    for (const GlWindow::Rgba& p : GlWindow::ReadPixels(column - 3, row - 3, 7, 7))
        if (White(p))
            return true;
    return false;
}

// One sub-object of the given vertices (x, y, z each) and faces, vertex colour
// (r, g, b), no texture coordinates.
std::string Object(const std::vector<std::array<float, 3>>& corners, const std::string& faces, int faceCount,
                   float r, float g, float b)
{
    std::string vertices;
    for (const auto& c : corners)
        vertices += "<vertex x='" + std::to_string(c[0]) + "' y='" + std::to_string(c[1]) + "' z='"
                    + std::to_string(c[2]) + "' r='" + std::to_string(r) + "' g='" + std::to_string(g) + "' b='"
                    + std::to_string(b) + "' a='1'/>";
    return "<object name='o' numvertices='" + std::to_string(corners.size()) + "' numfaces='"
           + std::to_string(faceCount) + "'>" + vertices + faces + "</object>";
}

const char* const TEXTURED_AND_PLAIN_MATERIALS =
    "<material name='map' opacity='1'><ambient r='1' g='1' b='1' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
    "<specular r='1' g='1' b='1' a='1'/><texture colormap='Data/MModel/ground.png'/></material>"
    "<material name='plain' opacity='1'><ambient r='1' g='1' b='1' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
    "<specular r='1' g='1' b='1' a='1'/></material>";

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
    const std::string materials = TEXTURED_AND_PLAIN_MATERIALS;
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

    // A quadrilateral whose fourth corner is missing is skipped whole.
    std::string quad = Square(0, 0, true, 0, 1, 0, -1);
    quad.replace(quad.find("d='3'"), 5, "d='9'");
    std::unique_ptr<GameObject3D> broken(LoadObject(quad, 1));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    broken->Draw(false);
    EXPECT_EQ(Count([](const GlWindow::Rgba& p) { return p.g > 200; }), 0);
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

TEST_F(XmlModelDrawTest, FacesAreLitOnTheSideTheirNormalsPointTo)
{
    // The square's faces wind anticlockwise seen from the camera: normals +z.
    struct Case {
        const char* name;
        float lightZ;
        bool quad;
        int brightness;
    };
    // Global ambient 0.2 alone, or with the full diffuse light (n·L about 1).
    const Case cases[] = {{"light in front", 10, false, 255}, {"light behind", -10, false, 51},
                          {"quad, light in front", 10, true, 255}, {"quad, light behind", -10, true, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GameObject3D> object(LoadObject(Square(0, 0, c.quad, 1, 1, 1, -1), 1));
        PutLight(0, 0, c.lightZ);
        glEnable(GL_LIGHTING);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->Draw(false);
        glDisable(GL_LIGHTING);
        // One pixel in each of the two triangles, either side of the diagonal.
        for (int x : {118, 138}) {
            GlWindow::Rgba p = GlWindow::ReadPixel(x, x);
            EXPECT_NEAR(p.r, c.brightness, 3) << x;
            EXPECT_EQ(p.r, p.b) << x;
        }
    }
}

TEST_F(XmlModelDrawTest, ATexturedFaceAfterAPlainOneIsTexturedAgain)
{
    // Textured, plain, textured with the same colour map, all white.
    std::unique_ptr<GameObject3D> object(LoadObject(Square(-2.2f, 0, false, 1, 1, 1, 0) + Square(0, 0, false, 1, 1, 1, 1)
                                                        + Square(2.2f, 0, false, 1, 1, 1, 0),
                                                    3, TEXTURED_AND_PLAIN_MATERIALS, 2));
    ASSERT_NE(object->GetXmlModel()->materials[0].texture, 0u);
    object->Draw(true);
    // 2.2 units are 68 pixels: the same place in the left and right squares.
    for (int dx : {-20, -5, 0, 12}) {
        for (int dy : {-20, 0, 15}) {
            GlWindow::Rgba left = GlWindow::ReadPixel(128 - 68 + dx, 128 + dy);
            GlWindow::Rgba middle = GlWindow::ReadPixel(128 + dx, 128 + dy);
            GlWindow::Rgba right = GlWindow::ReadPixel(128 + 68 + dx, 128 + dy);
            EXPECT_EQ(middle.r, 255);
            EXPECT_LT(left.r, 240);
            EXPECT_NEAR(right.r, left.r, 2) << dx << "," << dy;
            EXPECT_NEAR(right.g, left.g, 2) << dx << "," << dy;
        }
    }
}

TEST_F(XmlModelDrawTest, AVertexWithoutU0SendsNoTextureCoordinate)
{
    // Sent in the order a, b, c: with u0, without u0, with u0 = -1.
    const std::string object = "<object name='o' numvertices='3' numfaces='1'>"
                               "<vertex x='0' y='0' z='0' u0='0.25' v0='0.5' r='1' g='1' b='1' a='1'/>"
                               "<vertex x='1' y='0' z='0' v0='0.125' r='1' g='1' b='1' a='1'/>"
                               "<vertex x='0' y='1' z='0' u0='-1' v0='0.75' r='1' g='1' b='1' a='1'/>"
                               "<face a='0' b='1' c='2'/></object>";
    std::unique_ptr<GameObject3D> model(LoadObject(object, 1));
    for (bool textured : {false, true}) {
        SCOPED_TRACE(textured);
        glTexCoord4f(0.3f, 0.7f, 0.2f, 0.9f);
        model->Draw(textured);
        GLfloat coordinates[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coordinates);
        // The last coordinate sent is the first vertex's, as glTexCoord2f sends it.
        EXPECT_EQ(coordinates[0], 0.25f);
        EXPECT_EQ(coordinates[1], 0.5f);
        EXPECT_EQ(coordinates[2], 0.0f);
        EXPECT_EQ(coordinates[3], 1.0f);
    }
    // A face of vertices without coordinates leaves the current ones alone.
    std::string bare = object;
    bare.replace(bare.find(" u0='0.25'"), 10, "");
    std::unique_ptr<GameObject3D> none(LoadObject(bare, 1));
    glTexCoord4f(0.3f, 0.7f, 0.2f, 0.9f);
    none->Draw(true);
    GLfloat coordinates[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coordinates);
    EXPECT_EQ(coordinates[0], 0.3f);
    EXPECT_EQ(coordinates[1], 0.7f);
    EXPECT_EQ(coordinates[2], 0.2f);
    EXPECT_EQ(coordinates[3], 0.9f);
}

TEST_F(XmlModelDrawTest, EachSubObjectIsCulledOnItsOwn)
{
    // Red at the origin, blue across the right edge of the camera's view,
    // green wholly outside it.
    std::unique_ptr<GameObject3D> object(LoadObject(
        Square(0, 0, false, 1, 0, 0, -1) + Square(4.1f, 0, false, 0, 0, 1, -1) + Square(30, 0, false, 0, 1, 0, -1), 3));
    // The camera's frustum was taken from (0, 0, 10); the picture is drawn
    // from further back so that all three squares would show.
    glLoadIdentity();
    gluLookAt(15, 0, 40, 15, 0, 0, 0, 1, 0);
    object->Draw(false);
    EXPECT_GT(Count([](const GlWindow::Rgba& p) { return p.r > 200 && p.g == 0 && p.b == 0; }), 100);
    EXPECT_GT(Count([](const GlWindow::Rgba& p) { return p.b > 200 && p.r == 0 && p.g == 0; }), 100);
    EXPECT_EQ(Count([](const GlWindow::Rgba& p) { return p.g > 0; }), 0);
}

TEST_F(XmlModelDrawTest, ManagerDrawsTheSceneLit)
{
    GameObject3DManager manager;
    manager.AddObject(LoadObject(Square(0, 0, false, 0.5f, 0.25f, 0, -1), 1));
    PutLight(0, 0, 10);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    manager.Render();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    glDisable(GL_LIGHTING);
    // Lit: 0.2 of the colour from the global ambient plus the full colour
    // from the light; unlit the vertex colour (128, 64, 0) itself.
    GlWindow::Rgba p = GlWindow::ReadPixel(128, 128);
    EXPECT_NEAR(p.r, 153, 3);
    EXPECT_NEAR(p.g, 77, 3);
    EXPECT_EQ(p.b, 0);
}

TEST_F(XmlModelDrawTest, ManagerDrawsBoundingBoxesWhenAsked)
{
    // Two red triangles, each the lower left half of its sub-object's box; the
    // whole model one unit lower.
    const std::string faces = "<face a='0' b='1' c='2'/>";
    GameObject3DManager manager;
    GameObject3D* object = LoadObject(Object({{-3, 0, 0}, {-1, 0, 0}, {-3, 2, 0}}, faces, 1, 1, 0, 0)
                                          + Object({{1, 0, 0}, {3, 0, 0}, {1, 2, 0}}, faces, 1, 1, 0, 0),
                                      2);
    object->SetPosition(0, -1, 0);
    manager.AddObject(object);
    PutLight(0, 0, 10);

    manager.Render();
    glDisable(GL_LIGHTING);
    EXPECT_EQ(Count(White), 0);

    manager.SetShowBoundingBoxes(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager.Render();
    glDisable(GL_LIGHTING);
    EXPECT_TRUE(WhiteNear(0, 1, 0)) << "top edge of the model's box";
    EXPECT_TRUE(WhiteNear(0, -1, 0)) << "bottom edge of the model's box";
    EXPECT_TRUE(WhiteNear(-1, 0, 0)) << "right edge of the left sub-object's box";
    EXPECT_TRUE(WhiteNear(1, 0, 0)) << "left edge of the right sub-object's box";
    EXPECT_FALSE(WhiteNear(0, 0, 0)) << "inside every box";
}

TEST_F(XmlModelDrawTest, BoundingBoxLinesAreWhiteAfterATexturedFace)
{
    // A square of a picture of one colour, (230, 40, 40): its box outlines it.
    const std::string material =
        "<material name='map' opacity='1'><ambient r='1' g='1' b='1' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
        "<specular r='1' g='1' b='1' a='1'/><texture colormap='tests/data/textures/halfalpha4x4.png'/></material>";
    GameObject3DManager manager;
    manager.AddObject(LoadObject(Square(0, 0, true, 1, 1, 1, 0), 1, material, 1));
    manager.SetShowBoundingBoxes(true);
    PutLight(0, 0, 10);
    manager.Render();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    EXPECT_FALSE(WhiteNear(0, 0, 0)) << "the square in its picture's colour";
    EXPECT_TRUE(WhiteNear(0, 1, 0)) << "top edge, not in the picture's colour";
    EXPECT_TRUE(WhiteNear(-1, 0, 0)) << "left edge";
}

TEST_F(XmlModelDrawTest, ATurnedObjectAtTheEdgeOfTheViewIsDrawn)
{
    // Looking straight down from 10 units up, -z at the top of the picture.
    glLoadIdentity();
    Managers::camera->Set(0, 10, 0, 0, 0, 0, 0, 0, -1);
    Managers::camera->Apply();
    // A 2 x 2 ground square facing up, turned 45 degrees into a diamond and
    // moved 5 units down the picture: its centre is past the bottom edge of
    // the view (4.14 units), its top corner (1.41 units up) inside it.
    const std::string ground = Object({{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}},
                                      "<face a='0' b='1' c='2' d='3'/>", 1, 1, 1, 1);
    GameObject3DManager manager;
    GameObject3D* object = LoadObject(ground, 1);
    object->SetRotationAngle(45);
    object->SetPosition(0, 0, 5);
    manager.AddObject(object);
    PutLight(0, 10, 0);
    manager.Render();
    glDisable(GL_LIGHTING);
    EXPECT_TRUE(object->IsInFrustum());
    // The tip inside the view: 0.56 units high and 1.11 wide at the edge, at
    // 30.9 pixels a unit.
    EXPECT_NEAR(Count(White), 17 * 34 / 2, 60);
}
