// DrawWindows with 20 visible windows of 10 widgets each (4 push buttons, 3
// toggle buttons, 3 static texts) in a 1024 x 768 window, glFinish included so
// the figure is the whole frame's cost on the GL driver at hand. Needs a
// display; run from the repository root (./run bench GuiDraw does both).
// The "allocations" counter is the number of heap allocations per frame.
#include "core/Managers.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>

namespace {

std::atomic<long> allocations{0};

const int WINDOW_COUNT = 20;
const int COLUMNS = 5;

// The engine's managers and 20 windows, made once for every run.
bool SetUpScene()
{
    static bool ready = false;
    static bool tried = false;
    if (tried)
        return ready;
    tried = true;

    // The loaders' console lines would bury the results.
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    SDL_Init(0);
    Managers::graphicsCore = new GraphicsCore();
    Managers::eventManager = new EventManager();
    Managers::textureManager = new TextureManager();
    Managers::windowManager = new WindowManager();
    Managers::graphicsCore->InitGraphics(1024, 768, 24, false, false);
    Managers::shaderManager = new ShaderManager();
    Managers::shaderManager->LoadBuiltinShaders();
    Managers::fontManager = new FontManager();
    Managers::fontManager->LoadFont("Data/Font/font.tga");

    for (int i = 0; i < WINDOW_COUNT; ++i) {
        int left = (i % COLUMNS) * 204;
        int top = (i / COLUMNS) * 192;
        auto* window = new Window(left, top, left + 200, top + 188, "Data/Gui/window.png", true, 1.0f, 20, i, true);
        window->SetTitle("Window", 0, 1, 1, 1, 1, static_cast<float>(left + 4), static_cast<float>(top + 2));
        for (int b = 0; b < 4; ++b)
            window->AddPushButton("Data/Gui/button", 4, 4.0f + (b % 2) * 96, 30.0f + (b / 2) * 32, b);
        for (int t = 0; t < 3; ++t)
            window->AddToggleButton("Data/Gui/musicoff", 3, "Data/Gui/musicon", 3, 4.0f + t * 64, 96, 10 + t);
        for (int s = 0; s < 3; ++s)
            window->AddStaticText(new StaticText("Static text", 4, 130.0f + s * 18));
        window->SetVisible(true);
        Managers::windowManager->AddWindow(window);
    }
    std::cout.rdbuf(console);
    ready = SDL_GetVideoSurface() != nullptr;
    return ready;
}

void BM_DrawWindows(benchmark::State& state)
{
    if (!SetUpScene()) {
        state.SkipWithError("no window");
        return;
    }
    GraphicsCore* graphics = Managers::graphicsCore;
    Managers::eventManager->Poll();
    long allocationsBefore = allocations.load();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        graphics->Begin2D();
        glLoadIdentity();
        Managers::windowManager->DrawWindows();
        graphics->End2D();
        glFinish();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations.load() - allocationsBefore),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["widgets"] = WINDOW_COUNT * 10;
}
BENCHMARK(BM_DrawWindows)->Unit(benchmark::kMillisecond);

// The same frame without the windows: what clearing and finishing cost alone.
void BM_EmptyFrame(benchmark::State& state)
{
    if (!SetUpScene()) {
        state.SkipWithError("no window");
        return;
    }
    GraphicsCore* graphics = Managers::graphicsCore;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        graphics->Begin2D();
        glLoadIdentity();
        graphics->End2D();
        glFinish();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

} // namespace

// Counting replacements of the global allocation functions. GCC takes the
// free() below for a free() of memory from `new`, which it is here by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}
