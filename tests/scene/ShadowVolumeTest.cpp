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
#include <map>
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

// Every side quad runs from a silhouette vertex p, nudged away from the light
// (the near cap's corner), to p pushed 1000 times its distance away from it;
// returns the p of the quads' first corners.
std::vector<Vector3> ExpectSidesExtrudedFromTheLight(const ShadowVolume& volume, const std::vector<Vector3>& placed,
                                                     const Vector3& light)
{
    std::vector<Vector3> corners;
    auto source = [&](const Vector3& nearCorner) {
        for (const Vector3& p : placed)
            if (Near(nearCorner, p + (p - light) * ShadowVolume::NEAR_CAP_OFFSET))
                return p;
        ADD_FAILURE() << "no vertex under " << nearCorner.x << " " << nearCorner.y << " " << nearCorner.z;
        return nearCorner;
    };
    const std::vector<Vector3>& v = volume.Triangles();
    EXPECT_EQ(volume.SideVertexCount() % 6, 0u);
    for (size_t q = 0; q + 5 < volume.SideVertexCount(); q += 6) {
        SCOPED_TRACE(q);
        const Vector3 a = source(v[q]), b = source(v[q + 1]);
        EXPECT_TRUE(Near(v[q + 2], a + (a - light) * 1000.0f));
        EXPECT_TRUE(Near(v[q + 3], v[q + 1]));
        EXPECT_TRUE(Near(v[q + 4], b + (b - light) * 1000.0f));
        EXPECT_TRUE(Near(v[q + 5], v[q + 2]));
        corners.push_back(a);
    }
    return corners;
}

// The volume is closed and every triangle faces into it: each directed edge
// is met once in each direction, and the signed volume is negative.
void ExpectClosedAndFacingInwards(const ShadowVolume& volume)
{
    const std::vector<Vector3>& v = volume.Triangles();
    ASSERT_EQ(v.size() % 3, 0u);
    std::map<std::array<float, 6>, int> directed;
    double signedVolume = 0;
    for (size_t t = 0; t < v.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const Vector3& a = v[t + e];
            const Vector3& b = v[t + (e + 1) % 3];
            ++directed[{a.x, a.y, a.z, b.x, b.y, b.z}];
        }
        const double ax = v[t].x, ay = v[t].y, az = v[t].z, bx = v[t + 1].x, by = v[t + 1].y, bz = v[t + 1].z,
                     cx = v[t + 2].x, cy = v[t + 2].y, cz = v[t + 2].z;
        signedVolume += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    for (const auto& [edge, count] : directed) {
        const std::array<float, 6> back = {edge[3], edge[4], edge[5], edge[0], edge[1], edge[2]};
        auto found = directed.find(back);
        ASSERT_TRUE(found != directed.end() && found->second == count)
            << "open edge " << edge[0] << " " << edge[1] << " " << edge[2] << " to " << edge[3] << " " << edge[4]
            << " " << edge[5];
    }
    EXPECT_LT(signedVolume, 0.0);
}

std::vector<Vector3> Points(const MeshObject& mesh)
{
    std::vector<Vector3> points;
    for (const MeshVector& p : mesh.vertices)
        points.emplace_back(p.x, p.y, p.z);
    return points;
}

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

TEST(ShadowVolume, SilhouetteOfLitTrianglesIsExtrudedAwayFromTheLightAndCapped)
{
    const MeshObject square = Square();
    ObjectPlacement placement;
    ShadowVolume volume;
    volume.BuildFromMesh(square, square, square, 0.0f, ABOVE, placement);
    // The shared diagonal gives no quad: four quads, and each lit face a
    // near and a far cap.
    EXPECT_EQ(volume.SideVertexCount(), 24u);
    EXPECT_EQ(volume.VertexCount(), 24u + 2 * 6);
    const std::vector<Vector3>& v = volume.Triangles();
    for (size_t q = 0; q < 24; q += 6)
        EXPECT_FALSE((Near(v[q], {0, 0, 0}) && Near(v[q + 1], {1, 0, 1}))
                     || (Near(v[q], {1, 0, 1}) && Near(v[q + 1], {0, 0, 0})));
    ExpectSidesExtrudedFromTheLight(volume, Points(square), ABOVE);
    ExpectClosedAndFacingInwards(volume);

    const MeshObject one = Mesh(square.vertices, {{{0, 2, 1}}});
    ShadowVolume single;
    single.BuildFromMesh(one, one, one, 0.0f, ABOVE, placement);
    EXPECT_EQ(single.VertexCount(), 18u + 6);
    ExpectClosedAndFacingInwards(single);

    // A closed box lit from above and one side: its silhouette runs round
    // the two lit faces, and the near cap lies just inside them.
    const MeshObject box = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                                {{{0, 2, 1}}, {{0, 3, 2}}, {{4, 5, 6}}, {{4, 6, 7}}, {{0, 1, 5}}, {{0, 5, 4}},
                                 {{3, 7, 6}}, {{3, 6, 2}}, {{0, 4, 7}}, {{0, 7, 3}}, {{1, 2, 6}}, {{1, 6, 5}}});
    const Vector3 light(10, 20, 0.5f);
    ShadowVolume closed;
    closed.BuildFromMesh(box, box, box, 0.0f, light, placement);
    EXPECT_EQ(closed.SideVertexCount(), 6u * 6);
    EXPECT_EQ(closed.VertexCount(), 6u * 6 + 4 * 6);
    ExpectSidesExtrudedFromTheLight(closed, Points(box), light);
    ExpectClosedAndFacingInwards(closed);
}

