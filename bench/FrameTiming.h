#pragma once

// The timing of one frame on the drawing thread, for the benchmarks that
// draw: wall time to the end of glFinish and this thread's CPU time.
#include "DemoScene.h"

#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

// CPU seconds of this thread: the engine's work and the GL driver's vertex
// work run here, the rasterizer on threads of its own, and other processes on
// a shared machine do not count.
inline double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct FrameTimes {
    double wall = 0;   // seconds from the clear to the end of glFinish
    double thread = 0; // CPU seconds of this thread in that time
};

// One frame: clear, camera, `draw`, and the wait for GL to finish.
template <class Draw>
FrameTimes TimedFrame(Draw draw)
{
    auto start = std::chrono::steady_clock::now();
    double cpu = ThreadSeconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyDemoCamera();
    draw();
    glFinish();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ThreadSeconds() - cpu};
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Runs `first` and `second` once each and returns what each returned; the
// one going first alternates from call to call (through `firstGoesFirst`), so
// that both see the same load of a shared machine.
template <class First, class Second>
auto TakeTurns(bool& firstGoesFirst, First first, Second second) -> std::pair<decltype(first()), decltype(second())>
{
    decltype(first()) a{};
    decltype(second()) b{};
    if (firstGoesFirst)
        a = first();
    b = second();
    if (!firstGoesFirst)
        a = first();
    firstGoesFirst = !firstGoesFirst;
    return {a, b};
}
