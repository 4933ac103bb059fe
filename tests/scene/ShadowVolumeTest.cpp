// Shadow-volume building without a window: edge pairing, the silhouette, the
// extrusion and the placement of the volume.
#include "CaptureOutput.h"
#include "models/EngineModel.h"
#include "models/Md2Object.h"
#include "models/mesh/MeshModel.h"
#include "scene/GameObject3D.h"
#include "scene/ObjectPlacement.h"
#include "scene/ShadowVolume.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// The straightforward pairing: search the whole list for the first unpaired
// record of the pair.
void AddEdgeLinear(std::vector<ShadowEdge>& edges, uint32_t a, uint32_t b)
{
    for (ShadowEdge& e : edges)
        if (e.unpaired == 1 && ((e.a == a && e.b == b) || (e.a == b && e.b == a))) {
            e.unpaired = 0;
            return;
        }
    edges.push_back(ShadowEdge{a, b, 1});
}

MeshObject Mesh(std::vector<MeshVector> vertices, std::vector<std::array<int, 3>> faces)
{
    MeshObject mesh;
    mesh.vertices = std::move(vertices);
    for (const auto& f : faces) {
        MeshFace face;
        std::copy(f.begin(), f.end(), face.vertexIndex);
        mesh.faces.push_back(face);
    }
    mesh.vertexCount = static_cast<int>(mesh.vertices.size());
    mesh.faceCount = static_cast<int>(mesh.faces.size());
    return mesh;
}

// Two triangles facing +y over the unit square, sharing the edge 0-2.
MeshObject Square()
{
    return Mesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{{0, 2, 1}}, {{0, 3, 2}}});
}

bool Near(const Vector3& a, const Vector3& b)
{
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f;
}

const Vector3 ABOVE(0, 100, 0);

} // namespace

TEST(ShadowVolume, PairsEdgesAsTheLinearSearchDoesOnRandomMeshes)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Few vertices, so edges meet two, three and more faces.
        const uint32_t vertexCount = 3 + random() % 12;
        ShadowVolume volume;
        std::vector<ShadowEdge> expected;
        for (int face = 0; face < 200; ++face) {
            const uint32_t v[3] = {static_cast<uint32_t>(random() % vertexCount),
                                   static_cast<uint32_t>(random() % vertexCount),
                                   static_cast<uint32_t>(random() % vertexCount)};
            for (int c = 0; c < 3; ++c) {
                volume.AddEdge(v[c], v[(c + 1) % 3]);
                AddEdgeLinear(expected, v[c], v[(c + 1) % 3]);
            }
        }
        ASSERT_EQ(volume.EdgeCount(), expected.size()) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i) {
            const ShadowEdge& got = volume.Edges()[i];
            ASSERT_TRUE(got.a == expected[i].a && got.b == expected[i].b && got.unpaired == expected[i].unpaired)
                << "round " << round << " edge " << i;
        }
        volume.Clear();
        EXPECT_EQ(volume.EdgeCount(), 0u);
    }
}

TEST(ShadowVolume, ThirdFaceOnAnEdgeAppendsAFreshUnpairedRecord)
{
    ShadowVolume volume;
    volume.AddEdge(1, 2);
    volume.AddEdge(2, 1);
    volume.AddEdge(1, 2);
    ASSERT_EQ(volume.EdgeCount(), 2u);
    EXPECT_EQ(volume.Edges()[0].unpaired, 0u);
    EXPECT_EQ(volume.Edges()[1].unpaired, 1u);
}

TEST(ShadowVolume, SilhouetteOfLitTrianglesIsExtrudedAwayFromTheLight)
{
    const MeshObject square = Square();
    ObjectPlacement placement;
    ShadowVolume volume;
    volume.BuildFromMesh(square, square, square, 0.0f, ABOVE, placement);
    // The shared diagonal gives no quad: four edges, eight triangles.
    EXPECT_EQ(volume.VertexCount(), 24u);
    const std::vector<Vector3>& v = volume.Triangles();
    for (size_t q = 0; q < v.size(); q += 6) {
        SCOPED_TRACE(q);
        const Vector3 a = v[q], b = v[q + 1];
        EXPECT_FALSE((Near(a, {0, 0, 0}) && Near(b, {1, 0, 1})) || (Near(a, {1, 0, 1}) && Near(b, {0, 0, 0})));
        EXPECT_TRUE(Near(v[q + 2], a + (a - ABOVE) * 1000.0f));
        EXPECT_TRUE(Near(v[q + 3], b));
        EXPECT_TRUE(Near(v[q + 4], b + (b - ABOVE) * 1000.0f));
        EXPECT_TRUE(Near(v[q + 5], v[q + 2]));
    }

    const MeshObject one = Mesh(square.vertices, {{{0, 2, 1}}});
    ShadowVolume single;
    single.BuildFromMesh(one, one, one, 0.0f, ABOVE, placement);
    EXPECT_EQ(single.VertexCount(), 18u);
}

