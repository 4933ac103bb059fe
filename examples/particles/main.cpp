// Particles: the particle emitter's optional settings tried by hand. A column
// of smoke (point sprites blended by alpha) rises beside a fountain of sparks
// (camera-facing quads). Key 1 switches back-to-front drawing, 2 colour over
// life, 3 size over life, each for both emitters; all three start on. The
// state of each is printed when it changes and shown at the top left. F12
// saves the frame as screenshot-N.png; Escape or closing the window quits.
//
//   example_particles [--frames N] [--frame-time MS] [--screenshot FILE]
//
// --frames N draws N frames and ends; --frame-time MS advances every frame by
// MS milliseconds instead of the clock (and seeds rand() with 1), so a run
// draws the same frames each time; with --frames, --screenshot FILE saves the
// last frame as PNG (exit status 1 when it cannot).
#include "core/CApp.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "particles/ParticleEmitter.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

const int EXIT_USAGE = 2;

struct Options {
    long frames = 0;          // 0: run until Escape
    unsigned frameTimeMs = 0; // 0: the clock
    std::string screenshot;   // empty: none
};

void PrintUsage()
{
    std::cerr << "Usage: example_particles [--frames N] [--frame-time MS] [--screenshot FILE]\n";
}

// A whole number from 1 to a billion, or 0.
long ParseCount(const char* text)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= 1000000000 ? value : 0;
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (std::strcmp(argument, "--frames") == 0) {
            options.frames = ParseCount(value);
            if (options.frames == 0)
                return false;
        } else if (std::strcmp(argument, "--frame-time") == 0) {
            options.frameTimeMs = static_cast<unsigned>(ParseCount(value));
            if (options.frameTimeMs == 0)
                return false;
        } else if (std::strcmp(argument, "--screenshot") == 0 && *value != '\0') {
            options.screenshot = value;
        } else {
            return false;
        }
    }
    return true;
}

enum Setting { SORTING, COLOR_OVER_LIFE, SIZE_OVER_LIFE, SETTING_COUNT };
const char* const SETTING_NAMES[SETTING_COUNT] = {"back-to-front drawing", "colour over life", "size over life"};

class ParticlesApp : public CApp {
public:
    explicit ParticlesApp(const Options& options) : options(options) {}

    void Init() override
    {
        engine->StartGraphics(800, 600, 24, false, false);
        Managers::graphicsCore->SetCaption("Morva Engine - Particles");

        camera = Managers::camera;
        if (!camera) {
            ownCamera = std::make_unique<Camera>();
            camera = ownCamera.get();
        }
        camera->Set(0, 25, 70, 0, 20, 0, 0, 1, 0);

        if (options.frameTimeMs > 0)
            std::srand(1);
        CreateEmitters();
        for (int s = 0; s < SETTING_COUNT; ++s)
            Apply(static_cast<Setting>(s));

        std::cout << "1: back-to-front drawing, 2: colour over life, 3: size over life, F12: screenshot, "
                     "Escape quits."
                  << std::endl;
    }

    void Run() override
    {
        EventManager* events = Managers::eventManager;
        unsigned now = options.frameTimeMs > 0 ? 0 : SDL_GetTicks();
        for (long frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
            Engine::ThrowIfSdlQuit();
            unsigned last = now;
            now = options.frameTimeMs > 0 ? now + options.frameTimeMs : SDL_GetTicks();
            DrawFrame(now, static_cast<float>(now - last) / 1000.0f);
            SaveScreenshots(frame == options.frames - 1);
            SDL_GL_SwapBuffers();
            if (events->HasEvent() && (events->IsKeyDown(SDLK_ESCAPE) || events->LastInputIs(INPUT_QUIT)))
                return;
            if (events->HasEvent() && events->LastInputIs(INPUT_KEY_DOWN))
                HandleKey(events->GetEvent().key.keysym.sym);
        }
    }

