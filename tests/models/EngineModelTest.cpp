// The engine XML model loader on small model files written by the tests: what
// it prints, where it loads colour maps, and the abandoned and fatal paths.
// What the model record holds is tested on the reader (EngineModelReaderTest).
#include "CaptureOutput.h"
#include "TestManagers.h"
#include "util/StartupFailure.h"
#include "core/Managers.h"
#include "models/EngineModel.h"
#include "util/Utils.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The same untextured material the reader tests use.
const char* const MATERIAL_WITHOUT_TEXTURE =
    "<material name='plain' opacity='0.5'>"
    "<ambient r='0.1' g='0.2' b='0.3' a='0.4'/><diffuse r='1' g='1' b='1' a='1'/>"
    "<specular r='0' g='0' b='0' a='1'/></material>";

// A material whose colour map file does not exist: the BMP loader says so on
// stderr.
const char* const MATERIAL_WITH_MISSING_MAP =
    "<material name='mapped' opacity='1'>"
    "<ambient r='0' g='0' b='0' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
    "<specular r='0' g='0' b='0' a='1'/><texture colormap='no/such/map.bmp'/></material>";

// What the BMP loader writes to stderr for the map named above.
const char* const MISSING_MAP_ERROR = "error: couldn't open \"no/such/map.bmp\"!\n";
const char* const NO_COLORMAP = "\nWARNING: No colormap information found.\n";

// One sub-object with three vertices and one face; tests repeat it to get several sub-objects.
const char* const TRIANGLE =
    "<object name='o' numvertices='3' numfaces='1'><position x='0' y='0' z='0'/>"
    "<orientation angle='0' x='0' y='1' z='0'/>"
    "<vertex x='0' y='0' z='0' r='1' g='1' b='1' a='1'/><vertex x='1' y='0' z='0' r='1' g='1' b='1' a='1'/>"
    "<vertex x='0' y='1' z='0' r='1' g='1' b='1' a='1'/><face a='0' b='1' c='2'/></object>";

// The counts are written separately from the elements, as in the reader tests.
std::string Model(const std::string& materials, int materialCount, const std::string& objects, int objectCount)
{
    return "<?xml version='1.0'?><MorvaModelFormat><model name='m' numsubobjects='" + std::to_string(objectCount)
           + "' nummaterials='" + std::to_string(materialCount) + "'>" + materials + objects
           + "</model></MorvaModelFormat>";
}

class EngineModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps the file apart from other test processes running at the same time.
        path = fs::temp_directory_path() / ("morva-model-" + std::to_string(::getpid()) + ".xml");
        // The SDL-quit flag is process-wide, so it is cleared before and after each test to keep
        // one test's result out of the next.
        StartupFailure::ClearSdlQuit();
    }
    void TearDown() override
    {
        fs::remove(path);
        StartupFailure::ClearSdlQuit();
        // Tests that need managers emplace them; resetting here ends them after each test.
        managers.reset();
    }
    // Loads `text` as a model file; returns what went to stdout, and with
    // `withStderr` what went to stderr as well, in the order it was written.
    std::string Load(EngineModel& model, const std::string& text, bool withStderr = false)
    {
        {
            // The inner scope closes the stream, so the file is complete before the loader opens
            // it.
            std::ofstream out(path);
            out << text;
        }
        CaptureOutput out;
        int savedStderr = -1;
        // File descriptor 2 is pointed at 1, so stderr lands in the same capture as stdout in the
        // order written; the original is kept to restore.
        if (withStderr) {
            std::cerr.flush();
            savedStderr = ::dup(2);
            ::dup2(1, 2);
        }
        model.LoadEngineModel(path.c_str());
        if (withStderr) {
            // Both the C++ and the C streams are flushed while stderr still points at the capture,
            // so buffered text is not written after the restore.
            std::cerr.flush();
            std::fflush(nullptr);
            ::dup2(savedStderr, 2);
            ::close(savedStderr);
        }
        return out.Finish();
    }
    fs::path path;
    std::optional<TestManagers> managers;
};

} // namespace

