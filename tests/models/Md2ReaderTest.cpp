// The MD2 reader on the fixtures of tools/make_md2.py, on lying files made
// from them, and against an independent reader.
#include "Process.h"
#include "models/mesh/Md2Reader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

// Loads a fixture from the md2 folder under MORVA_TEST_DATA whole. A file that cannot be opened
// yields an empty vector, which the reader answers with the header-cut-short message of the
// "empty" case below.
std::vector<uint8_t> Fixture(const std::string& name)
{
    // Binary mode keeps every byte as stored.
    std::ifstream in(std::string(MORVA_TEST_DATA) + "/md2/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the index-th 32-bit header field, found at byte 4 * index, in the machine's byte order.
// memcpy avoids reading an int at an unaligned address. The vector must hold at least 4 * index +
// 4 bytes.
int32_t Field(const std::vector<uint8_t>& bytes, int index)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + 4 * index, 4);
    return value;
}

// Overwrites the header field at byte 4 * index with no size check, so the index must lie within
// the bytes.
void SetField(std::vector<uint8_t>& bytes, int index, int32_t value)
{
    std::memcpy(bytes.data() + 4 * index, &value, 4);
}

// Unlike SetField, this takes a byte offset, which the tests use for the floats inside a frame.
void SetFloat(std::vector<uint8_t>& bytes, size_t at, float value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Header fields by index.
enum { VERSION = 1, FRAME_SIZE = 4, VERTEX_COUNT = 6, TEX_COUNT = 7, TRIANGLE_COUNT = 8, FRAME_COUNT = 10,
       // The offset fields hold byte positions from the start of the file, which is why the tests
       // add them straight to vector indices.
       SKIN_OFFSET = 11, TEX_OFFSET = 12, TRIANGLE_OFFSET = 13, FRAME_OFFSET = 14 };

// Every read is named m.md2, which is why each expected message ends in "m.md2!". An empty skin
// name gives a model with no material, as the single-triangle test shows.
Md2ReadResult Read(const std::vector<uint8_t>& bytes, MeshModel& model, const std::string& skin = "")
{
    return ReadMd2(bytes.data(), bytes.size(), "m.md2", skin, model);
}

// Compares each of the three components within 1e-5.
void ExpectNear(const MeshVector& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

} // namespace

TEST(Md2Reader, ReadsEveryFrameAsAMeshSharingTheFirstFramesFaces)
{
    MeshModel model;
    Md2ReadResult result = Read(Fixture("animated.md2"), model, "skin.png");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "");
    // One mesh per frame: the fixture has 46 frames.
    ASSERT_EQ(model.objectCount, 46);
    ASSERT_EQ(model.objects.size(), 46u);
    // drawVertexCount is counted once for the whole model, 4 faces of 3 corners each, and not once
    // per frame.
    EXPECT_EQ(model.drawVertexCount, 12);
    for (const MeshObject& mesh : model.objects) {
        EXPECT_EQ(mesh.vertexCount, 4);
        EXPECT_EQ(mesh.faceCount, 4);
        EXPECT_EQ(mesh.texVertexCount, 3);
        EXPECT_EQ(mesh.vertices.size(), 4u);
        EXPECT_EQ(mesh.normals.size(), 4u);
    }
    EXPECT_EQ(model.objects[0].faces.size(), 4u);
    // Only the first frame's mesh stores faces and texture coordinates. The other frames keep the
    // counts (4 faces, 3 coordinates) but have empty arrays and use the first mesh's.
    EXPECT_EQ(model.objects[1].faces.size(), 0u);
    EXPECT_EQ(model.objects[1].texVertices.size(), 0u);

    // The apex (file bytes (2, 2, 4 + i), scale (0.5, 0.5, 0.25), moved by
    // (-1, -1, 0)) rises with the frame: file z is drawn as y, file y as -z.
    ExpectNear(model.objects[0].vertices[3], 0.0f, 1.0f, -0.0f);
    // Worked for frame 45: x = 2 * 0.5 - 1 = 0. File y = 2 * 0.5 - 1 = 0 becomes z = -0. File z =
    // (4 + 45) * 0.25 = 12.25 becomes y. Frame 0 gives 4 * 0.25 = 1.
    ExpectNear(model.objects[45].vertices[3], 0.0f, 12.25f, -0.0f);
    // Vertex 2 lies at file y 1, which the swap turns into z = -1.
    ExpectNear(model.objects[0].vertices[2], 0.0f, 0.0f, -1.0f);
    // In x and z the last frame's box spans the corners, from -1 to 1. In y it runs from the base
    // at 0 to the apex at 12.25.
    ExpectNear(model.objects[45].boundsMin, -1.0f, 0.0f, -1.0f);
    ExpectNear(model.objects[45].boundsMax, 1.0f, 12.25f, 1.0f);

    // Faces and texture coordinates: u = s / 8, v = 1 - t / 8.
    const MeshFace& face = model.objects[0].faces[1];
    EXPECT_EQ(face.vertexIndex[0], 1);
    EXPECT_EQ(face.vertexIndex[2], 3);
    EXPECT_EQ(face.texCoordIndex[1], 2);
    EXPECT_FLOAT_EQ(model.objects[0].texVertices[1].u, 1.0f);
    EXPECT_FLOAT_EQ(model.objects[0].texVertices[1].v, 1.0f);
    EXPECT_FLOAT_EQ(model.objects[0].texVertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(model.objects[0].texVertices[2].v, 0.0f);

    // The sphere around all vertices of all frames: the mean of the four
    // corners over the frames, out to the highest apex.
    const float centreY = 1219.0f / 736;
    // Worked: 46 frames of 4 vertices give 184 points. The three base corners sit at y 0 and frame
    // i's apex at (4 + i) / 4. So the y values add up to (46 * 4 + 0 + 1 + ... + 45) / 4 = (184 +
    // 1035) / 4 = 1219 / 4, and their mean is 1219 / 736, about 1.656.
    ExpectNear(model.sphereCenter, 0.0f, centreY, 0.25f);
    // The highest apex, at (0, 12.25, 0), differs from the centre in y and by 0.25 in z, which is
    // where the added 0.0625 comes from.
    EXPECT_NEAR(model.sphereRadius, std::sqrt((12.25f - centreY) * (12.25f - centreY) + 0.0625f), 1e-4f);

    // The animations come from the frame names, by the rule the BuildMd2Animations cases trace.
    ASSERT_EQ(model.animationCount, 2);
    EXPECT_EQ(model.animations[0].name, "stand");
    EXPECT_EQ(model.animations[1].name, "run");

    ASSERT_EQ(model.materialCount, 1);
    // The skin name given to the reader becomes the single material's texture file, with a tile of
    // 1 and texture id 0.
    EXPECT_EQ(model.materials[0].textureFile, "skin.png");
    EXPECT_FLOAT_EQ(model.materials[0].uTile, 1.0f);
    EXPECT_EQ(model.materials[0].textureId, 0);
}

TEST(Md2Reader, NormalsBoundsSphereAndHalfDepthOfOneTriangle)
{
    // single.md2: one triangle (-1, -1, 0), (0, 1, 0), (1, -1, 0), facing +z.
    MeshModel model;
    ASSERT_TRUE(Read(Fixture("single.md2"), model).ok);
    ASSERT_EQ(model.objects.size(), 1u);
    const MeshObject& mesh = model.objects[0];
    for (const MeshVector& n : mesh.normals)
        ExpectNear(n, 0, 0, 1);
    ExpectNear(mesh.boundsMin, -1, -1, 0);
    ExpectNear(mesh.boundsMax, 1, 1, 0);
    // The centre is the mean of the three vertices: x = (-1 + 0 + 1) / 3 = 0 and y = (-1 + 1 - 1)
    // / 3 = -1/3. The apex lies 1 + 1/3 = 4/3 away, the base corners only sqrt(1 + 4/9), about
    // 1.20.
    ExpectNear(model.sphereCenter, 0, -1.0f / 3, 0);
    // The apex is farthest from the centre.
    EXPECT_NEAR(model.sphereRadius, 4.0f / 3, 1e-5f);
    // No skin name was given, so no material is made.
    EXPECT_EQ(model.materialCount, 0);
    EXPECT_TRUE(model.materials.empty());
    ASSERT_EQ(model.animationCount, 1);
    // A single frame gives one animation, whose end is one past that frame.
    EXPECT_EQ(model.animations[0].endFrame, 1);
    // Every z is 0, so the half depth is 0.
    EXPECT_FLOAT_EQ(Md2HalfDepth(model), 0.0f);

    MeshModel tall;
    ASSERT_TRUE(Read(Fixture("animated.md2"), tall).ok);
    // z from -1 to 1 in every frame.
    EXPECT_FLOAT_EQ(Md2HalfDepth(tall), 1.0f);
}

TEST(Md2Reader, FileZBecomesYAndFileYBecomesMinusZ)
{
    std::vector<uint8_t> bytes = Fixture("single.md2");
    // Frame 0 starts at the byte named in the header's frame offset field.
    const size_t frame = static_cast<size_t>(Field(bytes, FRAME_OFFSET));
    // A scale of 1 and a translation of 0 make the stored bytes the coordinates themselves, so
    // only the axis swap remains to be seen.
    for (int i = 0; i < 3; ++i) {
        SetFloat(bytes, frame + 4 * i, 1.0f);      // scale
        SetFloat(bytes, frame + 12 + 4 * i, 0.0f); // translate
    }
    const uint8_t vertex[3] = {1, 2, 3};
    // The first vertex starts 40 bytes into the frame, after the six floats (24 bytes) and the
    // frame's 16-byte name. Its fourth byte, the normal index, is left as it was.
    std::memcpy(bytes.data() + frame + 40, vertex, 3);
    MeshModel model;
    ASSERT_TRUE(Read(bytes, model).ok);
    // File (1, 2, 3): x stays 1, z 3 becomes y, and y 2 becomes z = -2.
    ExpectNear(model.objects[0].vertices[0], 1, 3, -2);
}

TEST(Md2Reader, AnimationsFromFrameNames)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<Md2Animation> expected;
    };
    std::vector<std::string> standRun;
    for (int i = 1; i <= 40; ++i)
        standRun.push_back((i < 10 ? "stand0" : "stand") + std::to_string(i));
    for (int i = 1; i <= 6; ++i)
        standRun.push_back("run" + std::to_string(i));
    const std::vector<Case> cases = {
        // endFrame is one past the last frame: run keeps its sixth frame.
        {"stand and run", standRun, {{"stand", 0, 40}, {"run", 40, 46}}},
        // Only a digit among the last two characters starts the number.
        {"pain101", {"pain101", "pain102", "pain103"}, {{"pain1", 0, 3}}},
        // The frame's place decides where an animation starts, not its number.
        {"numbered from 0", {"walk00", "walk01", "walk02"}, {{"walk", 0, 3}}},
        {"numbered late", {"jump5", "jump6", "jump7"}, {{"jump", 0, 3}}},
        {"unnumbered", {"idle", "idle", "idle"}, {{"idle", 0, 3}}},
        {"single frame", {"stand01"}, {{"stand", 0, 1}}},
        {"one-frame animations", {"a1", "b1", "b2", "c1"}, {{"a", 0, 1}, {"b", 1, 3}, {"c", 3, 4}}},
        {"a name coming back", {"pose1", "wave1", "pose2"}, {{"pose", 0, 1}, {"wave", 1, 2}, {"pose", 2, 3}}},
        {"unnamed frames", {"", ""}, {{"", 0, 2}}},
        {"no frames", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshModel model;
        // The names are passed straight in, and no file is read.
        BuildMd2Animations(c.names, model);
        ASSERT_EQ(model.animationCount, static_cast<int>(c.expected.size()));
        ASSERT_EQ(model.animations.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(model.animations[i].name, c.expected[i].name);
            EXPECT_EQ(model.animations[i].startFrame, c.expected[i].startFrame);
            EXPECT_EQ(model.animations[i].endFrame, c.expected[i].endFrame);
        }
    }
}

