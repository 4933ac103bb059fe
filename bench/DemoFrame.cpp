// Whole frames of the Particle System Demo as a user sees them: the demo is
// set up as its program does (full screen, 1024x768) and DrawFrame, swap
// included, is timed frame by frame. Reports the median of 300 frames.
// Needs a display.
#include "ParticleSystem.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

namespace {

void BM_DemoFrame(benchmark::State& state)
{
    SDL_Init(0);
    std::streambuf* console = std::cout.rdbuf(nullptr);
    auto demo = std::make_unique<ParticleSystem>();
    demo->Init();
    std::cout.rdbuf(console);
    // The first frames load nothing but warm the caches and the driver.
    for (int i = 0; i < 30; ++i)
        demo->DrawFrame();

    std::vector<double> frames;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        demo->DrawFrame();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        frames.push_back(took.count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
    demo.reset();
}
BENCHMARK(BM_DemoFrame)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
