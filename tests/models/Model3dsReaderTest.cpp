// The 3DS reader on chunk streams built byte by byte.
#include "Chunks3ds.h"
#include "models/mesh/Model3dsReader.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace chunks3ds;

namespace {

// A 2 x 2 square in the z = 0 plane, in two faces, winding anticlockwise
// seen from +z.
const std::vector<float> SQUARE = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
// Two triangles sharing the diagonal from vertex 0 to vertex 2, as 16-bit corner indices.
const std::vector<uint16_t> SQUARE_FACES = {0, 1, 2, 2, 3, 0};

// Every read is named m.3ds, which the messages quote. The axes are not swapped unless a test
// asks.
Model3dsReadResult ReadBytes(const std::string& bytes, MeshModel& model, bool swapAxes = false)
{
    return Read3ds(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "m.3ds", swapAxes, model);
}

// The plain cross product, used to find which way the reader's Cross(A - C, C - B) points.
MeshVector Cross(const MeshVector& a, const MeshVector& b)
{
    return MeshVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

TEST(Model3dsReaderTest, ReadsObjectsMaterialsAndTheirBounds)
{
    // The first entry of File's list holds the material chunks and the second the object chunks.
    // left uses wood and carries three texture coordinates; right uses red and has none.
    const std::string file = File({Material("red", 200, 10, 20, "") + Material("wood", 1, 2, 3, "wood.bmp"),
                                   Object("left", {0, 0, 0, 1, 0, 0, 0, 2, 0}, {0, 1, 2}, {"wood"}, {0, 0, 1, 0, 0, 1}),
                                   Object("right", {4, 0, -1, 5, 0, 3, 4, 1, 0}, {0, 1, 2, 2, 1, 0}, {"red"})});
    MeshModel model;
    Model3dsReadResult result = ReadBytes(file, model);
    ASSERT_FALSE(result.failed);
    EXPECT_TRUE(result.messages.empty());

    ASSERT_EQ(model.materialCount, 2);
    EXPECT_EQ(model.materials[0].name, "red");
    EXPECT_EQ(model.materials[0].color[0], 200);
    EXPECT_EQ(model.materials[0].color[2], 20);
    EXPECT_EQ(model.materials[0].textureFile, "");
    EXPECT_EQ(model.materials[1].textureFile, "wood.bmp");

    ASSERT_EQ(model.objectCount, 2);
    ASSERT_EQ(model.objects.size(), 2u);
    const MeshObject& left = model.objects[0];
    EXPECT_EQ(left.name, "left");
    EXPECT_EQ(left.vertexCount, 3);
    EXPECT_EQ(left.faceCount, 1);
    EXPECT_EQ(left.texVertexCount, 3);
    // wood is the second material, so its index is 1. It has a texture file, and there is a
    // coordinate for each of the object's 3 vertices, so the object counts as textured.
    EXPECT_EQ(left.materialId, 1);
    EXPECT_TRUE(left.hasTexture);
    EXPECT_EQ(left.texVertices[1].u, 1.0f);
    EXPECT_EQ(left.faces[0].vertexIndex[2], 2);
    const MeshObject& right = model.objects[1];
    EXPECT_EQ(right.materialId, 0);
    EXPECT_FALSE(right.hasTexture);
    // right's second face lists its corners as 2, 1, 0.
    EXPECT_EQ(right.faces[1].vertexIndex[0], 2);
    // Three faces in all, one in left and two in right, of 3 corners each.
    EXPECT_EQ(model.drawVertexCount, 9);

    EXPECT_EQ(left.boundsMax.y, 2.0f);
    EXPECT_EQ(right.boundsMin.z, -1.0f);
    EXPECT_EQ(right.boundsMax.z, 3.0f);
    EXPECT_EQ(model.boundsMin.x, 0.0f);
    EXPECT_EQ(model.boundsMin.z, -1.0f);
    EXPECT_EQ(model.boundsMax.x, 5.0f);
    EXPECT_EQ(model.boundsMax.y, 2.0f);
    // The mean of the six vertices and the farthest of them, (5, 0, 3).
    EXPECT_FLOAT_EQ(model.sphereCenter.x, 14.0f / 6);
    EXPECT_FLOAT_EQ(model.sphereCenter.y, 3.0f / 6);
    EXPECT_FLOAT_EQ(model.sphereCenter.z, 2.0f / 6);
    // From the centre, (5, 0, 3) is off by 5 - 14/6 in x, by 0.5 in y (0.25 once squared) and by 3
    // - 2/6 in z.
    EXPECT_FLOAT_EQ(model.sphereRadius, std::sqrt(std::pow(5 - 14.0f / 6, 2.0f) + 0.25f + std::pow(3 - 2.0f / 6, 2.0f)));
}

TEST(Model3dsReaderTest, AxisSwapTurnsYIntoZ)
{
    // One vertex, with no faces and no materials.
    const std::string file = File({"", Object("o", {1, 2, 3}, {}, {})});
    // With the swap, (x, y, z) reads as (x, z, -y), so (1, 2, 3) becomes (1, 3, -2).
    for (bool swap : {false, true}) {
        MeshModel model;
        ASSERT_FALSE(ReadBytes(file, model, swap).failed);
        const MeshVector& v = model.objects[0].vertices[0];
        EXPECT_EQ(v.x, 1.0f);
        EXPECT_EQ(v.y, swap ? 3.0f : 2.0f);
        EXPECT_EQ(v.z, swap ? -2.0f : 3.0f);
    }
}

TEST(Model3dsReaderTest, AVersionAboveThreeWarnsAndStillLoads)
{
    for (uint32_t version : {3u, 4u}) {
        MeshModel model;
        // File's second argument is the version written into the file.
        Model3dsReadResult result = ReadBytes(File({"", Object("o", SQUARE, SQUARE_FACES, {})}, version), model);
        EXPECT_FALSE(result.failed);
        EXPECT_EQ(model.objectCount, 1);
        // Version 3 loads silently; version 4 loads with exactly one warning.
        if (version == 3)
            EXPECT_TRUE(result.messages.empty());
        else
            EXPECT_EQ(result.messages, std::vector<std::string>{"This 3DS file is over version 3 so it may load incorrectly"});
    }
}

TEST(Model3dsReaderTest, FaceMaterialGroupsChooseTheMaterial)
{
    struct Case {
        const char* name;
        bool materials;
        std::vector<std::string> groups;
        int materialId;
        bool hasTexture;
    };
    // Materials "plain" (no texture) and "map" (texture file).
    const Case cases[] = {
        {"no group", true, {}, 0, false},
        {"no materials at all", false, {"map"}, 0, false},
        {"a name that matches nothing", true, {"nothing"}, -1, false},
        {"names compare case-sensitively", true, {"Map"}, -1, false},
        {"the textured material", true, {"map"}, 1, true},
        {"the second group wins", true, {"map", "plain"}, 0, false},
        {"the second group wins again", true, {"plain", "map"}, 1, true},
        {"a second group matching nothing", true, {"map", "nothing"}, -1, false},
    };
    // Every case gives the object four texture coordinates for its four vertices, so whether it is
    // textured depends on the material alone. A name found nowhere gives -1. With no materials at
    // all, the id stays 0 and the object is untextured.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string materials = c.materials ? Material("plain", 0, 0, 0, "") + Material("map", 0, 0, 0, "m.bmp") : "";
        MeshModel model;
        ASSERT_FALSE(ReadBytes(File({materials, Object("o", SQUARE, SQUARE_FACES, c.groups, {0, 0, 1, 0, 1, 1, 0, 1})}),
                               model)
                         .failed);
        EXPECT_EQ(model.objects[0].materialId, c.materialId);
        EXPECT_EQ(model.objects[0].hasTexture, c.hasTexture);
    }
}

TEST(Model3dsReaderTest, ATexturedMaterialWithoutEnoughTextureCoordinatesIsNotTextured)
{
    // Three coordinates for four vertices: the material is still found (id 0), yet neither the
    // mesh nor its expansion is textured.
    MeshModel model;
    ASSERT_FALSE(
        ReadBytes(File({Material("map", 0, 0, 0, "m.bmp"), Object("o", SQUARE, SQUARE_FACES, {"map"}, {0, 0, 1, 0, 1, 1})}),
                  model)
            .failed);
    EXPECT_EQ(model.objects[0].materialId, 0);
    EXPECT_FALSE(model.objects[0].hasTexture) << "3 coordinates for 4 vertices";
    EXPECT_TRUE(ExpandMesh3ds(model.objects[0], model.materials).texCoords.empty());
}

TEST(Model3dsReaderTest, VertexNormalsPointAgainstTheFaceCross)
{
    MeshModel model;
    ASSERT_FALSE(ReadBytes(File({"", Object("o", SQUARE, SQUARE_FACES, {})}), model).failed);
    const MeshObject& mesh = model.objects[0];
    // The first face, vertices 0, 1 and 2 of the square.
    const MeshVector a = mesh.vertices[0], b = mesh.vertices[1], c = mesh.vertices[2];
    // Worked: A - C = (-2, -2, 0) and C - B = (0, 2, 0), so cross.z = -2 * 2 - (-2) * 0 = -4, and
    // the normals must point to +z.
    const MeshVector cross = Cross(MeshVector{a.x - c.x, a.y - c.y, a.z - c.z}, MeshVector{c.x - b.x, c.y - b.y, c.z - b.z});
    ASSERT_GT(std::fabs(cross.z), 0.0f);
    const float opposite = cross.z > 0 ? -1.0f : 1.0f;
    ASSERT_EQ(mesh.normals.size(), 4u);
    // The square is flat, so all four vertex normals are the same.
    for (const MeshVector& n : mesh.normals) {
        EXPECT_FLOAT_EQ(n.x, 0.0f);
        EXPECT_FLOAT_EQ(n.y, 0.0f);
        EXPECT_FLOAT_EQ(n.z, opposite);
    }
}

TEST(Model3dsReaderTest, NamesAndColoursAreKeptWithinTheirLimits)
{
    const std::string longName(300, 'n');
    MeshModel model;
    ASSERT_FALSE(ReadBytes(File({Material(longName, 1, 2, 3, longName + ".bmp"), Object(longName, {0, 0, 0}, {}, {})}),
                           model)
                     .failed);
    // Names and the texture file are cut to 254 characters. The texture name loses its .bmp, which
    // lay past the cut.
    EXPECT_EQ(model.materials[0].name, std::string(254, 'n'));
    EXPECT_EQ(model.materials[0].textureFile, std::string(254, 'n'));
    EXPECT_EQ(model.objects[0].name, std::string(254, 'n'));
    // The colour is still read after the overlong name.
    EXPECT_EQ(model.materials[0].color[1], 2);
}

TEST(Model3dsReaderTest, DiffuseColoursAreReadAsBytesOrFloats)
{
    struct Case {
        const char* name;
        std::string colours; // the diffuse chunk's contents; empty: no diffuse chunk
        bool hasColor;
        uint8_t r, g, b;
    };
    // Worked rounding: 0.5 * 255 = 127.5 becomes 128. Floats out of range clamp, -1 to 0 and 2 to
    // 255, and NaN gives 0. A diffuse chunk holding no colour chunk leaves hasColor false and the
    // colour at 0.
    const Case cases[] = {
        {"bytes", ByteColour(200, 10, 20), true, 200, 10, 20},
        {"floats", FloatColour(1.0f, 0.5f, 0.0f), true, 255, 128, 0},
        {"floats out of range", FloatColour(-1.0f, 2.0f, NAN), true, 0, 255, 0},
        {"gamma-corrected bytes", Chunk(0x0012, "\x05\x06\x07"), true, 5, 6, 7},
        {"gamma-corrected floats", Chunk(0x0013, Floats({0.0f, 0.0f, 1.0f})), true, 0, 0, 255},
        // Writers give the colour twice, in two forms: the first is kept.
        {"floats then bytes", FloatColour(1.0f, 0.0f, 0.0f) + ByteColour(0, 0, 255), true, 255, 0, 0},
        {"bytes then floats", ByteColour(0, 255, 0) + FloatColour(1.0f, 0.0f, 0.0f), true, 0, 255, 0},
        {"an unknown form, then bytes", Chunk(0x0011, "\x01\x02\x03\x04") + ByteColour(9, 8, 7), true, 9, 8, 7},
        {"no colour chunk inside", Chunk(0x0030, U16(50)), false, 0, 0, 0},
        {"no diffuse chunk", "", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshModel model;
        // The file holds only the material and no object.
        const Model3dsReadResult result = ReadBytes(File({MaterialWith("m", c.colours, ""), ""}), model);
        // The streamed message is evaluated only when the assertion fails, that is, when the read
        // failed and left a message.
        ASSERT_FALSE(result.failed) << result.messages.back();
        ASSERT_EQ(model.materials.size(), 1u);
        const MeshMaterial& material = model.materials[0];
        EXPECT_EQ(material.hasColor, c.hasColor);
        EXPECT_EQ(material.color[0], c.r);
        EXPECT_EQ(material.color[1], c.g);
        EXPECT_EQ(material.color[2], c.b);
    }
}

TEST(Model3dsReaderTest, EmptyAndUnknownChunksAreSkipped)
{
    // Chunks of length 6 (no data) at every level, an unknown chunk with
    // data, and an editor whose first chunk is an object (not every writer
    // puts the mesh version first).
    const std::string object = Chunk(0x4000, std::string("o") + '\0' + Chunk(0x4100, "") + Chunk(0x4100, Chunk(0x4110, U16(1) + Floats({1, 2, 3}))));
    const std::string file =
        Chunk(0x4D4D, Chunk(0x1234, "") + Chunk(0x3D3D, Chunk(0x4000, std::string("first") + '\0') + Chunk(0x7777, "xyz")
                                                             + Chunk(0xAFFF, "") + object + Chunk(0x3D3D, "")));
    MeshModel model;
    Model3dsReadResult result = ReadBytes(file, model);
    ASSERT_FALSE(result.failed) << result.messages.back();
    // The empty 0xAFFF chunk still counts as a material.
    EXPECT_EQ(model.materialCount, 1);
    // Both object chunks count, even first, which holds only a name. o's empty 0x4100 chunk adds
    // nothing, and the second brings its one vertex.
    ASSERT_EQ(model.objectCount, 2);
    EXPECT_EQ(model.objects[0].name, "first");
    EXPECT_EQ(model.objects[1].name, "o");
    EXPECT_EQ(model.objects[1].vertexCount, 1);
}

TEST(Model3dsReaderTest, TheEditorsFirstChunkIsReadUnlessItIsTheMeshVersion)
{
    for (bool meshVersion : {true, false}) {
        SCOPED_TRACE(meshVersion ? "mesh version first" : "material first");
        MeshModel model;
        // File's third argument says whether the editor starts with the mesh version chunk.
        ASSERT_FALSE(ReadBytes(File({Material("m", 1, 2, 3, ""), Object("o", SQUARE, SQUARE_FACES, {"m"})}, 3, meshVersion),
                               model)
                         .failed);
        ASSERT_EQ(model.materialCount, 1);
        EXPECT_EQ(model.materials[0].name, "m");
        EXPECT_EQ(model.objects[0].materialId, 0);
    }
    MeshModel model;
    // With neither materials nor the version chunk, the object comes first in the editor and is
    // still read.
    ASSERT_FALSE(ReadBytes(File({"", Object("o", SQUARE, SQUARE_FACES, {})}, 3, false), model).failed);
    ASSERT_EQ(model.objectCount, 1);
    EXPECT_EQ(model.objects[0].faceCount, 2);
    EXPECT_EQ(model.drawVertexCount, 6);
}

TEST(Model3dsReaderTest, MaterialsPastTheTenthAreDroppedWithOneMessage)
{
    std::string materials;
    // Twelve materials, m0 to m11, each with its index as its red value; only m11 has a texture.
    for (int i = 0; i < 12; ++i)
        materials += Material("m" + std::to_string(i), static_cast<uint8_t>(i), 0, 0, i == 11 ? "t.bmp" : "");
    MeshModel model;
    const Model3dsReadResult result =
        ReadBytes(File({materials, Object("a", SQUARE, SQUARE_FACES, {"m9"}) + Object("b", SQUARE, SQUARE_FACES, {"m11"})}),
                  model);
    ASSERT_FALSE(result.failed);
    // A single message names every dropped material, in file order.
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"Only the first 10 materials of m.3ds are kept; dropped 2: \"m10\", \"m11\""});
    ASSERT_EQ(model.materialCount, 10);
    ASSERT_EQ(model.materials.size(), 10u);
    EXPECT_EQ(model.materials[9].name, "m9");
    EXPECT_EQ(model.materials[9].color[0], 9);
    ASSERT_EQ(model.objectCount, 2);
    EXPECT_EQ(model.objects[0].materialId, 9);
    EXPECT_EQ(model.objects[1].materialId, -1) << "a dropped material matches nothing";
    EXPECT_FALSE(model.objects[1].hasTexture);
    // Both objects are still drawn: 2 objects of 2 faces of 3 corners.
    EXPECT_EQ(model.drawVertexCount, 12);
}