    void Finish() override {}
    // 1 when the screenshot asked for could not be saved, else 0.
    int Status() const { return screenshotFailed ? 1 : 0; }
    void ExtraHook1() override {}
    void ExtraHook2() override {}

private:
    void CreateEmitters()
    {
        // Grey smoke rising from a patch of ground, pushed a little sideways.
        // Born a little above the ground, which would cut the sprites in half.
        smoke.SetPosition(-15, 4, 0);
        smoke.SetLifeRange(20, 50);
        smoke.SetColor(0.5f, 0.5f, 0.5f, 1.0f);
        smoke.SetSpawnRangeX(-40, 40, 10.0f);
        smoke.SetSpawnRangeZ(-40, 40, 10.0f);
        smoke.SetVelocityRangeY(40, 90, 10.0f);
        smoke.SetForce(1.5f, 0, 0);
        smoke.SetPointSize(90);
        // From a hot, dense puff to thin grey, growing as it rises.
        smoke.SetColorOverLife(1.0f, 0.6f, 0.2f, 0.9f, 0.35f, 0.35f, 0.4f, 0.0f);
        smoke.SetSizeOverLife(0.3f, 1.6f);
        smoke.Emit(300, "Data/Particle/textureSmoke.png", true, true);

        // Sparks thrown up and falling back: quads blended by alpha.
        sparks.SetPosition(20, 0, 0);
        sparks.SetLifeRange(10, 25);
        sparks.SetColor(1.0f, 0.8f, 0.3f, 1.0f);
        sparks.SetSpawnRangeX(-10, 10, 10.0f);
        sparks.SetSpawnRangeZ(-10, 10, 10.0f);
        sparks.SetVelocityRangeX(0, 160, 10.0f);
        sparks.SetVelocityRangeY(200, 400, 10.0f);
        sparks.SetVelocityRangeZ(0, 80, 10.0f);
        sparks.SetForce(-8.0f, 0, -4.0f); // centres the spread of x and z
        sparks.SetGravity(30.0f);
        sparks.SetParticleSize(0.8f, 0.8f, 0.8f);
        // White-hot to dark red, shrinking as they cool.
        sparks.SetColorOverLife(1.0f, 1.0f, 0.7f, 1.0f, 0.8f, 0.1f, 0.0f, 0.2f);
        sparks.SetSizeOverLife(1.5f, 0.3f);
        sparks.Emit(300, "Data/Particle/particle.png", false, false);
    }

    void Apply(Setting setting)
    {
        for (ParticleEmitter* emitter : {&smoke, &sparks})
            switch (setting) {
            case SORTING:
                emitter->SetSortBackToFront(on[setting]);
                break;
            case COLOR_OVER_LIFE:
                emitter->SetColorOverLife(on[setting]);
                break;
            case SIZE_OVER_LIFE:
                emitter->SetSizeOverLife(on[setting]);
                break;
            default:
                break;
            }
    }

    void HandleKey(int key)
    {
        if (key >= SDLK_1 && key < SDLK_1 + SETTING_COUNT) {
            Setting setting = static_cast<Setting>(key - SDLK_1);
            on[setting] = !on[setting];
            Apply(setting);
            std::cout << SETTING_NAMES[setting] << (on[setting] ? ": on" : ": off") << std::endl;
        }
    }

    void DrawFrame(unsigned now, float frameTime)
    {
        glClearColor(0.05f, 0.07f, 0.12f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        camera->Apply();
        engine->EngineFrame(now);

        // EngineFrame leaves the modelview of its 2D phase behind.
        glLoadIdentity();
        camera->Apply();
        DrawGround();
        smoke.Draw(frameTime);
        sparks.Draw(frameTime);

        if (Font* font = DefaultFont())
            for (int s = 0; s < SETTING_COUNT; ++s)
                font->PrintColored(10, 10 + 20 * s, 0, 1.0f, 1.0f, on[s] ? 1.0f : 0.5f, "%d  %s: %s", s + 1,
                                   SETTING_NAMES[s], on[s] ? "on" : "off");
    }

    // Before the swap, while the back buffer holds the frame: the numbered
    // screenshot when this frame's event was F12, the one asked for after the
    // last frame.
    void SaveScreenshots(bool lastFrame)
    {
        GraphicsCore* graphics = Managers::graphicsCore;
        EventManager* events = Managers::eventManager;
        if (events->HasEvent() && events->LastInputIs(INPUT_KEY_DOWN)
            && events->GetEvent().key.keysym.sym == SDLK_F12) {
            std::string name = FreeScreenshotName();
            if (graphics->SaveScreenshot(name.c_str()))
                std::cout << "Saved " << name << std::endl;
        }
        if (lastFrame && !options.screenshot.empty() && !graphics->SaveScreenshot(options.screenshot.c_str()))
            screenshotFailed = true;
    }

    // "screenshot-N.png" with the first N from 1 that names no file here.
    static std::string FreeScreenshotName()
    {
        for (int n = 1;; ++n) {
            std::string name = "screenshot-" + std::to_string(n) + ".png";
            std::error_code ignored;
            if (!std::filesystem::exists(name, ignored))
                return name;
        }
    }

    static void DrawGround()
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glBegin(GL_QUADS);
        glColor3f(0.15f, 0.17f, 0.15f);
        glVertex3f(-80, 0, -80);
        glVertex3f(-80, 0, 80);
        glVertex3f(80, 0, 80);
        glVertex3f(80, 0, -80);
        glEnd();
    }

    Options options;
    Camera* camera = nullptr;
    std::unique_ptr<Camera> ownCamera;
    ParticleEmitter smoke;
    ParticleEmitter sparks;
    bool on[SETTING_COUNT] = {true, true, true};
    bool screenshotFailed = false;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        PrintUsage();
        return EXIT_USAGE;
    }
    ParticlesApp app(options);
    app.Init();
    app.Run();
    app.Finish();
    return app.Status();
}
