// Shadows: the shadow techniques side by side on one scene. On the demo's
// ground stand a pillar (an engine XML model), the waving flag (MD2) and a
// group of boxes (3DS); light 1 circles above them. Keys 1 to 4 switch between
// no shadows, stencil volumes (two-sided stencil), stencil volumes in two
// passes and shadow mapping; V shows the shadow volumes; Escape quits.
//
// "--frames N" draws N frames, prints the average frame time and ends;
// "--mode none|volumes|twopass|mapping" picks the technique at start; also
// --frame-time MS and --screenshot FILE, and F12 saves a screenshot (see
// examples/common/ExampleOptions.h).
#include "ExampleOptions.h"
#include "core/CApp.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"
#include "scene/LightManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The values index TECHNIQUE_NAMES and ParseMode's KEYS, so all three must keep the same order.
enum Technique { NO_SHADOWS, STENCIL_TWO_SIDED, STENCIL_TWO_PASS, SHADOW_MAPPING };

const char* const TECHNIQUE_NAMES[] = {"no shadows", "stencil volumes, two-sided", "stencil volumes, two passes",
                                       "shadow mapping"};

// The light circles at radius 90 and height 100. At 0.05 turns per second it completes one circle
// every 20 seconds.
const float LIGHT_RADIUS = 90.0f;
const float LIGHT_HEIGHT = 100.0f;
const float LIGHT_TURNS_PER_SECOND = 0.05f;
const float TWO_PI = 6.2831853f;

class ShadowsApp : public CApp {
public:
    ShadowsApp(const ExampleOptions& options, Technique start)
        : framesToRun(options.frames), technique(start), run(options)
    {
    }

    void Init() override
    {
        engine->StartGraphics(800, 600, 24, false, false);
        // The frame-rate display appears only when no frame count was given.
        engine->ShowFps(framesToRun == 0);
        GraphicsCore* graphics = Managers::graphicsCore;
        graphics->SetCaption("Morva Engine - Shadows");

        camera = Managers::camera;
        if (!camera) {
            ownCamera = std::make_unique<Camera>();
            camera = ownCamera.get();
        }
        camera->Set(0, 110, 150, 0, 10, 0, 0, 1, 0);

        GameObject3DManager* objects = Managers::gameObject3DManager;
        // The ground does not cast a shadow, so it only receives the shadows of the other three
        // objects.
        auto ground = std::make_unique<GameObject3D>();
        ground->LoadXmlModelObject("Data/MModel/plane_new.xml");
        ground->SetCastsShadow(false);
        auto pillar = std::make_unique<GameObject3D>();
        pillar->LoadXmlModelObject("Data/MModel/pillar.xml");
        pillar->SetPosition(-30, 0, -5);
        pillar->SetCastsShadow(true);
        auto flag = std::make_unique<GameObject3D>();
        flag->LoadMd2Object("Data/Md2/flag.md2", "Data/Md2/flag.png");
        flag->SetPosition(5, 16, -30);
        flag->SetScale(12, 12, 12);
        flag->SetCastsShadow(true);
        auto boxes = std::make_unique<GameObject3D>();
        boxes->Load3dsObject("Data/3ds/", "Data/3ds/boxes.3ds", false);
        boxes->SetPosition(10, 0, 30);
        boxes->SetScale(6, 6, 6);
        boxes->SetCastsShadow(true);
        // Each object passes to the manager through release(). Without a manager, the unique_ptrs
        // still own the models and delete them when Init returns.
        if (objects)
            for (auto* object : {&ground, &pillar, &flag, &boxes})
                objects->AddObject(object->release());
        // A model that could not be read shut SDL down: stop before drawing.
        Engine::ThrowIfSdlQuit();

        // The new light is enabled as number 1, the same number DrawFrame looks up with
        // GetLight(1).
        if (Managers::lightManager) {
            Managers::lightManager->AddLight(new Light());
            Managers::lightManager->EnableLight(1);
        }
        // This applies the starting technique's graphics-core flags and prints its name, after the
        // scene and light exist.
        Select(technique);

        std::cout << "1: no shadows, 2: stencil volumes (two-sided), 3: stencil volumes (two passes), "
                     "4: shadow mapping, V: show the shadow volumes, Escape quits."
                  << std::endl;
    }

    void Run() override
    {
        EventManager* events = Managers::eventManager;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        double total = 0;
        // The local frame counter exists only to leave the first frame out of the timing total.
        for (long frame = 0; run.Running(); run.NextFrame(), ++frame) {
            Engine::ThrowIfSdlQuit();
            const Clock::time_point now = Clock::now();
            // With a fixed frame time, the time depends only on the frame number. For example,
            // frame 100 at 20 ms gives 2 s, so the light's angle is 2π·0.05·2 = 0.2π.
            const float seconds = run.FixedTime() ? static_cast<float>(run.Frame()) * run.FrameSeconds()
                                                  : std::chrono::duration<float>(now - start).count();
            DrawFrame(seconds);
            const Clock::time_point drawn = Clock::now();
            // The first frame uploads the textures: it is left out.
            if (frame > 0)
                total += std::chrono::duration<double, std::milli>(drawn - last).count();
            // Each measured interval runs from the end of one draw to the end of the next, so it
            // also covers event handling.
            last = drawn;
            // Escape or closing the window leaves Run at once, so no average is printed.
            if (events->HasEvent() && (events->IsKeyDown(SDLK_ESCAPE) || events->LastInputIs(INPUT_QUIT)))
                return;
            if (events->HasEvent() && events->LastInputIs(INPUT_KEY_DOWN))
                HandleKey(events->GetEvent().key.keysym.sym);
        }
        // The total holds frames 1 to N−1, hence the divisor framesToRun − 1. With one frame or
        // none there is nothing to average.
        if (framesToRun > 1)
            std::cout << TECHNIQUE_NAMES[technique] << ": " << total / (framesToRun - 1) << " ms per frame over "
                      << framesToRun - 1 << " frames" << std::endl;
    }

