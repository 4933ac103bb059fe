// The engine XML model loader on small model files written by the tests.
#include "CaptureOutput.h"
#include "core/Engine.h"
#include "models/EngineModel.h"
#include "models/XmlModelObject.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const MATERIAL_WITHOUT_TEXTURE =
    "<material name='plain' opacity='0.5'>"
    "<ambient r='0.1' g='0.2' b='0.3' a='0.4'/><diffuse r='1' g='1' b='1' a='1'/>"
    "<specular r='0' g='0' b='0' a='1'/></material>";

std::string Vertex(float x, float y, float z, const char* extra = "")
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "<vertex x='%g' y='%g' z='%g' %s v0='0.5' u1='0' v1='0' u2='0' v2='0' u3='0' v3='0' r='1' g='0' "
                  "b='0' a='1'/>",
                  x, y, z, extra);
    return text;
}

// A model of one material and one sub-object with the given vertices and faces.
std::string Model(const std::string& vertices, int vertexCount, const std::string& faces, int faceCount,
                  const std::string& objectAttributes = "")
{
    return "<?xml version='1.0'?><MorvaModelFormat><model name='m' numsubobjects='1' nummaterials='1'>"
           + std::string(MATERIAL_WITHOUT_TEXTURE) + "<object name='o' numvertices='" + std::to_string(vertexCount)
           + "' numfaces='" + std::to_string(faceCount) + "' " + objectAttributes
           + "><position x='1' y='2' z='3'/><orientation angle='90' x='0' y='1' z='0'/>" + vertices + faces
           + "</object></model></MorvaModelFormat>";
}

class EngineModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = fs::temp_directory_path() / ("morva-model-" + std::to_string(::getpid()) + ".xml");
        Engine::ClearSdlQuit();
    }
    void TearDown() override
    {
        fs::remove(path);
        Engine::ClearSdlQuit();
    }
    // Loads `text` as a model file; returns the console output.
    std::string Load(EngineModel& model, const std::string& text)
    {
        {
            std::ofstream out(path);
            out << text;
        }
        CaptureOutput out;
        model.LoadEngineModel(path.c_str());
        return out.Finish();
    }
    fs::path path;
};

} // namespace

TEST_F(EngineModelTest, ReadsMaterialsVerticesFacesNormalsAndBounds)
{
    std::string vertices = Vertex(0, 0, 0, "u0='0.25'") + Vertex(0, 0, 2) + Vertex(2, 0, 0, "u0='-1'")
                           + Vertex(2, 0, 2) + Vertex(1, 5, 1) + Vertex(9, 9, 9); // the last one is extra
    std::string faces = "<face a='0' b='1' c='2' materialindex='0'/>"
                        "<face a='0' b='1' c='3' d='2'/>"
                        "<face a='0' b='4' c='4'/>";
    EngineModel model;
    std::string out = Load(model, Model(vertices, 5, faces, 3));
    EXPECT_EQ(out, "\nWARNING: No colormap information found.\n\nNum of faces: 3");
    ASSERT_TRUE(model.IsLoaded());
    EXPECT_EQ(model.name, "m");
    EXPECT_EQ(model.fileName, path.string());

    ASSERT_EQ(model.materials.size(), 1u);
    const ModelMaterial& material = model.materials[0];
    EXPECT_EQ(material.colormap, "");
    EXPECT_EQ(material.texture, ModelMaterial::NO_TEXTURE);
    EXPECT_EQ(material.opacity, 0.5f);
    EXPECT_EQ(material.ambient[2], 0.3f);

    ASSERT_EQ(model.subObjects.size(), 1u);
    const ModelSubObject& sub = model.subObjects[0];
    EXPECT_EQ(sub.position[2], 3.0f);
    EXPECT_EQ(sub.orientationAngle, 90.0f);
    ASSERT_EQ(sub.vertices.size(), 5u) << "vertices beyond numvertices are ignored";
    EXPECT_EQ(sub.vertices[0].u0, 0.25f);
    EXPECT_EQ(sub.vertices[1].u0, -1.0f) << "no u0";
    EXPECT_EQ(sub.vertices[2].u0, -1.0f);
    EXPECT_EQ(sub.vertices[1].v0, 0.5f);
    ASSERT_EQ(sub.faces.size(), 3u);
    // (B - A) x (C - A) = (0, 0, 2) x (2, 0, 0) = (0, 4, 0): up.
    EXPECT_EQ(sub.faces[0].normal[0], 0.0f);
    EXPECT_EQ(sub.faces[0].normal[1], 1.0f);
    EXPECT_EQ(sub.faces[0].materialIndex, 0);
    EXPECT_EQ(sub.faces[0].d, -1);
    EXPECT_EQ(sub.faces[1].d, 2);
    EXPECT_EQ(sub.faces[1].materialIndex, -1) << "no materialindex";
    for (float n : sub.faces[2].normal)
        EXPECT_EQ(n, 0.0f) << "a degenerate face keeps the zero normal";

    EXPECT_EQ(sub.boundsMin[1], 0.0f);
    EXPECT_EQ(sub.boundsMax[1], 5.0f);
    EXPECT_EQ(model.boundsMax[0], 2.0f);
}

