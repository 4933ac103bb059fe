// Cost per call of the hot math operations: the matrix product on its affine
// fast path and on the full path, the general inverse, placing a point with
// the transform helpers and the frustum's box test.
#include "scene/Frustum.h"
#include "scene/Matrix4.h"
#include "scene/Transform.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

Matrix4 AffineMatrix(float degrees, float shift)
{
    Matrix4 rotation, move;
    rotation.SetRotationAxis(degrees, Vector3(1, 2, 3));
    move.SetTranslation(Vector3(shift, -shift, 2 * shift));
    return move * rotation;
}

Matrix4 ProjectiveMatrix(float degrees)
{
    Matrix4 projection;
    projection.SetPerspective(45, 4.0f / 3.0f, 1, 1500);
    return projection * AffineMatrix(degrees, 3);
}

// Products over a batch of matrices, so the figure is the product's own cost
// rather than the loop's; "per_product" is the time of one product.
const int BATCH = 64;

void RunProducts(benchmark::State& state, Matrix4 (*make)(float degrees))
{
    std::vector<Matrix4> a, b, r(BATCH);
    for (int i = 0; i < BATCH; ++i) {
        a.push_back(make(static_cast<float>(i)));
        b.push_back(make(static_cast<float>(90 - i)));
    }
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i)
            r[i] = a[i] * b[i];
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_product"] =
        benchmark::Counter(BATCH, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

Matrix4 MakeAffine(float degrees)
{
    return AffineMatrix(degrees, degrees * 0.1f);
}

void BM_Matrix4ProductAffine(benchmark::State& state)
{
    RunProducts(state, MakeAffine);
}
// The machine may be shared: the fastest repetition is the product's cost,
// slower ones measure the neighbours. Run with --benchmark_repetitions=N.
double Fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_Matrix4ProductAffine)->ComputeStatistics("min", Fastest);

void BM_Matrix4ProductFull(benchmark::State& state)
{
    RunProducts(state, ProjectiveMatrix);
}
BENCHMARK(BM_Matrix4ProductFull)->ComputeStatistics("min", Fastest);

void BM_Matrix4Inverse(benchmark::State& state)
{
    Matrix4 a = ProjectiveMatrix(70);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        Matrix4 r = a.Inverse();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Matrix4Inverse);

void BM_TransformPoint(benchmark::State& state)
{
    Matrix4 m = AffineMatrix(40, 5);
    Vector3 v(1, 2, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        Transform::TransformPoint(m, v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_TransformPoint);

// The demo's view: the default camera under the window's perspective. Three
// boxes cover the three outcomes (inside, crossing a plane, outside early).
void BM_BoxVisibility(benchmark::State& state)
{
    Matrix4 projection, view;
    projection.SetPerspective(45, 4.0f / 3.0f, 1, 1500);
    // Looking from (0, 0, 50) down -z.
    view.SetTranslation(Vector3(0, 0, -50));
    Frustum f;
    f.ExtractFrom(projection.m, view.m);
    const float boxes[3][6] = {{-2, -2, -2, 2, 2, 2}, {-2, -2, -2, 400, 2, 2}, {-2, -2, 60, 2, 2, 70}};
    int i = 0;
    for (auto _ : state) {
        const float* b = boxes[i];
        benchmark::DoNotOptimize(f.BoxVisibility(b[0], b[1], b[2], b[3], b[4], b[5]));
        i = i == 2 ? 0 : i + 1;
    }
}
BENCHMARK(BM_BoxVisibility);

} // namespace
