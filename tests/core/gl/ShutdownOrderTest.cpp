// The order in which the demo and the engine delete what they own, read from
// the program's own deallocations: the demo's logo and emitters first, then
// the engine's managers in shutdown order, each exactly once.
#include "CaptureOutput.h"
#include "ParticleSystem.h"
#include "core/Managers.h"
#include "particles/ParticleEmitter.h"
#include "particles/RainEmitter.h"
#include "render/Texture.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

// Every deallocation of the program is noted while `recording` is set: the
// address and, where the caller gives it, the size (0 otherwise). The
// replacements pair malloc with free, which GCC cannot see across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

struct Freed {
    const void* address;
    std::size_t size;
};

const std::size_t MAX_FREED = 1 << 16;
std::atomic<bool> recording{false};
std::atomic<std::size_t> freedCount{0};
Freed freed[MAX_FREED];

void Note(const void* address, std::size_t size)
{
    if (!recording || !address)
        return;
    std::size_t index = freedCount++;
    if (index < MAX_FREED)
        freed[index] = {address, size};
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    Note(memory, 0);
    std::free(memory);
}

void operator delete(void* memory, std::size_t size) noexcept
{
    Note(memory, size);
    std::free(memory);
}

TEST(ShutdownOrder, TheDemoDeletesItsLogoAndEmittersThenTheEngineItsManagersInOrder)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    CaptureOutput quiet;
    auto demo = std::make_unique<ParticleSystem>();
    demo->Init();
    quiet.Finish();

    // The registry in the engine's shutdown order.
    const void* const managers[] = {
        Managers::graphicsCore, Managers::fontManager,   Managers::utils,        Managers::textureManager,
        Managers::windowManager, Managers::eventManager, Managers::soundManager, Managers::shaderManager,
        Managers::camera,       Managers::cameraManager, Managers::logger,       Managers::lightManager,
        Managers::gameObject3DManager,
    };
    const int MANAGER_COUNT = static_cast<int>(std::size(managers));
    for (const void* manager : managers)
        ASSERT_NE(manager, nullptr);

    freedCount = 0;
    recording = true;
    demo.reset();
    recording = false;
    ASSERT_LE(freedCount.load(), MAX_FREED);
    std::vector<Freed> log(freed, freed + freedCount.load());

    // The managers' positions in the shutdown order as their memory was
    // freed, each kept only when it comes after the one before (a freed
    // address may be handed out again and freed once more later on).
    std::vector<int> order;
    std::size_t firstManager = log.size();
    for (std::size_t i = 0; i < log.size(); ++i)
        for (int m = 0; m < MANAGER_COUNT; ++m)
            if (log[i].address == managers[m] && (order.empty() || order.back() < m)) {
                order.push_back(m);
                firstManager = std::min(firstManager, i);
            }
    std::vector<int> expected;
    for (int m = 0; m < MANAGER_COUNT; ++m)
        expected.push_back(m);
    EXPECT_EQ(order, expected) << "positions in the order GraphicsCore, FontManager, Utils, TextureManager, "
                                  "WindowManager, EventManager, SoundManager, ShaderManager, Camera, "
                                  "CameraManager, Logger, LightManager, GameObject3DManager";

    // Before the engine goes: the logo, fire, spray, wanderer, rain and smoke,
    // told apart by their sizes (the graphics core's cursor pictures may
    // follow them).
    const std::size_t TEXTURE = sizeof(Texture), EMITTER = sizeof(ParticleEmitter), RAIN = sizeof(RainEmitter);
    ASSERT_TRUE(TEXTURE != EMITTER && EMITTER != RAIN && RAIN != TEXTURE);
    std::vector<std::size_t> demoObjects;
    for (std::size_t i = 0; i < firstManager; ++i)
        if (log[i].size == TEXTURE || log[i].size == EMITTER || log[i].size == RAIN)
            demoObjects.push_back(log[i].size);
    ASSERT_GE(demoObjects.size(), 6u);
    demoObjects.resize(6);
    EXPECT_EQ(demoObjects, (std::vector<std::size_t>{TEXTURE, EMITTER, EMITTER, EMITTER, RAIN, EMITTER}));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