    void Finish() override {}
    int Status() const { return run.Status(); }
    void ExtraHook1() override {}
    void ExtraHook2() override {}

private:
    void DrawFrame(float seconds)
    {
        // The stencil buffer is cleared as well, because both stencil-volume techniques count in
        // it each frame.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glLoadIdentity();
        camera->Apply();
        // Light 1 goes round the scene; its position enters GL_LIGHT0 through
        // the camera's view.
        if (Light* light = Managers::lightManager ? Managers::lightManager->GetLight(1) : nullptr) {
            // The angle is 2π·0.05·seconds. At 5 s it is π/2, which puts the light at (0, 100,
            // 90). The final 1 makes it a positional light.
            const float angle = TWO_PI * LIGHT_TURNS_PER_SECOND * seconds;
            light->SetPosition(LIGHT_RADIUS * std::cos(angle), LIGHT_HEIGHT, LIGHT_RADIUS * std::sin(angle), 1);
        }
        engine->EngineFrame(run.Now());
        run.BeforeSwap();
        SDL_GL_SwapBuffers();
    }

    void HandleKey(int key)
    {
        // Keys 1 to 4 select the techniques in enum order. V flips the manager's shadow-volume
        // display, and the printed state is read back after the change.
        switch (key) {
        case SDLK_1:
            Select(NO_SHADOWS);
            break;
        case SDLK_2:
            Select(STENCIL_TWO_SIDED);
            break;
        case SDLK_3:
            Select(STENCIL_TWO_PASS);
            break;
        case SDLK_4:
            Select(SHADOW_MAPPING);
            break;
        case SDLK_v:
            if (GameObject3DManager* objects = Managers::gameObject3DManager) {
                objects->SetShowShadowVolumes(!objects->GetShowShadowVolumes());
                std::cout << "Shadow volumes " << (objects->GetShowShadowVolumes() ? "shown" : "hidden")
                          << std::endl;
            }
            break;
        default:
            break;
        }
    }

    // The technique is turned into three graphics-core flags. Shadows are on unless NO_SHADOWS,
    // mapping is 1 only for SHADOW_MAPPING, and two-sided stencil is off only for
    // STENCIL_TWO_PASS. For example, SHADOW_MAPPING gives enabled, 1 and true.
    void Select(Technique wanted)
    {
        GraphicsCore* graphics = Managers::graphicsCore;
        technique = wanted;
        graphics->SetShadowsEnabled(technique != NO_SHADOWS);
        graphics->SetShadowMapping(technique == SHADOW_MAPPING ? 1 : 0);
        // Two-sided counting where the driver has it, unless two passes are asked for.
        graphics->SetStencilTwoSide(technique != STENCIL_TWO_PASS);
        std::cout << TECHNIQUE_NAMES[technique] << std::endl;
    }

    long framesToRun;
    Technique technique;
    ExampleRun run;
    Camera* camera = nullptr;
    std::unique_ptr<Camera> ownCamera;
};

// The name is matched against KEYS by the technique's index, so "volumes" gives STENCIL_TWO_SIDED.
// An unknown name ends the program with status 2, the same status main gives for bad usage.
Technique ParseMode(const std::string& name)
{
    for (Technique t : {NO_SHADOWS, STENCIL_TWO_SIDED, STENCIL_TWO_PASS, SHADOW_MAPPING}) {
        static const char* const KEYS[] = {"none", "volumes", "twopass", "mapping"};
        if (name == KEYS[t])
            return t;
    }
    std::cerr << "Unknown mode " << name << ": none, volumes, twopass or mapping" << std::endl;
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    ExampleOptions options;
    std::string error;
    // Shadow mapping is used when no --mode is given.
    Technique start = SHADOW_MAPPING;
    bool usable = ParseExampleOptions(argc, argv, options, error);
    const std::vector<std::string>& others = options.others;
    // The leftover arguments are read as pairs. Anything other than "--mode VALUE" makes the
    // command line unusable, and so does a trailing "--mode" with no value. A later --mode
    // overrides an earlier one.
    for (size_t i = 0; usable && i < others.size(); i += 2) {
        if (others[i] == "--mode" && i + 1 < others.size())
            start = ParseMode(others[i + 1]);
        else
            usable = false;
    }
    if (!usable) {
        // The error text is empty when the example options parsed but a leftover argument was
        // rejected, so a generic message is printed instead.
        std::cerr << (error.empty() ? "Unknown arguments" : error) << "\n"
                  << "Usage: example_shadows [--mode none|volumes|twopass|mapping] [--frames N] [--frame-time MS] "
                     "[--screenshot FILE]"
                  << std::endl;
        return 2;
    }
    ShadowsApp app(options, start);
    app.Init();
    app.Run();
    app.Finish();
    return app.Status();
}