TEST(EngineModelNormal, IsTheUnitCrossProductOfTheFirstTwoEdges)
{
    struct Case {
        const char* name;
        float corners[4][3];
        int d;
        float normal[3];
    };
    const float r = 0.70710678f;
    const Case cases[] = {
        {"anticlockwise seen from +z", {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 0}}, -1, {0, 0, 1}},
        {"clockwise seen from +z", {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {0, 0, 0}}, -1, {0, 0, -1}},
        // (1, 0, 0) x (0, 1, 1) = (0, -1, 1).
        {"slanted", {{5, 5, 5}, {6, 5, 5}, {5, 6, 6}, {0, 0, 0}}, -1, {0, -r, r}},
        {"the fourth corner plays no part", {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {9, 9, 9}}, 3, {0, 1, 0}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}}, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelSubObject sub;
        for (const auto& p : c.corners) {
            ModelVertex v;
            v.x = p[0], v.y = p[1], v.z = p[2];
            sub.vertices.push_back(v);
        }
        ModelFace face;
        face.a = 0, face.b = 1, face.c = 2, face.d = c.d;
        sub.faces.push_back(face);
        EngineModel::ComputeFaceNormal(sub, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(sub.faces[0].normal[i], c.normal[i]) << i;
    }
}

TEST_F(EngineModelTest, NamesMatchInAnyLetterCase)
{
    std::string text = "<MORVAMODELFORMAT><Model NAME='m' NumSubObjects='1' NumMaterials='0'>"
                       "<Object Name='o' numVertices='1' NUMFACES='0'><Position X='0' Y='0' Z='0'/>"
                       "<VERTEX X='4' Y='5' Z='6' U0='0.5'/></Object></Model></MORVAMODELFORMAT>";
    EngineModel model;
    Load(model, text);
    ASSERT_TRUE(model.IsLoaded());
    ASSERT_EQ(model.subObjects.size(), 1u);
    ASSERT_EQ(model.subObjects[0].vertices.size(), 1u);
    EXPECT_EQ(model.subObjects[0].vertices[0].z, 6.0f);
    EXPECT_EQ(model.subObjects[0].vertices[0].u0, 0.5f);
}

TEST_F(EngineModelTest, NoSubObjectsGiveTheFarAwayBounds)
{
    EngineModel model;
    Load(model, "<MorvaModelFormat><model name='empty' numsubobjects='0' nummaterials='0'/></MorvaModelFormat>");
    ASSERT_TRUE(model.IsLoaded());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.boundsMin[i], 999999.0f);
        EXPECT_EQ(model.boundsMax[i], -999999.0f);
    }
}