TEST_F(EngineModelTest, PrintsTheReadersMessagesAndKeepsTheFileName)
{
    EngineModel model;
    std::string out = Load(model, Model(MATERIAL_WITHOUT_TEXTURE, 1, std::string(TRIANGLE) + TRIANGLE, 2));
    // Each sub-object prints its face count; since the text starts with a newline and has none
    // after, the output ends without one.
    EXPECT_EQ(out, std::string(NO_COLORMAP) + "\nNum of faces: 1\nNum of faces: 1");
    EXPECT_TRUE(model.IsLoaded());
    EXPECT_FALSE(StartupFailure::SdlWasQuit());
    EXPECT_EQ(model.fileName, path.string());
    EXPECT_EQ(model.subObjects.size(), 2u);
    // The top of the box is the triangle's vertex at y = 1.
    EXPECT_EQ(model.boundsMax[1], 1.0f);
}

TEST_F(EngineModelTest, ColourMapsAreLoadedWhereTheFileNamesThem)
{
    // The utilities manager is needed for the colour map to be loaded at all.
    managers.emplace({MANAGER_UTILS});
    EngineModel model;
    // Plain, mapped, plain: the map's load falls between the two warnings.
    std::string out = Load(model,
                           Model(std::string(MATERIAL_WITHOUT_TEXTURE) + MATERIAL_WITH_MISSING_MAP
                                     + MATERIAL_WITHOUT_TEXTURE,
                                 3, TRIANGLE, 1),
                           true);
    // The map's error falls between the two warnings because loads happen at the message position
    // the reader recorded.
    EXPECT_EQ(out, std::string(NO_COLORMAP) + MISSING_MAP_ERROR + NO_COLORMAP + "\nNum of faces: 1");
    ASSERT_EQ(model.materials.size(), 3u);
    EXPECT_EQ(model.materials[1].colormap, "no/such/map.bmp");
    // A failed load leaves texture 0, while untextured materials keep NO_TEXTURE.
    EXPECT_EQ(model.materials[1].texture, 0u) << "a map that failed to load";
    EXPECT_EQ(model.materials[0].texture, ModelMaterial::NO_TEXTURE);
}

TEST_F(EngineModelTest, AnAbandonedModelPrintsWhyAndShutsSdlDown)
{
    managers.emplace({MANAGER_UTILS});
    std::string broken = MATERIAL_WITHOUT_TEXTURE;
    // Removes the 13-character opacity attribute.
    broken.replace(broken.find("opacity='0.5'"), 13, "");
    EngineModel model;
    // The map of the first material is loaded before the second one is found
    // wanting, as the file names them.
    std::string out = Load(model, Model(MATERIAL_WITH_MISSING_MAP + broken, 2, TRIANGLE, 1), true);
    EXPECT_EQ(out, std::string(MISSING_MAP_ERROR)
                       + "\nopacity attribute not found in material tag! Not a valid Morva Engine Model file!\n");
    // Abandoning a model shuts SDL down, not only prints the reason.
    EXPECT_TRUE(StartupFailure::SdlWasQuit());
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_TRUE(model.materials.empty());
    EXPECT_TRUE(model.subObjects.empty());
    // The file name is set even when the model is abandoned.
    EXPECT_EQ(model.fileName, path.string());
}

TEST(EngineModelNormal, IsTheUnitCrossProductOfTheFirstTwoEdges)
{
    struct Case {
        const char* name;
        float corners[4][3];
        int d;
        float normal[3];
    };
    // Each component of the unit vector (0, -1, 1) / sqrt(2).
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
        // A fourth corner is always pushed; only the case with d = 3 names it.
        for (const auto& p : c.corners) {
            ModelVertex v;
            v.x = p[0], v.y = p[1], v.z = p[2];
            sub.vertices.push_back(v);
        }
        ModelFace face;
        face.a = 0, face.b = 1, face.c = 2, face.d = c.d;
        sub.faces.push_back(face);
        // Computes the normal of face 0 of `sub` from its corners' positions.
        EngineModel::ComputeFaceNormal(sub, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(sub.faces[0].normal[i], c.normal[i]) << i;
    }
}

TEST(EngineModelDeathTest, AFileThatIsNotAModelEndsTheProgram)
{
    // The threadsafe style runs the statement in a freshly started copy of the test program rather
    // than a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A file that cannot be opened ends the process with exit code 255; the empty pattern accepts
    // any stderr text.
    EXPECT_EXIT(
        {
            EngineModel model;
            model.LoadEngineModel("no/such/model.xml");
        },
        ::testing::ExitedWithCode(255), "");
}