TEST(Md2Reader, LyingFilesGiveAMessageAndAnEmptyModel)
{
    const std::vector<uint8_t> good = Fixture("animated.md2");
    // A triangle is 12 bytes: three 16-bit vertex indices, then three 16-bit texture coordinate
    // indices, each stored low byte first. In the cases below, +2 is the low byte of triangle 0's
    // second vertex index and +5 the high byte of its third, whose 0xff makes the index negative.
    // +7 is the high byte of its first coordinate index, and 12 + 10 the low byte of triangle 1's
    // third one. The values 4 and 3 equal the vertex and coordinate counts, one past the last
    // valid index.
    const int32_t triangleAt = Field(good, TRIANGLE_OFFSET);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> lie;
        const char* message;
    };
    // Worked sizes: the header has 17 fields, 68 bytes, so 67 cuts it. Four vertices need a frame
    // of 40 + 4 * 4 = 56 bytes, and five need 60. A skin name is 64 bytes, so one starting at size
    // - 63 ends a byte past the file. 100000 coordinates of 4 bytes need 400000 bytes. 0x7fffffff
    // frames or vertices, and 0x40000000 triangles of 12 bytes, overflow 32 bits once multiplied,
    // yet must still give the expected message.
    const std::vector<Case> cases = {
        {"empty", [](auto& b) { b.clear(); }, "Invalid file format (header cut short): m.md2!"},
        {"header cut", [](auto& b) { b.resize(67); }, "Invalid file format (header cut short): m.md2!"},
        {"version 7", [](auto& b) { SetField(b, VERSION, 7); }, "Invalid file format (Version not 8): m.md2!"},
        {"cut in the last frame", [](auto& b) { b.resize(b.size() - 8); },
         "Invalid file format (frames beyond the end of the file): m.md2!"},
        {"frame count too large", [](auto& b) { SetField(b, FRAME_COUNT, 0x7fffffff); },
         "Invalid file format (frames beyond the end of the file): m.md2!"},
        {"negative frame count", [](auto& b) { SetField(b, FRAME_COUNT, -1); },
         "Invalid file format (negative count or offset): m.md2!"},
        {"negative vertex count", [](auto& b) { SetField(b, VERTEX_COUNT, -4); },
         "Invalid file format (negative count or offset): m.md2!"},
        {"negative offset", [](auto& b) { SetField(b, TEX_OFFSET, -4); },
         "Invalid file format (negative count or offset): m.md2!"},
        {"frame size one short", [](auto& b) { SetField(b, FRAME_SIZE, 40 + 4 * 4 - 1); },
         "Invalid file format (frame size too small): m.md2!"},
        {"vertex count beyond the frame", [](auto& b) { SetField(b, VERTEX_COUNT, 5); },
         "Invalid file format (frame size too small): m.md2!"},
        {"huge vertex count", [](auto& b) { SetField(b, VERTEX_COUNT, 0x7fffffff); },
         "Invalid file format (frame size too small): m.md2!"},
        {"skins beyond the end", [](auto& b) { SetField(b, SKIN_OFFSET, static_cast<int32_t>(b.size()) - 63); },
         "Invalid file format (skins beyond the end of the file): m.md2!"},
        {"texture coordinates beyond the end", [](auto& b) { SetField(b, TEX_COUNT, 100000); },
         "Invalid file format (texture coordinates beyond the end of the file): m.md2!"},
        {"triangles beyond the end", [](auto& b) { SetField(b, TRIANGLE_COUNT, 0x40000000); },
         "Invalid file format (triangles beyond the end of the file): m.md2!"},
        {"vertex index 4 of 4",
         [=](auto& b) { b[static_cast<size_t>(triangleAt) + 2] = 4; },
         "Invalid file format (vertex index out of range): m.md2!"},
        {"negative vertex index",
         [=](auto& b) { b[static_cast<size_t>(triangleAt) + 5] = 0xff; },
         "Invalid file format (vertex index out of range): m.md2!"},
        {"texture coordinate index 3 of 3",
         [=](auto& b) { b[static_cast<size_t>(triangleAt) + 12 + 10] = 3; },
         "Invalid file format (texture coordinate index out of range): m.md2!"},
        {"negative texture coordinate index",
         [=](auto& b) { b[static_cast<size_t>(triangleAt) + 7] = 0xff; },
         "Invalid file format (texture coordinate index out of range): m.md2!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.lie(bytes);
        MeshModel model;
        // Set beforehand to show that a failed read leaves objectCount at 0 rather than at
        // whatever the model held.
        model.objectCount = 9; // whatever was there goes
        // A skin is given, so the empty materials list shows that a failed read drops the material
        // too.
        Md2ReadResult result = Read(bytes, model, "skin.png");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(model.objectCount, 0);
        EXPECT_TRUE(model.objects.empty());
        EXPECT_TRUE(model.materials.empty());
        EXPECT_TRUE(model.animations.empty());
    }
}