// A fold: two lit triangles on the same side of their common edge, both
// running 0 to 1 along it, as where a cloth folds over. Their edge records
// pair, but the volume needs a quad on each to stay closed.
TEST(ShadowVolume, FacesMeetingTheSameWayAtAnEdgeStillCloseTheVolume)
{
    const MeshObject fold = Mesh({{0, 0, 0}, {1, 0, 0}, {0.5f, 0, -1}, {0.5f, 0.5f, -1}}, {{{0, 1, 2}}, {{0, 1, 3}}});
    ObjectPlacement placement;
    ShadowVolume volume;
    volume.BuildFromMesh(fold, fold, fold, 0.0f, ABOVE, placement);
    EXPECT_EQ(volume.SideVertexCount(), 6u * 6);
    ExpectSidesExtrudedFromTheLight(volume, Points(fold), ABOVE);
    ExpectClosedAndFacingInwards(volume);
}

TEST(ShadowVolume, AFaceIsLitByTheDirectionFromItToTheLight)
{
    // The square's normal is (0, 1, 0); placed at height 10, only a light
    // higher than 10.1 is on its lit side, wherever the origin is.
    const MeshObject square = Square();
    ObjectPlacement placement;
    placement.SetPosition({100, 10, 0});
    struct Case {
        const char* name;
        Vector3 light;
        bool lit;
    };
    const Case cases[] = {{"above", {100, 50, 0}, true},        {"above, off to the side", {-50, 11, 0}, true},
                          {"below, above the origin", {100, 5, 0}, false}, {"level", {0, 10, 0}, false},
                          {"just under the threshold", {50, 10.09f, 0}, false}, {"at it", {50, 10.1f, 0}, true},
                          {"under the origin", {100, -5, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowVolume volume;
        volume.BuildFromMesh(square, square, square, 0.0f, c.light, placement);
        EXPECT_EQ(volume.VertexCount(), c.lit ? 36u : 0u);
        EXPECT_EQ(volume.EdgeCount(), c.lit ? 5u : 0u);
    }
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
    const Vector3 light(0, 1000, 0);
    ShadowVolume volume;
    volume.BuildFromMesh(one, one, later, 0.25f, light, placement);
    ASSERT_EQ(volume.SideVertexCount(), 18u);
    // Scaled by 2, turned a quarter about y ((x, z) to (z, -x)), moved by 10
    // in x, and a quarter of the way up to the later frame.
    const std::vector<Vector3> placed = {{10, 2, -2}, {10, 2, 0}, {12, 2, 0}};
    const std::vector<Vector3> corners = ExpectSidesExtrudedFromTheLight(volume, placed, light);
    for (const Vector3& expected : placed)
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [&](const Vector3& v) { return Near(v, expected); }))
            << expected.x << " " << expected.y << " " << expected.z;
    ExpectClosedAndFacingInwards(volume);
}

