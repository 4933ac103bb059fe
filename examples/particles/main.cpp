// Particles: the particle emitter's optional settings tried by hand. A column
// of smoke (point sprites blended by alpha) rises beside a fountain of sparks
// (camera-facing quads). Key 1 switches back-to-front drawing, 2 colour over
// life, 3 size over life, each for both emitters; all three start on. The
// state of each is printed when it changes and shown at the top left. F12
// saves the frame as screenshot-N.png; Escape or closing the window quits.
//
// Options: --frames N, --frame-time MS, --screenshot FILE (see
// examples/common/ExampleOptions.h).
#include "ExampleOptions.h"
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
#include <iostream>
#include <memory>
#include <string>

namespace {

const int EXIT_USAGE = 2;

enum Setting { SORTING, COLOR_OVER_LIFE, SIZE_OVER_LIFE, SETTING_COUNT };
const char* const SETTING_NAMES[SETTING_COUNT] = {"back-to-front drawing", "colour over life", "size over life"};

class ParticlesApp : public CApp {
public:
    explicit ParticlesApp(const ExampleOptions& options) : run(options) {}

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

        // With --frame-time, ExampleRun has seeded rand() before this.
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
        unsigned last = run.Now();
        for (; run.Running(); run.NextFrame()) {
            Engine::ThrowIfSdlQuit();
            unsigned now = run.Now();
            DrawFrame(now, run.FixedTime() ? run.FrameSeconds() : static_cast<float>(now - last) / 1000.0f);
            last = now;
            run.BeforeSwap();
            SDL_GL_SwapBuffers();
            if (events->HasEvent() && (events->IsKeyDown(SDLK_ESCAPE) || events->LastInputIs(INPUT_QUIT)))
                return;
            if (events->HasEvent() && events->LastInputIs(INPUT_KEY_DOWN))
                HandleKey(events->GetEvent().key.keysym.sym);
        }
    }

    void Finish() override {}
    int Status() const { return run.Status(); }
    void ExtraHook1() override {}
    void ExtraHook2() override {}

private:
    void CreateEmitters()
    {
        // Smoke rising from a patch just above the ground (the ground would
        // cut sprites born on it in half), pushed a little sideways.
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
        // Start velocities on x and z are never negative: a pull the other way
        // spreads the sparks to both sides.
        sparks.SetForce(-8.0f, 0, -4.0f);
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

    ExampleRun run;
    Camera* camera = nullptr;
    std::unique_ptr<Camera> ownCamera;
    ParticleEmitter smoke;
    ParticleEmitter sparks;
    bool on[SETTING_COUNT] = {true, true, true};
};

} // namespace

int main(int argc, char** argv)
{
    ExampleOptions options;
    if (!ParseOnlyExampleOptions(argc, argv, "example_particles", options))
        return EXIT_USAGE;
    ParticlesApp app(options);
    app.Init();
    app.Run();
    app.Finish();
    return app.Status();
}