TEST_F(EngineModelTest, EachMissingRequiredValueAbandonsTheLoad)
{
    struct Case {
        std::string from, to, message;
    };
    const std::string good = Model(Vertex(0, 0, 0), 1, "", 0);
    const Case cases[] = {
        {"name='m'", "", "Model Name not found in the xml!"},
        {"numsubobjects='1'", "", "numsubobjects tag not found in the xml!"},
        {"nummaterials='1'", "", "nummaterials tag not found in the xml!"},
        {"name='plain'", "", "name tag not found in material tag!"},
        {"opacity='0.5'", "", "opacity attribute not found in material tag!"},
        {"<ambient r='0.1'", "<ambient", "r attribute not found in the ambient tag!"},
        {"g='0.2'", "", "g attribute not found in the ambient tag!"},
        {"b='0.3'", "", "b attribute not found in the ambient tag!"},
        {"a='0.4'", "", "a attribute not found in the ambient tag!"},
        {"<diffuse r='1'", "<diffuse", "r attribute not found in the diffuse tag!"},
        {"<diffuse r='1' g='1'", "<diffuse r='1'", "g attribute not found in the diffuse tag!"},
        {"<diffuse r='1' g='1' b='1'", "<diffuse r='1' g='1'", "gb attribute not found in the diffuse tag!"},
        {"b='1' a='1'/><specular", "b='1'/><specular", "a attribute not found in the diffuse tag!"},
        {"<specular r='0'", "<specular", "r attribute not found in the specular tag!"},
        {"<specular r='0' g='0'", "<specular r='0'", "g attribute not found in the specular tag!"},
        {"<specular r='0' g='0' b='0'", "<specular r='0' g='0'", "b attribute not found in the specular tag!"},
        {"b='0' a='1'/></material>", "b='0'/></material>", "a attribute not found in the specular tag!"},
        {"</material>", "<texture/></material>", "colormap attribute not found in the texture tag!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string text = good;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        EngineModel model;
        Engine::ClearSdlQuit();
        std::string out = Load(model, text);
        EXPECT_NE(out.find("\n" + c.message + " Not a valid Morva Engine Model file!\n"), std::string::npos) << out;
        EXPECT_TRUE(Engine::SdlWasQuit());
        EXPECT_FALSE(model.IsLoaded());
        EXPECT_TRUE(model.materials.empty());
        EXPECT_TRUE(model.subObjects.empty());
    }
}

TEST_F(EngineModelTest, LyingCountsAreCutToWhatTheFileHolds)
{
    EngineModel model;
    std::string out = Load(model, Model(Vertex(0, 0, 0) + Vertex(1, 0, 0), 2000000000,
                                        "<face a='0' b='1' c='7'/>", 1000000000));
    ASSERT_TRUE(model.IsLoaded());
    EXPECT_NE(out.find("numvertices is 2000000000 but only 2 vertex elements are present."), std::string::npos);
    ASSERT_EQ(model.subObjects[0].vertices.size(), 2u);
    ASSERT_EQ(model.subObjects[0].faces.size(), 1u);
    // A face naming a vertex that does not exist gets no normal.
    EXPECT_EQ(model.subObjects[0].faces[0].normal[1], 0.0f);
}

TEST_F(EngineModelTest, EverySetterPlacesTheWorldBox)
{
    {
        std::ofstream out(path);
        out << Model(Vertex(1, 0, 2) + Vertex(3, 4, 5), 2, "", 0);
    }
    CaptureOutput quiet;
    XmlModelObject object;
    object.Load(path.c_str());
    quiet.Finish();
    auto expectBox = [&](Vector3 min, Vector3 max) {
        const float* got[2] = {object.worldBoundsMin, object.worldBoundsMax};
        const Vector3 want[2] = {min, max};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(got[i][0], want[i].x, 1e-5f) << i;
            EXPECT_NEAR(got[i][1], want[i].y, 1e-5f) << i;
            EXPECT_NEAR(got[i][2], want[i].z, 1e-5f) << i;
        }
    };
    expectBox({1, 0, 2}, {3, 4, 5});
    object.SetScale(2, 2, 2);
    expectBox({2, 0, 4}, {6, 8, 10});
    object.SetPosition(10, 0, 0);
    expectBox({12, 0, 4}, {16, 8, 10});
    // A quarter turn about y takes (x, z) to (z, -x), then the box is sorted.
    object.SetRotationAngle(90);
    expectBox({14, 0, -6}, {20, 8, -2});
}

TEST(EngineModelDeathTest, AFileThatIsNotAModelEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EngineModel model;
            model.LoadEngineModel("no/such/model.xml");
        },
        ::testing::ExitedWithCode(255), "");
}