TEST(ShadowVolume, LitFacesFollowTheCurrentTurnAndFrame)
{
    // A wall facing +x at first, lit from +x.
    const MeshObject wall = Mesh({{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{{0, 1, 2}}, {{0, 2, 3}}});
    const Vector3 light(50, 0.5f, 0.5f);
    ObjectPlacement placement;
    ShadowVolume volume;
    volume.BuildFromMesh(wall, wall, wall, 0.0f, light, placement);
    EXPECT_EQ(volume.VertexCount(), 36u);
    // Turned half round it faces -x, away from the light.
    placement.SetRotationAngle(180);
    volume.BuildFromMesh(wall, wall, wall, 0.0f, light, placement);
    EXPECT_EQ(volume.VertexCount(), 0u);
    // Unturned, in a frame mirrored through z = 0.5 it faces -x as well; the
    // faces come from the first frame, the normals from the frame shown.
    placement.SetRotationAngle(0);
    MeshObject mirrored = wall;
    for (MeshVector& p : mirrored.vertices)
        p.z = 1 - p.z;
    volume.BuildFromMesh(wall, mirrored, mirrored, 0.0f, light, placement);
    EXPECT_EQ(volume.VertexCount(), 0u);
    volume.BuildFromMesh(wall, wall, mirrored, 0.75f, light, placement);
    EXPECT_EQ(volume.VertexCount(), 0u);
    volume.BuildFromMesh(wall, wall, mirrored, 0.25f, light, placement);
    EXPECT_EQ(volume.VertexCount(), 36u);
}

TEST(ShadowVolume, MeshFacesOutsideTheVerticesAreSkipped)
{
    const MeshObject bad = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {{{0, 2, 1}}, {{0, 9, 1}}, {{-1, 2, 1}}});
    ObjectPlacement placement;
    ShadowVolume volume;
    volume.BuildFromMesh(bad, bad, bad, 0.0f, ABOVE, placement);
    EXPECT_EQ(volume.VertexCount(), 24u);
    // A later frame with fewer vertices places none of the faces.
    const MeshObject fewer = Mesh({{0, 0, 0}, {1, 0, 0}}, {});
    volume.BuildFromMesh(bad, bad, fewer, 0.5f, ABOVE, placement);
    EXPECT_EQ(volume.VertexCount(), 0u);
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
    ASSERT_EQ(volume.VertexCount(), 18u + 6);
    // The long arm (3, 0, 0) is scaled to 6 and turned to -z; each corner is
    // pushed along its own line from the light.
    std::vector<Vector3> placed = {{0, 5, 0}, {1, 5, 0}, {0, 5, -6}};
    EXPECT_EQ(ExpectSidesExtrudedFromTheLight(volume, placed, ABOVE).size(), 3u);
    ExpectClosedAndFacingInwards(volume);

    // Quads add four edges and two triangles to each cap; unlit faces none.
    ModelVertex corner;
    corner.x = 3, corner.z = 1;
    sub.vertices.push_back(corner);
    placed.push_back({1, 5, -6});
    ModelFace quad;
    quad.a = 0, quad.b = 1, quad.c = 3, quad.d = 2;
    sub.faces.assign(1, quad);
    volume.BuildFromModel(sub, ABOVE, placement);
    EXPECT_EQ(volume.EdgeCount(), 4u);
    EXPECT_EQ(volume.VertexCount(), 24u + 12);
    ExpectSidesExtrudedFromTheLight(volume, placed, ABOVE);
    ExpectClosedAndFacingInwards(volume);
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
    // single.md2 is lit from +z, so its triangle winds clockwise seen from
    // there: the volume takes it as facing -z.
    const Vector3 front(0, 0, -100);
    object.UpdateShadowVolume(front, 0.0f);
    ASSERT_EQ(object.ShadowVolumes().size(), 1u);
    EXPECT_EQ(object.ShadowVolumes()[0].VertexCount(), 0u);
    EXPECT_TRUE(object.IsShadowDirty());
    for (int request = 0; request < 3; ++request) {
        object.UpdateShadowVolume(front, 0.0f);
        EXPECT_EQ(object.ShadowVolumes()[0].VertexCount(), 24u) << request;
        EXPECT_TRUE(object.IsShadowDirty());
    }
}

// move.md2: one triangle centred at x = -2 in frame 0 and x = +2 in frame 1,
// 200 ms a frame. The volume shows the frame a Draw at the same time shows,
// whatever time the last Draw had.
TEST(ShadowVolume, AnimatedVolumeFollowsTheTimeOfTheFrameBeingDrawn)
{
    GameObject3D object;
    {
        CaptureOutput quiet;
        object.LoadMd2Object(MORVA_TEST_DATA "/md2/move.md2", nullptr);
    }
    ASSERT_EQ(object.GetMd2()->NextFrame(), 1);
    const Vector3 front(0, 0, -100);
    object.UpdateShadowVolume(front, 0.0f);
    struct Case {
        float now;
        float x;
    };
    for (const Case& c : {Case{0, -2}, Case{50, -1}, Case{100, 0}, Case{150, 1}, Case{199, 1.98f}, Case{400, 2}}) {
        SCOPED_TRACE(c.now);
        object.UpdateShadowVolume(front, c.now);
        const ShadowVolume& volume = object.ShadowVolumes().at(0);
        ASSERT_EQ(volume.SideVertexCount(), 18u);
        float sum = 0;
        for (size_t q = 0; q < 18; q += 6)
            sum += volume.Triangles()[q].x;
        // The near corners lie a thousandth of their distance from the light
        // further out.
        EXPECT_NEAR(sum / 3, c.x * (1 + ShadowVolume::NEAR_CAP_OFFSET), 0.02f);
    }
}
