// Mesh emitters: triangles picked by area and points uniform on them, the
// builders from the engine XML model record and from the MD2 and 3DS records
// (read from the model fixtures), with their front faces outward, and
// degenerate meshes that give neutral samples.
#include "effects/EmitterShape.h"
#include "effects/ShapeMesh.h"
#include "effects/ShapeMeshBuilder.h"
#include "ShapeStatistics.h"
#include "models/EngineModel.h"
#include "models/mesh/Md2Reader.h"
#include "models/mesh/Model3dsReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

std::vector<uint8_t> Fixture(const std::string& path)
{
    std::ifstream in(std::string(MORVA_TEST_DATA) + "/" + path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

MeshModel ReadMd2Fixture(const std::string& name)
{
    MeshModel model;
    const std::vector<uint8_t> bytes = Fixture("md2/" + name);
    EXPECT_TRUE(ReadMd2(bytes.data(), bytes.size(), name, "", model).ok) << name;
    return model;
}

bool NearVector(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Whether `p` lies in the triangle a, b, c (on its plane and inside its
// edges).
bool InTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 n = Cross(b - a, c - a);
    const float scale = Length(n);
    const float e = 1e-4f * scale;
    return std::fabs(Dot(p - a, n)) <= e * Length(b - a) && Dot(Cross(b - a, p - a), n) >= -e
           && Dot(Cross(c - b, p - b), n) >= -e && Dot(Cross(a - c, p - c), n) >= -e;
}

// Every sample of `shape` on one of the mesh's triangles, with its normal.
void ExpectSamplesOnMesh(const ShapeMesh& mesh, const EmitterShape& shape, const char* name)
{
    EffectRandom random(9, 0);
    for (int i = 0; i < 2000; ++i) {
        const ShapeSample s = SampleShape(shape, random);
        const Vector3 p = s.position - shape.center;
        bool found = false;
        for (std::size_t t = 0; t < mesh.TriangleCount() && !found; ++t)
            found = InTriangle(p, mesh.positions[3 * t], mesh.positions[3 * t + 1], mesh.positions[3 * t + 2])
                    && NearVector(s.direction, mesh.normals[t]);
        ASSERT_TRUE(found) << name << ": (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
}

TEST(ShapeMesh, KeepsTrianglesWithAreaAndSumsTheirAreas)
{
    ShapeMesh mesh;
    EXPECT_TRUE(mesh.AddTriangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0)));
    // No area, or a corner that is not finite.
    EXPECT_FALSE(mesh.AddTriangle(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)));
    EXPECT_FALSE(mesh.AddTriangle(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1)));
    EXPECT_FALSE(mesh.AddTriangle(Vector3(0, 0, 0), Vector3(NaN, 0, 0), Vector3(0, 1, 0)));
    EXPECT_FALSE(mesh.AddTriangle(Vector3(0, 0, 0), Vector3(std::numeric_limits<float>::infinity(), 0, 0), Vector3(0, 1, 1)));
    // The largest floats still make a triangle with a finite area.
    EXPECT_TRUE(mesh.AddTriangle(Vector3(-3e38f, 0, 0), Vector3(3e38f, 0, 0), Vector3(0, 3e38f, 0)));
    // Anticlockwise seen from -x: its normal is -x.
    EXPECT_TRUE(mesh.AddTriangle(Vector3(5, 0, 0), Vector3(5, 0, 1), Vector3(5, 1, 0)));

    ASSERT_EQ(mesh.TriangleCount(), 3u);
    ASSERT_EQ(mesh.positions.size(), 9u);
    ASSERT_EQ(mesh.cumulativeAreas.size(), 3u);
    EXPECT_DOUBLE_EQ(mesh.cumulativeAreas[0], 3.0);
    EXPECT_DOUBLE_EQ(mesh.cumulativeAreas[1], 3.0 + double(3e38f) * double(3e38f));
    EXPECT_DOUBLE_EQ(mesh.cumulativeAreas[2], mesh.cumulativeAreas[1] + 0.5);
    EXPECT_TRUE(NearVector(mesh.normals[0], Vector3(0, 0, 1)));
    EXPECT_TRUE(NearVector(mesh.normals[1], Vector3(0, 0, 1)));
    EXPECT_TRUE(NearVector(mesh.normals[2], Vector3(-1, 0, 0)));
}

