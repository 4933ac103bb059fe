/*
 * Tests ComputeVertexNormals, which takes a mesh, a face list, a face count and a divisor, and
 * fills one normal per vertex. Each normal is the mean of Cross(A - C, C - B) over the faces that
 * use the vertex, divided by the divisor and made unit length. SlowNormals spells this rule out so
 * that a random mesh can be compared bit for bit. The other tests show three things: a divisor of
 * -1 turns every normal round, only the first face-count faces are used, and faces naming a vertex
 * outside the list are skipped.
 */
#include "models/mesh/MeshNormals.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Only the three corners are set; the rest of the face keeps its defaults.
MeshFace Face(int a, int b, int c)
{
    MeshFace face;
    face.vertexIndex[0] = a;
    face.vertexIndex[1] = b;
    face.vertexIndex[2] = c;
    return face;
}

// A flat square in the y = 0 plane made of two triangles.
MeshObject FlatSquare()
{
    MeshObject mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    mesh.faces = {Face(0, 1, 2), Face(0, 2, 3)};
    return mesh;
}

// The rule written out the slow way: for every vertex, every face in order.
std::vector<MeshVector> SlowNormals(const MeshObject& mesh, float divisor)
{
    std::vector<MeshVector> normals(mesh.vertices.size());
    for (size_t j = 0; j < mesh.vertices.size(); ++j) {
        MeshVector sum;
        int count = 0;
        for (const MeshFace& face : mesh.faces) {
            const int* v = face.vertexIndex;
            // A face that names vertex j twice still counts only once.
            if (v[0] != int(j) && v[1] != int(j) && v[2] != int(j))
                continue;
            const MeshVector &a = mesh.vertices[v[0]], &b = mesh.vertices[v[1]], &c = mesh.vertices[v[2]];
            // u is A - C and w is C - B. The three sums below add their cross product
            // unnormalised, so larger faces weigh more.
            const MeshVector u{a.x - c.x, a.y - c.y, a.z - c.z}, w{c.x - b.x, c.y - b.y, c.z - b.z};
            sum.x += u.y * w.z - u.z * w.y;
            sum.y += u.z * w.x - u.x * w.z;
            sum.z += u.x * w.y - u.y * w.x;
            ++count;
        }
        // A vertex used by no face keeps the zero vector.
        if (count == 0)
            continue;
        // Dividing by divisor * count takes the mean and, with a divisor of -1, also turns it
        // round.
        const float s = divisor * float(count);
        MeshVector n{sum.x / s, sum.y / s, sum.z / s};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A zero sum stays zero rather than being divided by 0. A length of exactly 1 is left
        // untouched, so the results can match the function's bit for bit.
        if (length != 0.0f && length != 1.0f)
            n = MeshVector{n.x * (1.0f / length), n.y * (1.0f / length), n.z * (1.0f / length)};
        normals[j] = n;
    }
    return normals;
}

} // namespace

TEST(MeshNormals, AFlatSquarePointsOneWayForMd2AndTheOtherFor3ds)
{
    // Cross(A - C, C - B) of (0,0,0), (1,0,0), (1,0,1) is (0, 1, 0).
    struct Case {
        float divisor;
        float y;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}}) {
        MeshObject mesh = FlatSquare();
        ComputeVertexNormals(mesh, mesh.faces, 2, c.divisor);
        ASSERT_EQ(mesh.normals.size(), 4u);
        for (const MeshVector& n : mesh.normals) {
            EXPECT_FLOAT_EQ(n.x, 0.0f) << "divisor " << c.divisor;
            EXPECT_FLOAT_EQ(n.y, c.y) << "divisor " << c.divisor;
            EXPECT_FLOAT_EQ(n.z, 0.0f) << "divisor " << c.divisor;
        }
    }
}

TEST(MeshNormals, GivesTheSameValuesAsTheRuleVertexByVertex)
{
    // A fixed seed makes the random mesh the same on every run. Faces may repeat a vertex and so
    // have no area.
    std::srand(3);
    MeshObject mesh;
    for (int i = 0; i < 40; ++i)
        mesh.vertices.push_back(MeshVector{float(std::rand() % 100) / 7.0f, float(std::rand() % 100) / 11.0f,
                                           float(std::rand() % 100) / 13.0f});
    for (int i = 0; i < 90; ++i)
        mesh.faces.push_back(Face(std::rand() % 40, std::rand() % 40, std::rand() % 40));
    for (float divisor : {1.0f, -1.0f}) {
        // The mesh's normals are overwritten on each pass.
        ComputeVertexNormals(mesh, mesh.faces, 90, divisor);
        std::vector<MeshVector> expected = SlowNormals(mesh, divisor);
        for (size_t j = 0; j < expected.size(); ++j) {
            // Exactly: the same sums in the same order.
            EXPECT_EQ(mesh.normals[j].x, expected[j].x) << j;
            EXPECT_EQ(mesh.normals[j].y, expected[j].y) << j;
            EXPECT_EQ(mesh.normals[j].z, expected[j].z) << j;
        }
    }
}

TEST(MeshNormals, LyingIndicesAndFaceCountsAreIgnored)
{
    MeshObject mesh = FlatSquare();
    mesh.vertices.push_back(MeshVector{5, 5, 5}); // no face uses it
    std::vector<MeshFace> faces = mesh.faces;
    // 99 is past the five vertices and -1 comes before the first one. Both of these faces are
    // skipped.
    faces.push_back(Face(0, 1, 99));
    faces.push_back(Face(-1, 1, 2));
    // 1000 exceeds the four faces in the list, and only those four are used.
    ComputeVertexNormals(mesh, faces, 1000, 1.0f);
    ASSERT_EQ(mesh.normals.size(), 5u);
    EXPECT_FLOAT_EQ(mesh.normals[0].y, 1.0f);
    EXPECT_FLOAT_EQ(mesh.normals[4].x, 0.0f);
    EXPECT_FLOAT_EQ(mesh.normals[4].y, 0.0f);
    EXPECT_FLOAT_EQ(mesh.normals[4].z, 0.0f);

    // Only the first face counts: vertex 3 is used by none of them.
    ComputeVertexNormals(mesh, faces, 1, 1.0f);
    EXPECT_FLOAT_EQ(mesh.normals[2].y, 1.0f);
    EXPECT_FLOAT_EQ(mesh.normals[3].y, 0.0f);
}