TEST(Md2Reader, AcceptsLargerFramesAndFilesWithoutFramesOrTextureCoordinates)
{
    // Frames larger than their vertices need: the rest of each is skipped.
    std::vector<uint8_t> bytes = Fixture("animated.md2");
    const int32_t frameSize = Field(bytes, FRAME_SIZE);
    const size_t frameAt = static_cast<size_t>(Field(bytes, FRAME_OFFSET));
    // Inserts 8 filler bytes after each frame, last frame first, so the insertion points of
    // earlier frames (computed from the original layout) do not move. The header's other offsets
    // are left alone, and the successful read shows they point before the frames.
    for (int f = 45; f >= 0; --f)
        bytes.insert(bytes.begin() + static_cast<long>(frameAt + static_cast<size_t>((f + 1) * frameSize)), 8, 0xee);
    // Each frame now ends in 8 unused bytes that the reader has to step over.
    SetField(bytes, FRAME_SIZE, frameSize + 8);
    MeshModel wide, plain;
    ASSERT_TRUE(Read(bytes, wide).ok);
    ASSERT_TRUE(Read(Fixture("animated.md2"), plain).ok);
    ASSERT_EQ(wide.objects.size(), 46u);
    // The last frame's apex would come out different if a skipped tail shifted the frames.
    ExpectNear(wide.objects[45].vertices[3], plain.objects[45].vertices[3].x, plain.objects[45].vertices[3].y,
               plain.objects[45].vertices[3].z);
    EXPECT_EQ(wide.animationCount, 2);

    std::vector<uint8_t> none = Fixture("animated.md2");
    // A file with zero frames still reads as valid: no meshes, nothing to draw, and a zero sphere
    // and half depth.
    SetField(none, FRAME_COUNT, 0);
    MeshModel empty;
    ASSERT_TRUE(Read(none, empty).ok);
    EXPECT_EQ(empty.objectCount, 0);
    EXPECT_EQ(empty.drawVertexCount, 0);
    EXPECT_FLOAT_EQ(empty.sphereRadius, 0.0f);
    EXPECT_FLOAT_EQ(Md2HalfDepth(empty), 0.0f);

    // Without texture coordinates the faces' coordinate indices are not used.
    std::vector<uint8_t> bare = Fixture("animated.md2");
    SetField(bare, TEX_COUNT, 0);
    MeshModel untextured;
    ASSERT_TRUE(Read(bare, untextured).ok);
    EXPECT_TRUE(untextured.objects[0].texVertices.empty());
    EXPECT_EQ(untextured.objects[0].faces.size(), 4u);
}