TEST(ShapeMesh, PicksTrianglesByAreaAndSpreadsPointsEvenlyOverEach)
{
    // Three triangles of areas 0.5, 2 and 4.5, far apart, and moved by the
    // shape's centre.
    ShapeMesh mesh;
    for (float size : {1.0f, 2.0f, 3.0f}) {
        const Vector3 at(10.0f * size, 0, 0);
        mesh.AddTriangle(at, at + Vector3(size, 0, 0), at + Vector3(0, size, 0));
    }
    EmitterShape shape;
    shape.kind = SHAPE_MESH;
    shape.mesh = &mesh;
    shape.center = Vector3(0, 0, 7);
    ExpectSamplesOnMesh(mesh, shape, "three triangles");

    // Each triangle in four halves-of-its-size triangles of equal area: the
    // corner at its right angle, the corner along x, the corner along y and
    // the middle one.
    const CellCounts counted = CountCells(shape, 12, [](const Vector3& p, const Vector3&) {
        const int triangle = static_cast<int>(std::floor(p.x / 10.0f + 0.05f)) - 1;
        const float size = static_cast<float>(triangle + 1);
        const float u = (p.x - 10.0f * size) / size, v = p.y / size;
        const int part = u > 0.5f ? 1 : (v > 0.5f ? 2 : (u + v < 0.5f ? 0 : 3));
        return triangle * 4 + part;
    });
    EXPECT_EQ(counted.outside, 0);
    EXPECT_LT(ChiSquare(counted.counts, {1, 1, 1, 1, 4, 4, 4, 4, 9, 9, 9, 9}), ChiSquareBound(12));
}

TEST(ShapeMesh, MeshesWithoutUsableTrianglesGiveNoSample)
{
    ShapeMesh onlyDegenerate;
    onlyDegenerate.AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    // Arrays filled by hand that do not agree: never read past the shortest.
    ShapeMesh ragged;
    ragged.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0)};
    ragged.normals = {Vector3(0, 0, 1)};
    ragged.cumulativeAreas = {0.5};
    ShapeMesh nanArea;
    nanArea.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    nanArea.normals = {Vector3(0, 0, 1)};
    nanArea.cumulativeAreas = {std::numeric_limits<double>::quiet_NaN()};

    for (const ShapeMesh* mesh : {&onlyDegenerate, &ragged, &nanArea}) {
        EffectRandom random(1, 0);
        Vector3 position(4, 4, 4), normal(5, 5, 5);
        EXPECT_FALSE(SampleShapeMesh(*mesh, random, position, normal));
        EXPECT_TRUE(position == Vector3(4, 4, 4));
        EXPECT_TRUE(normal == Vector3(5, 5, 5));

        EmitterShape shape;
        shape.kind = SHAPE_MESH;
        shape.mesh = mesh;
        shape.center = Vector3(1, 2, 3);
        const ShapeSample s = SampleShape(shape, random);
        EXPECT_TRUE(s.position == Vector3(1, 2, 3));
        EXPECT_TRUE(s.direction == Vector3(0, 1, 0));
    }
}

