// Rebuilding the shadow volume of a closed caster of 20,000 triangles (a
// sphere of 100 slices and 100 stacks) lit from above and to the side, as a
// static caster does after it moved: normals kept from the first build, the
// edges of the lit half paired, the silhouette placed and extruded.
#include "models/mesh/MeshModel.h"
#include "scene/ObjectPlacement.h"
#include "scene/ShadowVolume.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

MeshObject Sphere(int slices, int stacks)
{
    MeshObject mesh;
    for (int j = 0; j <= stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const float theta = 3.14159265f * j / stacks, phi = 2 * 3.14159265f * i / slices;
            mesh.vertices.push_back({std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
        }
    auto at = [&](int i, int j) { return j * slices + i % slices; };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            MeshFace a, b;
            const int q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            a.vertexIndex[0] = q[0], a.vertexIndex[1] = q[1], a.vertexIndex[2] = q[2];
            b.vertexIndex[0] = q[0], b.vertexIndex[1] = q[2], b.vertexIndex[2] = q[3];
            mesh.faces.push_back(a);
            mesh.faces.push_back(b);
        }
    mesh.vertexCount = static_cast<int>(mesh.vertices.size());
    mesh.faceCount = static_cast<int>(mesh.faces.size());
    return mesh;
}

void BM_RebuildCasterOf20000Faces(benchmark::State& state)
{
    const MeshObject sphere = Sphere(100, 100);
    ObjectPlacement placement;
    placement.SetScale({3, 3, 3});
    placement.SetRotationAngle(30);
    placement.SetPosition({5, 10, -2});
    const Vector3 light(40, 100, 20);
    ShadowVolume volume;
    volume.BuildFromMesh(sphere, sphere, sphere, 0.0f, light, placement);
    for (auto _ : state) {
        volume.BuildFromMesh(sphere, sphere, sphere, 0.0f, light, placement);
        benchmark::DoNotOptimize(volume.Triangles().data());
    }
    state.counters["faces"] = static_cast<double>(sphere.faces.size());
    state.counters["edges"] = volume.EdgeCount();
    state.counters["volume vertices"] = volume.VertexCount();
}
BENCHMARK(BM_RebuildCasterOf20000Faces)->Unit(benchmark::kMillisecond);

} // namespace