TEST(ShadowVolume, FacesBelowTheLitThresholdGiveAnEmptyVolume)
{
    const MeshObject square = Square();
    ObjectPlacement placement;
    struct Case {
        const char* name;
        Vector3 light;
    };
    // The normal is (0, 1, 0): lit from a light position whose y is 0.1 or more.
    const Case cases[] = {{"below", {0, -100, 0}}, {"side", {100, 0, 0}}, {"just under", {50, 0.099f, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowVolume volume;
        volume.BuildFromMesh(square, square, square, 0.0f, c.light, placement);
        EXPECT_EQ(volume.VertexCount(), 0u);
        EXPECT_EQ(volume.EdgeCount(), 0u);
    }
    ShadowVolume atThreshold;
    atThreshold.BuildFromMesh(square, square, square, 0.0f, {50, 0.1f, 0}, placement);
    EXPECT_EQ(atThreshold.VertexCount(), 24u);
}

TEST(ShadowVolume, MeshVolumeIsPlacedLikeTheDrawnObjectAndInterpolated)
{
    const MeshObject one = Mesh({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, {{{1, 2, 0}}});
    MeshObject later = one;
    for (MeshVector& p : later.vertices)
        p.y += 4;
    ObjectPlacement placement;
    placement.SetScale({2, 2, 2});
    placement.SetRotationAngle(90);
    placement.SetPosition({10, 0, 0});
    ShadowVolume volume;
    volume.BuildFromMesh(one, one, later, 0.25f, {0, 1000, 0}, placement);
    ASSERT_EQ(volume.VertexCount(), 18u);
    // Scaled by 2, turned a quarter about y ((x, z) to (z, -x)), moved by 10
    // in x, and a quarter of the way up to the later frame.
    std::vector<Vector3> nearCorners;
    for (size_t q = 0; q < 18; q += 6)
        nearCorners.push_back(volume.Triangles()[q]);
    for (const Vector3& expected : {Vector3(10, 2, -2), Vector3(10, 2, 0), Vector3(12, 2, 0)})
        EXPECT_TRUE(std::any_of(nearCorners.begin(), nearCorners.end(),
                                [&](const Vector3& v) { return Near(v, expected); }))
            << expected.x << " " << expected.y << " " << expected.z;
}

TEST(ShadowVolume, MeshNormalsAreKeptFromTheFirstBuild)
{
    const MeshObject square = Square();
    ObjectPlacement placement;
    ShadowVolume volume;
    volume.BuildFromMesh(square, square, square, 0.0f, ABOVE, placement);
    EXPECT_FALSE(volume.IsFirstBuild());
    // Turned upside down, the faces still count as lit by the stored normals.
    placement.SetRotationAngle(180);
    const MeshObject flipped = Mesh(square.vertices, {{{0, 1, 2}}, {{0, 2, 3}}});
    volume.BuildFromMesh(flipped, square, square, 0.0f, ABOVE, placement);
    EXPECT_EQ(volume.VertexCount(), 24u);
}

TEST(ShadowVolume, MeshFacesOutsideTheVerticesAreSkipped)
{
    const MeshObject bad = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {{{0, 2, 1}}, {{0, 9, 1}}, {{-1, 2, 1}}});
    ObjectPlacement placement;
    ShadowVolume volume;
    volume.BuildFromMesh(bad, bad, bad, 0.0f, ABOVE, placement);
    EXPECT_EQ(volume.VertexCount(), 18u);
}

TEST(ShadowVolume, ModelVolumeIsTurnedScaledAndMovedWithItsObject)
{
    ModelSubObject sub;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(3, 0, 0)}) {
        ModelVertex v;
        v.x = p.x, v.y = p.y, v.z = p.z;
        sub.vertices.push_back(v);
    }
    ModelFace face;
    face.a = 0, face.b = 1, face.c = 2;
    sub.faces.push_back(face);
    ObjectPlacement placement;
    placement.SetScale({2, 1, 1});
    placement.SetRotationAngle(90);
    placement.SetPosition({0, 5, 0});
    ShadowVolume volume;
    volume.BuildFromModel(sub, ABOVE, placement);
    EXPECT_FLOAT_EQ(sub.faces[0].normal[1], 1.0f);
    ASSERT_EQ(volume.VertexCount(), 18u);
    // The long arm (3, 0, 0) is scaled to 6 and turned to -z.
    const Vector3 placed[3] = {{0, 5, 0}, {1, 5, 0}, {0, 5, -6}};
    const Vector3 direction = placed[0] - ABOVE;
    EXPECT_TRUE(Near(volume.ExtrusionDirection(), direction));
    for (size_t q = 0; q < 18; q += 6) {
        const Vector3& a = volume.Triangles()[q];
        EXPECT_TRUE(std::any_of(std::begin(placed), std::end(placed), [&](const Vector3& p) { return Near(a, p); }))
            << a.x << " " << a.y << " " << a.z;
        EXPECT_TRUE(Near(volume.Triangles()[q + 2], a + direction * 1000.0f));
    }

    // Quads add four edges; unlit faces none.
    ModelVertex corner;
    corner.x = 3, corner.z = 1;
    sub.vertices.push_back(corner);
    ModelFace quad;
    quad.a = 0, quad.b = 1, quad.c = 3, quad.d = 2;
    sub.faces.assign(1, quad);
    volume.BuildFromModel(sub, ABOVE, placement);
    EXPECT_EQ(volume.EdgeCount(), 4u);
    EXPECT_EQ(volume.VertexCount(), 24u);
    volume.BuildFromModel(sub, Vector3(0, -100, 0), placement);
    EXPECT_EQ(volume.VertexCount(), 0u);
}

TEST(ShadowVolume, AnimatedModelSkipsOnlyItsFirstRebuildRequest)
{
    GameObject3D object;
    {
        CaptureOutput quiet;
        object.LoadMd2Object(MORVA_TEST_DATA "/md2/single.md2", nullptr);
    }
    ASSERT_FALSE(object.GetMd2()->model.objects.empty());
    object.UpdateShadowVolume(ABOVE);
    ASSERT_EQ(object.ShadowVolumes().size(), 1u);
    EXPECT_TRUE(object.ShadowVolumes()[0].IsFirstBuild());
    EXPECT_TRUE(object.IsShadowDirty());
    for (int request = 0; request < 3; ++request) {
        object.UpdateShadowVolume(ABOVE);
        EXPECT_FALSE(object.ShadowVolumes()[0].IsFirstBuild()) << request;
        EXPECT_TRUE(object.IsShadowDirty());
    }
}