ModelVertex Vertex(float x, float y, float z)
{
    ModelVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

ModelFace Face(int a, int b, int c, int d = -1)
{
    ModelFace f;
    f.a = a;
    f.b = b;
    f.c = c;
    f.d = d;
    return f;
}

TEST(ShapeMeshBuilder, EngineModelFacesAndQuadsAsTheyAreDrawn)
{
    EngineModel model;
    ModelSubObject floor;
    // A 2 x 1 quadrilateral facing +y, a face naming a missing vertex, one
    // naming a missing fourth corner and a face without area.
    floor.vertices = {Vertex(0, 0, 0), Vertex(0, 0, 1), Vertex(2, 0, 1), Vertex(2, 0, 0)};
    floor.faces = {Face(0, 1, 2, 3), Face(0, 1, 9), Face(0, 1, 2, -7), Face(0, 0, 1)};
    ModelSubObject wall;
    wall.vertices = {Vertex(0, 0, 0), Vertex(0, 3, 0), Vertex(0, 0, 3)};
    wall.faces = {Face(0, 2, 1)};
    model.subObjects = {floor, wall};
    model.subObjectCount = 2;

    const ShapeMesh mesh = ShapeMeshFromEngineModel(model);
    ASSERT_EQ(mesh.TriangleCount(), 3u);
    EXPECT_DOUBLE_EQ(mesh.TotalArea(), 2.0 + 4.5);
    // The quadrilateral's halves a, b, c and c, d, a; normals as the model
    // computes them.
    EXPECT_TRUE(mesh.positions[3] == Vector3(2, 0, 1) && mesh.positions[4] == Vector3(2, 0, 0)
                && mesh.positions[5] == Vector3(0, 0, 0));
    EngineModel::ComputeFaceNormal(model.subObjects[0], 0);
    EngineModel::ComputeFaceNormal(model.subObjects[1], 0);
    const float* floorNormal = model.subObjects[0].faces[0].normal;
    const float* wallNormal = model.subObjects[1].faces[0].normal;
    EXPECT_TRUE(NearVector(mesh.normals[0], Vector3(floorNormal[0], floorNormal[1], floorNormal[2])));
    EXPECT_TRUE(NearVector(mesh.normals[1], Vector3(0, 1, 0)));
    EXPECT_TRUE(NearVector(mesh.normals[2], Vector3(wallNormal[0], wallNormal[1], wallNormal[2])));

    EmitterShape shape;
    shape.kind = SHAPE_MESH;
    shape.mesh = &mesh;
    ExpectSamplesOnMesh(mesh, shape, "engine model");

    EXPECT_EQ(ShapeMeshFromEngineModel(EngineModel()).TriangleCount(), 0u);
}

TEST(ShapeMeshBuilder, Md2FramesTakeTheirOwnPositionsAndFrontFaces)
{
    // move.md2: one triangle at x = -2, then +2, then +2, facing +z.
    const MeshModel moving = ReadMd2Fixture("move.md2");
    ASSERT_EQ(moving.objects.size(), 3u);
    for (int frame : {0, 1}) {
        const ShapeMesh mesh = ShapeMeshFromMd2Frame(moving, frame);
        ASSERT_EQ(mesh.TriangleCount(), 1u) << frame;
        EXPECT_TRUE(NearVector(mesh.normals[0], Vector3(0, 0, 1))) << frame;
        EXPECT_NEAR(mesh.TotalArea(), 2.0, 1e-6) << frame;
        const float middle = frame == 0 ? -2.0f : 2.0f;
        for (const Vector3& corner : mesh.positions)
            EXPECT_NEAR(corner.x, middle, 1.0f + 1e-6f) << frame;
    }
    for (int frame : {-1, 3})
        EXPECT_EQ(ShapeMeshFromMd2Frame(moving, frame).TriangleCount(), 0u) << frame;

    // animated.md2: a four-sided solid whose top rises with the frame. Each
    // front face agrees with the vertex normals the reader gives its corners
    // (which light the model), and the area grows with the frame.
    const MeshModel animated = ReadMd2Fixture("animated.md2");
    ASSERT_EQ(animated.objects.size(), 46u);
    const std::vector<MeshFace>& faces = animated.objects[0].faces;
    double lastArea = 0.0;
    for (int frame : {0, 20, 45}) {
        const MeshObject& object = animated.objects[static_cast<std::size_t>(frame)];
        const ShapeMesh mesh = ShapeMeshFromMd2Frame(animated, frame);
        ASSERT_EQ(mesh.TriangleCount(), 4u) << frame;
        for (std::size_t t = 0; t < 4; ++t) {
            Vector3 corners;
            for (int index : faces[t].vertexIndex) {
                const MeshVector& n = object.normals[static_cast<std::size_t>(index)];
                corners += Vector3(n.x, n.y, n.z);
            }
            EXPECT_GT(Dot(mesh.normals[t], corners), 0.0f) << frame << " " << t;
        }
        EXPECT_GT(mesh.TotalArea(), lastArea) << frame;
        lastArea = mesh.TotalArea();
    }
}

TEST(ShapeMeshBuilder, Model3dsMeshesFaceOutwardAndArePickedByArea)
{
    // two_boxes.3ds (written by assimp): a cube of side 2 at the origin and
    // a cube of side 1 around (3, 0, 0).
    MeshModel model;
    const std::vector<uint8_t> bytes = Fixture("3ds/two_boxes.3ds");
    ASSERT_FALSE(Read3ds(bytes.data(), bytes.size(), "two_boxes.3ds", false, model).failed);
    ASSERT_EQ(model.objects.size(), 2u);

    const ShapeMesh both = ShapeMeshFrom3ds(model);
    ASSERT_EQ(both.TriangleCount(), 24u);
    EXPECT_NEAR(both.TotalArea(), 24.0 + 6.0, 1e-4);
    for (std::size_t t = 0; t < both.TriangleCount(); ++t) {
        const Vector3 centre = both.positions[3 * t].x > 1.5f ? Vector3(3, 0, 0) : Vector3();
        EXPECT_GT(Dot(both.normals[t], both.positions[3 * t] - centre), 0.0f) << t;
    }

    const ShapeMesh small = ShapeMeshFrom3ds(model, 1);
    EXPECT_EQ(small.TriangleCount(), 12u);
    EXPECT_NEAR(small.TotalArea(), 6.0, 1e-4);
    EXPECT_EQ(ShapeMeshFrom3ds(model, 2).TriangleCount(), 0u);
    EXPECT_EQ(ShapeMeshFrom3ds(model, -2).TriangleCount(), 0u);

    // The big cube has four times the area of the small one.
    EmitterShape shape;
    shape.kind = SHAPE_MESH;
    shape.mesh = &both;
    const CellCounts counted =
        CountCells(shape, 2, [](const Vector3& p, const Vector3&) { return p.x > 1.5f ? 1 : 0; });
    EXPECT_LT(ChiSquare(counted.counts, {24, 6}), ChiSquareBound(2));
    ExpectSamplesOnMesh(both, shape, "two boxes");
}

TEST(ShapeMeshBuilder, FacesNamingMissingVerticesOrLyingCountsAreLeftOut)
{
    MeshModel model;
    MeshObject object;
    object.vertices = {MeshVector{0, 0, 0}, MeshVector{1, 0, 0}, MeshVector{0, 1, 0}};
    MeshFace good;
    good.vertexIndex[0] = 0;
    good.vertexIndex[1] = 1;
    good.vertexIndex[2] = 2;
    MeshFace beyond = good;
    beyond.vertexIndex[2] = 3;
    MeshFace negative = good;
    negative.vertexIndex[0] = -1;
    object.faces = {beyond, negative, good};
    // A face count larger than the faces there are.
    object.faceCount = 10;
    model.objects = {object};

    EXPECT_EQ(ShapeMeshFrom3ds(model).TriangleCount(), 1u);
    EXPECT_EQ(ShapeMeshFromMd2Frame(model, 0).TriangleCount(), 1u);
    // A face count smaller than the faces: only those are used.
    model.objects[0].faceCount = 2;
    EXPECT_EQ(ShapeMeshFrom3ds(model).TriangleCount(), 0u);
    model.objects[0].faceCount = -5;
    EXPECT_EQ(ShapeMeshFromMd2Frame(model, 0).TriangleCount(), 0u);
}

}
