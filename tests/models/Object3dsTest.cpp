// Loading 3DS objects without a window: messages, texture paths, the fatal
// path, and the object's place in the scene.
#include "CaptureOutput.h"
#include "Chunks3ds.h"
#include "models/Object3ds.h"
#include "scene/GameObject3D.h"
#include "util/StartupFailure.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace chunks3ds;
namespace fs = std::filesystem;

namespace {

// Four corners of a square from -1 to 1 in x and y at z 0; the faces split it into two triangles
// that share corners 0 and 2.
const std::vector<float> SQUARE = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
const std::vector<uint16_t> SQUARE_FACES = {0, 1, 2, 2, 3, 0};

// Each test gets its own file path, named with the process id so separate processes never share
// one. The SDL-quit flag is cleared before and after each test, so a fatal load in one test cannot
// show up in the next.
class Object3dsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = fs::temp_directory_path() / ("morva-3ds-" + std::to_string(::getpid()) + ".3ds");
        StartupFailure::ClearSdlQuit();
    }
    void TearDown() override
    {
        // Removing a file that was never written returns false rather than throwing, so tests that
        // skip Write still tear down.
        fs::remove(path);
        StartupFailure::ClearSdlQuit();
    }
    void Write(const std::string& bytes)
    {
        // Opening truncates the file, so each Write replaces whatever an earlier case left, and
        // binary mode keeps the chunk bytes unchanged.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // Loads the file into `object` and returns what it printed.
    std::string Load(Object3ds& object, const char* textureDirectory, bool swapAxes = false)
    {
        CaptureOutput out;
        object.Load(textureDirectory, path.c_str(), swapAxes);
        return out.Finish();
    }

    fs::path path;
};

} // namespace

// The directory is glued to each texture name as given, so "maps" plus "wood.bmp" prints
// "mapswood.bmp". Material b has no texture and prints no path, yet each of the three materials
// still gets its own index as textureId.
TEST_F(Object3dsTest, TextureFilesAreJoinedToTheDirectoryWithoutASeparator)
{
    Write(File({Material("a", 0, 0, 0, "wood.bmp") + Material("b", 0, 0, 0, "") + Material("c", 0, 0, 0, "sky.png"),
                Object("o", SQUARE, SQUARE_FACES, {"c"}, {0, 0, 1, 0, 1, 1, 0, 1})},
               4));
    struct Case {
        const char* directory;
        const char* printed;
    };
    const Case cases[] = {{"maps/", "This 3DS file is over version 3 so it may load incorrectly\nmaps/wood.bmp\nmaps/sky.png\n"},
                          {"maps", "This 3DS file is over version 3 so it may load incorrectly\nmapswood.bmp\nmapssky.png\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        Object3ds object;
        EXPECT_EQ(Load(object, c.directory), c.printed);
        EXPECT_FALSE(StartupFailure::SdlWasQuit());
        ASSERT_EQ(object.Model().materials.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(object.Model().materials[static_cast<size_t>(i)].textureId, i);
        EXPECT_EQ(object.Textures(), (std::vector<GLuint>{0, 0, 0})) << "no texture loader without a window";
    }
}

TEST_F(Object3dsTest, AFileThatCannotBeReadShutsSdlDownAndStaysEmpty)
{
    struct Case {
        const char* name;
        bool write;
        std::string bytes;
        std::string message;
    };
    const std::string file = path.string();
    // The bad header follows the 6-byte outer header and the empty 6-byte 0x3D3D chunk, hence byte
    // 12, and its length of 0 is less than its own 6-byte header.
    const Case cases[] = {
        {"missing", false, "", "Unable to find the file: " + file + "!\n"},
        {"not a 3DS file", true, "MM", "Unable to load PRIMARY chuck from file: " + file + "!\n"},
        {"a lying chunk", true, Chunk(0x4D4D, Chunk(0x3D3D, "") + U16(0x4000) + U32(0)),
         "Invalid 3DS file (chunk 0x4000 at byte 12 shorter than its header): " + file + "!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing first means a case that writes nothing really finds no file, whatever an
        // earlier case wrote.
        fs::remove(path);
        if (c.write)
            Write(c.bytes);
        StartupFailure::ClearSdlQuit();
        Object3ds object;
        EXPECT_EQ(Load(object, "maps/"), c.message);
        EXPECT_TRUE(StartupFailure::SdlWasQuit());
        // A failed load leaves no meshes, nothing to draw and zero bounds.
        EXPECT_TRUE(object.Model().objects.empty());
        EXPECT_EQ(object.Model().drawVertexCount, 0);
        EXPECT_EQ(object.Placement().worldBoundsMin.x, 0.0f);
        EXPECT_EQ(object.Placement().worldBoundsMax.x, 0.0f);
    }
}

TEST_F(Object3dsTest, TheMessageOfAMissingFileIsCutTo254Characters)
{
    // The message prefix is 25 characters and "/no/such/" adds 9, so the cut keeps 220 of the 300
    // x's before the newline.
    const std::string name = "/no/such/" + std::string(300, 'x');
    Object3ds object;
    CaptureOutput out;
    object.Load("", name.c_str(), false);
    const std::string printed = out.Finish();
    EXPECT_EQ(printed, ("Unable to find the file: " + name).substr(0, 254) + "\n");
}

TEST_F(Object3dsTest, GameObjectHoldsA3dsModelPlacedFromTheStart)
{
    // Two meshes: a square and a triangle further along x; 3 faces in all.
    Write(File({"", Object("square", SQUARE, SQUARE_FACES, {}), Object("tri", {2, 0, 0, 4, 0, 0, 2, 0, -2}, {0, 1, 2}, {})}));
    GameObject3D object;
    {
        // Output is captured only inside these braces, which silences the load's messages.
        CaptureOutput quiet;
        object.Load3dsObject("", path.c_str(), false);
    }
    EXPECT_EQ(object.GetKind(), KIND_3DS);
    ASSERT_NE(object.Get3dsModel(), nullptr);
    EXPECT_EQ(object.GetPolygonCount(), 3u);
    // Placed at load, before any setter.
    EXPECT_EQ(object.GetBoundsMin().x, -1.0f);
    // The bounds span both meshes: x runs from the square's -1 to the triangle's 4, z goes down to
    // the triangle's -2, and y goes up to the square's 1.
    EXPECT_EQ(object.GetBoundsMin().z, -2.0f);
    EXPECT_EQ(object.GetBoundsMax().x, 4.0f);
    EXPECT_EQ(object.GetBoundsMax().y, 1.0f);

    // Turned 90 degrees about y: x becomes -z, z becomes x; the box holds
    // all eight turned corners.
    object.SetShadowDirty(false);
    object.SetRotationAngle(90);
    EXPECT_TRUE(object.IsShadowDirty());
    object.SetPosition(10, 0, 0);
    // x from -1 to 4 becomes z from -4 to 1, and z from -2 to 0 becomes x from -2 to 0, which the
    // move by 10 shifts to 8 through 10.
    EXPECT_NEAR(object.GetBoundsMin().x, 8.0f, 1e-5f);
    EXPECT_NEAR(object.GetBoundsMax().x, 10.0f, 1e-5f);
    EXPECT_NEAR(object.GetBoundsMin().z, -4.0f, 1e-5f);
    EXPECT_NEAR(object.GetBoundsMax().z, 1.0f, 1e-5f);
    EXPECT_EQ(object.GetPosition().x, 10.0f);
    EXPECT_EQ(object.Get3dsModel()->GetRotationAngle(), 90.0f);
}