// The first frame as an independent reader sees it (it reads no other frame):
// the same faces, positions (in the same axes) and texture coordinates. That
// reader lists each face's corners the other way round.
TEST(Md2Reader, FirstFrameAgreesWithAnIndependentReader)
{
    // A fixed install path. The test is skipped where that program is not executable.
    const std::string assimp = "/usr/bin/assimp";
    if (::access(assimp.c_str(), X_OK) != 0)
        GTEST_SKIP() << "assimp (assimp-utils) is not installed";
    for (const char* name : {"animated.md2", "move.md2", "single.md2"}) {
        SCOPED_TRACE(name);
        // The process id keeps runs that happen at the same time from sharing one file.
        const std::string obj = "/tmp/morva-md2-" + std::to_string(::getpid()) + ".obj";
        // No format option is given, so the .obj extension decides the output. The program runs in
        // the current directory.
        ProcessResult run = RunProcess({assimp, "export", std::string(MORVA_TEST_DATA) + "/md2/" + name, obj}, ".");
        ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
        std::ifstream in(obj);
        std::vector<MeshVector> positions;
        std::vector<MeshTexCoord> uvs;
        std::vector<std::vector<std::pair<int, int>>> faces;
        std::string line;
        // Only position (v), texture coordinate (vt) and face (f) lines are kept; every other line
        // is ignored.
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "v") {
                MeshVector v;
                words >> v.x >> v.y >> v.z;
                positions.push_back(v);
            } else if (kind == "vt") {
                MeshTexCoord t;
                words >> t.u >> t.v;
                uvs.push_back(t);
            } else if (kind == "f") {
                std::vector<std::pair<int, int>> corners;
                std::string corner;
                while (words >> corner) {
                    int v = 0, t = 0;
                    // A corner reads as v/t or v/t/n, and both indices count from 1 in the file. A
                    // corner without t leaves t at 0, which becomes -1 and fails the range check
                    // below.
                    std::sscanf(corner.c_str(), "%d/%d", &v, &t);
                    corners.emplace_back(v - 1, t - 1);
                }
                faces.push_back(corners);
            }
        }
        // The material file written beside the .obj shares its stem, so both are removed.
        std::remove(obj.c_str());
        std::remove((obj.substr(0, obj.size() - 3) + "mtl").c_str());

        MeshModel model;
        ASSERT_TRUE(Read(Fixture(name), model).ok);
        const MeshObject& first = model.objects[0];
        ASSERT_EQ(faces.size(), first.faces.size());
        EXPECT_EQ(positions.size(), static_cast<size_t>(first.vertexCount));
        for (size_t i = 0; i < faces.size(); ++i) {
            ASSERT_EQ(faces[i].size(), 3u);
            for (int c = 0; c < 3; ++c) {
                // Our corner c matches their corner 2 - c: 0 with 2, 1 with 1, 2 with 0.
                const auto [v, t] = faces[i][static_cast<size_t>(2 - c)];
                ASSERT_TRUE(v >= 0 && static_cast<size_t>(v) < positions.size());
                ASSERT_TRUE(t >= 0 && static_cast<size_t>(t) < uvs.size());
                const MeshVector& ours = first.vertices[static_cast<size_t>(first.faces[i].vertexIndex[c])];
                ExpectNear(positions[static_cast<size_t>(v)], ours.x, ours.y, ours.z);
                const MeshTexCoord& uv = first.texVertices[static_cast<size_t>(first.faces[i].texCoordIndex[c])];
                EXPECT_NEAR(uvs[static_cast<size_t>(t)].u, uv.u, 1e-5f);
                EXPECT_NEAR(uvs[static_cast<size_t>(t)].v, uv.v, 1e-5f);
            }
        }
    }
}