TEST(Model3dsReaderTest, EachFaceTakesTheMaterialOfItsLastGroup)
{
    // Four faces: 0 and 2 "red", 1 "map" then "red" again, 3 in no group,
    // then a group matching nothing takes face 2.
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<uint16_t> corners = {0, 1, 2, 0, 2, 3, 1, 2, 3, 0, 1, 3};
    const std::vector<float> texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::string materials = Material("red", 255, 0, 0, "") + Material("map", 255, 255, 255, "m.bmp");
    MeshModel model;
    ASSERT_FALSE(ReadBytes(File({materials, ObjectWith("o", vertices, corners,
                                                       Group("red", {0, 2}) + Group("map", {1}) + Group("nothing", {2}),
                                                       texCoords)}),
                           model)
                     .failed);
    const MeshObject& mesh = model.objects[0];
    // Per face: 0 is red and 1 is map. Face 2 is taken last by the group that matches nothing, and
    // face 3 is in no group.
    EXPECT_EQ(mesh.faceMaterials, (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(mesh.materialId, -1) << "the mesh keeps its last group's";

    // Expanded: no material first (faces 2, 3), then red (0), then map (1).
    const Mesh3dsArrays arrays = ExpandMesh3ds(mesh, model.materials);
    ASSERT_EQ(arrays.ranges.size(), 3u);
    // Each row gives first corner, corner count, material id and textured: the 2 faces with no
    // material, then face 0, then face 1.
    const int expected[3][4] = {{0, 6, -1, 0}, {6, 3, 0, 0}, {9, 3, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrays.ranges[i].first, expected[i][0]);
        EXPECT_EQ(arrays.ranges[i].count, expected[i][1]);
        EXPECT_EQ(arrays.ranges[i].materialId, expected[i][2]);
        EXPECT_EQ(arrays.ranges[i].textured, expected[i][3] == 1);
    }
    ASSERT_EQ(arrays.positions.size(), 36u);
    ASSERT_EQ(arrays.texCoords.size(), 24u) << "coordinates for every corner when a range is textured";
    // Corner 3 opens face 3 (vertex 0), corner 9 face 1 (vertex 0, then 2).
    EXPECT_EQ(arrays.positions[9 + 0], 0.0f);
    // Corner 6 opens face 0 on vertex 0, at x 0. Corner 10 is face 1's second corner, on vertex 2
    // at (1, 1).
    EXPECT_EQ(arrays.positions[6 * 3 + 0], 0.0f);
    EXPECT_EQ(arrays.positions[10 * 3 + 0], 1.0f);
    EXPECT_EQ(arrays.positions[10 * 3 + 1], 1.0f);
    // (u, v) = (1, 1) goes to (s, t) = (1, 0): t counts from the picture's top.
    EXPECT_EQ(arrays.texCoords[10 * 2 + 0], 1.0f);
    EXPECT_EQ(arrays.texCoords[10 * 2 + 1], 0.0f);

    // Too few texture coordinates: no range is textured.
    MeshModel bare;
    // The map group covers faces 0 and 1, but only one coordinate pair is given for four vertices.
    ASSERT_FALSE(ReadBytes(File({materials, ObjectWith("o", vertices, corners, Group("map", {0, 1}), {0, 0})}), bare).failed);
    const Mesh3dsArrays untextured = ExpandMesh3ds(bare.objects[0], bare.materials);
    // Faces 2 and 3 have no material and faces 0 and 1 share map, hence two ranges.
    ASSERT_EQ(untextured.ranges.size(), 2u);
    EXPECT_EQ(untextured.ranges[1].materialId, 1);
    EXPECT_FALSE(untextured.ranges[1].textured);
    EXPECT_TRUE(untextured.texCoords.empty());
}

TEST(Model3dsReaderTest, SmoothingGroupsDecideWhichFacesShareANormal)
{
    // Two faces folded at a right angle along the edge from vertex 0 to
    // vertex 1: face 0 lies in z = 0, face 1 in y = 0.
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<uint16_t> corners = {0, 1, 2, 1, 0, 3};
    MeshModel flat;
    // No smoothing chunk and no materials.
    ASSERT_FALSE(ReadBytes(File({"", Object("o", vertices, corners, {})}), flat).failed);
    ASSERT_EQ(flat.objects[0].cornerNormals.size(), 6u);
    // Vertex 2 is face 0's alone, vertex 3 face 1's alone: their normals are
    // the faces' own.
    const MeshVector face0 = flat.objects[0].cornerNormals[2], face1 = flat.objects[0].cornerNormals[5];
    ASSERT_FLOAT_EQ(std::fabs(face0.z), 1.0f);
    ASSERT_FLOAT_EQ(std::fabs(face1.y), 1.0f);
    // Vertex 0 lies on both faces. The unit face normals of z = 0 and y = 0 average to a vector at
    // 45 degrees, whose y and z are each sqrt(0.5).
    const MeshVector shared = flat.objects[0].normals[0];
    ASSERT_FLOAT_EQ(std::fabs(shared.y), std::sqrt(0.5f));
    ASSERT_FLOAT_EQ(std::fabs(shared.z), std::sqrt(0.5f));

    struct Case {
        const char* name;
        std::vector<uint32_t> masks; // empty: no smoothing chunk
        bool smooth;                 // the corners at the shared edge share one normal
    };
    // Groups are bit masks. Two faces share a normal when their masks share a bit, so 3 and 6
    // (which share bit 2) are smoothed while 1 and 2 are not. A face with mask 0 shares with none.
    // A mesh without a smoothing chunk is smoothed throughout.
    const Case cases[] = {
        {"no smoothing groups", {}, true},
        {"one group", {1, 1}, true},
        {"groups that share a bit", {3, 6}, true},
        {"different groups", {1, 2}, false},
        {"no group on either", {0, 0}, false},
        {"no group on one", {0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshModel model;
        ASSERT_FALSE(ReadBytes(File({"", ObjectWith("o", vertices, corners, c.masks.empty() ? "" : Smoothing(c.masks))}),
                               model)
                         .failed);
        const MeshObject& mesh = model.objects[0];
        ASSERT_EQ(mesh.cornerNormals.size(), 6u);
        // Corners 0, 1 (face 0) and 4, 3 (face 1) sit on vertices 0 and 1.
        for (int corner : {0, 1, 3, 4}) {
            SCOPED_TRACE(corner);
            const MeshVector n = mesh.cornerNormals[static_cast<size_t>(corner)];
            const MeshVector expected = c.smooth ? shared : corner < 3 ? face0 : face1;
            EXPECT_FLOAT_EQ(n.x, expected.x);
            EXPECT_FLOAT_EQ(n.y, expected.y);
            EXPECT_FLOAT_EQ(n.z, expected.z);
        }
        // The vertex normals stay the average over every face.
        EXPECT_FLOAT_EQ(mesh.normals[0].y, shared.y);
        const Mesh3dsArrays arrays = ExpandMesh3ds(mesh, model.materials);
        // normals[2] is the z of corner 0.
        EXPECT_FLOAT_EQ(arrays.normals[2], c.smooth ? shared.z : face0.z) << "the drawn normals are the corners'";
    }
}

TEST(Model3dsReaderTest, LyingFilesGiveAMessageAndAnEmptyModel)
{
    const std::string good = File({Material("m", 1, 1, 1, ""), Object("o", SQUARE, SQUARE_FACES, {"m"}, {0, 0, 1, 0, 1, 1, 0, 1})});
    // Replaces the 4-byte length that follows the 2-byte chunk id at byte at. The length includes
    // the 6-byte header, so 0 and 5 are too short for it. 0xFFFFFFF0 from byte 16 would pass 32
    // bits, yet must read as past the parent.
    auto lengthAt = [&](const std::string& bytes, size_t at, uint32_t length) {
        std::string copy = bytes;
        copy.replace(at + 2, 4, U32(length));
        return copy;
    };
    // The primary header is 6 bytes and the version chunk 10 (a 6-byte header and a 4-byte
    // version), so the editor starts at byte 16.
    const size_t editorAt = 16; // after the primary header and the version chunk
    // One material more than the reader keeps. The case built from these shows that a further
    // dropped material is still parsed: its cut header fails the whole read 13 bytes in, past its
    // own 6-byte header and the 7-byte name chunk.
    std::string elevenMaterials;
    for (int i = 0; i < 11; ++i)
        elevenMaterials += Material("m" + std::to_string(i), 0, 0, 0, "");
    // Forty 0x4100 chunks wrapped around a vertex list, nested deeper than the reader accepts.
    std::string deep = Chunk(0x4110, U16(0));
    for (int i = 0; i < 40; ++i)
        deep = Chunk(0x4100, deep);

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // Worked: the object header sits at byte 18, after the 6-byte primary and editor headers and
    // an empty 6-byte chunk, and claims 16 bytes where only 6 remain in the editor. The header at
    // byte 12 is given only 3 bytes. A vertex takes 12 bytes after a 2-byte count, so 1 vertex
    // needs 14 bytes and 2 need 26. A coordinate takes 8 bytes, and so does a face. A material
    // group's bytes are counted after its name, 2 plus 2 per face. Smoothing takes 4 bytes per
    // face.
    const Case cases[] = {
        {"empty file", "", "Unable to load PRIMARY chuck from file: m.3ds!"},
        {"another first chunk", Chunk(0x3D3D, ""), "Unable to load PRIMARY chuck from file: m.3ds!"},
        {"primary cut short", good.substr(0, good.size() - 1), "chunk 0x4D4D at byte 0 runs past its parent"},
        {"primary of length 0", lengthAt(good, 0, 0), "chunk 0x4D4D at byte 0 shorter than its header"},
        {"editor of length 0", lengthAt(good, editorAt, 0), "chunk 0x3D3D at byte 16 shorter than its header"},
        {"editor of length 5", lengthAt(good, editorAt, 5), "chunk 0x3D3D at byte 16 shorter than its header"},
        {"editor past its parent", lengthAt(good, editorAt, static_cast<uint32_t>(good.size())),
         "chunk 0x3D3D at byte 16 runs past its parent"},
        {"editor past the file", lengthAt(good, editorAt, 0xFFFFFFF0u), "chunk 0x3D3D at byte 16 runs past its parent"},
        // The object's header claims the version chunk after the editor too.
        {"an object past its parent but inside the file",
         Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x3D3E, "") + U16(0x4000) + U32(16)) + Chunk(0x0002, U32(3))),
         "chunk 0x4000 at byte 18 runs past its parent"},
        {"a header cut by its parent", Chunk(0x4D4D, Chunk(0x3D3D, "") + "abc"), "chunk header cut off at byte 12"},
        {"vertex list longer than its count", File({"", Chunk(0x4000, std::string("o") + '\0' + Chunk(0x4110, U16(1) + Floats({1, 2, 3, 4})))}),
         "vertex list of 18 bytes for 1 vertices"},
        {"vertex list shorter than its count", File({"", Chunk(0x4000, std::string("o") + '\0' + Chunk(0x4110, U16(2) + Floats({1, 2, 3})))}),
         "vertex list of 14 bytes for 2 vertices"},
        {"vertex list without a count", File({"", Chunk(0x4000, std::string("o") + '\0' + Chunk(0x4110, "a"))}),
         "vertex list of 1 bytes for 0 vertices"},
        {"texture coordinates unlike their count", File({"", Chunk(0x4000, std::string("o") + '\0' + Chunk(0x4140, U16(2) + Floats({1, 2})))}),
         "texture coordinate list of 10 bytes for 2 coordinates"},
        {"face list shorter than its count", File({"", Chunk(0x4000, std::string("o") + '\0' + Chunk(0x4120, U16(2) + U16(0) + U16(0) + U16(0) + U16(0)))}),
         "face list of 10 bytes for 2 faces"},
        {"a face corner beyond the vertices", File({"", Object("o", SQUARE, {0, 1, 4}, {})}),
         "object \"o\" has a face corner beyond its 4 vertices"},
        {"faces without vertices", File({"", Object("o", {}, {0, 0, 0}, {})}), "object \"o\" has a face corner beyond its 0 vertices"},
        {"a dropped material that lies", File({elevenMaterials + Chunk(0xAFFF, Chunk(0xA000, "x") + "ab"), ""}),
         "chunk header cut off at byte " + std::to_string(32 + elevenMaterials.size() + 13)},
        {"a face material group longer than its count",
         File({Material("m", 0, 0, 0, ""), ObjectWith("o", SQUARE, SQUARE_FACES, Chunk(0x4130, Text("m") + U16(1) + U16(0) + U16(1)))}),
         "face material group \"m\" of 6 bytes for 1 faces"},
        {"a face material group shorter than its count",
         File({"", ObjectWith("o", SQUARE, SQUARE_FACES, Chunk(0x4130, Text("m") + U16(3) + U16(0) + U16(1)))}),
         "face material group \"m\" of 6 bytes for 3 faces"},
        {"a face material group naming a face not there", File({"", ObjectWith("o", SQUARE, SQUARE_FACES, Group("m", {0, 2}))}),
         "face material group \"m\" names face 2 of 2"},
        {"smoothing groups for fewer faces", File({"", ObjectWith("o", SQUARE, SQUARE_FACES, Smoothing({1}))}),
         "smoothing groups of 4 bytes for 2 faces"},
        {"smoothing groups for more faces", File({"", ObjectWith("o", SQUARE, SQUARE_FACES, Smoothing({1, 1, 1}))}),
         "smoothing groups of 12 bytes for 2 faces"},
        {"mesh chunks nested too deep", File({"", Chunk(0x4000, std::string("o") + '\0' + deep)}), "chunks nested too deep"},
        {"a diffuse chunk without its colour chunk", File({Chunk(0xAFFF, Chunk(0xA020, "abc")), ""}),
         "chunk header cut off at byte 44"},
        {"a version chunk too short", Chunk(0x4D4D, Chunk(0x0002, "ab")), "version chunk too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshModel model;
        // Filled beforehand, so a failed read is seen to clear what was there.
        model.objectCount = 7;
        model.objects.resize(7);
        Model3dsReadResult result = ReadBytes(c.bytes, model);
        EXPECT_TRUE(result.failed);
        ASSERT_FALSE(result.messages.empty());
        const std::string expected =
            c.message.rfind("Unable", 0) == 0 ? c.message : "Invalid 3DS file (" + c.message + "): m.3ds!";
        EXPECT_EQ(result.messages.back(), expected);
        EXPECT_EQ(model.objectCount, 0);
        EXPECT_TRUE(model.objects.empty());
        EXPECT_TRUE(model.materials.empty());
        EXPECT_EQ(model.drawVertexCount, 0);
    }
    MeshModel model;
    EXPECT_FALSE(ReadBytes(good, model).failed) << "the file the cases are cut from";
}

TEST(Model3dsReaderTest, AnObjectWithoutVerticesLeavesTheModelBoxAlone)
{
    // bare has no vertices. Its box keeps the starting ±999999 and is left out of the model's box,
    // which comes from far alone.
    MeshModel model;
    ASSERT_FALSE(ReadBytes(File({"", Object("bare", {}, {}, {}) + Object("far", {4, 5, 6, 7, 8, 9}, {}, {})}), model)
                     .failed);
    ASSERT_EQ(model.objects.size(), 2u);
    EXPECT_EQ(model.objects[0].boundsMin.x, 999999.0f);
    EXPECT_EQ(model.objects[0].boundsMax.z, -999999.0f);
    EXPECT_EQ(model.boundsMin.x, 4.0f);
    EXPECT_EQ(model.boundsMin.y, 5.0f);
    EXPECT_EQ(model.boundsMax.z, 9.0f);
}

TEST(Model3dsReaderTest, ExpandsEveryFaceCornerInOrder)
{
    MeshModel model;
    ASSERT_FALSE(ReadBytes(File({Material("map", 0, 0, 0, "m.bmp"),
                                 Object("o", SQUARE, SQUARE_FACES, {"map"}, {0, 0, 0.25f, 0, 1, 1, 0.75f, 0.5f})}),
                           model)
                     .failed);
    const Mesh3dsArrays arrays = ExpandMesh3ds(model.objects[0], model.materials);
    // Two faces of three corners each. Positions and normals take 3 floats per corner, coordinates
    // 2.
    EXPECT_EQ(arrays.vertexCount, 6);
    ASSERT_EQ(arrays.positions.size(), 18u);
    ASSERT_EQ(arrays.normals.size(), 18u);
    ASSERT_EQ(arrays.texCoords.size(), 12u);
    // Corner 3 is vertex 2 of the second face, corner 5 vertex 0.
    EXPECT_EQ(arrays.positions[9], 1.0f);
    EXPECT_EQ(arrays.positions[10], 1.0f);
    EXPECT_EQ(arrays.positions[15], -1.0f);
    EXPECT_EQ(arrays.positions[16], -1.0f);
    // The file's v counts from the picture's bottom row, the texture's t from
    // its top row.
    EXPECT_EQ(arrays.texCoords[2], 0.25f);
    // Corner 1 is vertex 1, whose (0.25, 0) becomes (0.25, 1 - 0) = (0.25, 1).
    EXPECT_EQ(arrays.texCoords[3], 1.0f);
    EXPECT_EQ(arrays.texCoords[8], 0.75f) << "corner 4 takes the coordinates of vertex 3";
    EXPECT_EQ(arrays.texCoords[9], 0.5f);
    // normals[5] is the z of corner 1.
    EXPECT_EQ(arrays.normals[5], 1.0f) << "against Cross(A - C, C - B), which points to -z";
}
