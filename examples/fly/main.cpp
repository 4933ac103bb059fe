// Fly: the first-person camera tried by hand. A grid of lines lies on the
// ground with a few posts standing on it; W and S fly forwards and backwards
// along the view, A and D sideways, the mouse turns the view. Escape or closing
// the window quits.
//
// Options: --frames N, --frame-time MS, --screenshot FILE; F12 saves a
// screenshot (see examples/common/ExampleOptions.h).
#include "ExampleOptions.h"
#include "core/CApp.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <iostream>
#include <memory>
#include <string>

namespace {

const int GRID_HALF_SIZE = 200;
const int GRID_STEP = 10;

class FlyApp : public CApp {
public:
    explicit FlyApp(const ExampleOptions& options) : run(options) {}

    void Init() override
    {
        engine->StartGraphics(800, 600, 24, false, false);
        engine->ShowFps(true);
        GraphicsCore* graphics = Managers::graphicsCore;
        graphics->SetCaption("Morva Engine - Fly");
        graphics->ShowSystemCursor(false);

        // The engine's camera when it has one, else a camera of our own.
        camera = Managers::camera;
        if (!camera) {
            ownCamera = std::make_unique<Camera>();
            camera = ownCamera.get();
        }
        camera->Set(0, 15, 60, 0, 15, 0, 0, 1, 0);
        camera->SetSpeed(60);
        // A turn by nothing gives the camera its first direction, so W and S
        // work before the mouse has moved.
        camera->TurnView(0.0f, Vector3(0, 1, 0));

        // Mouse look turns by the pointer's distance from the centre as of the
        // last Poll, so the pointer starts at the centre and the event manager
        // has to have seen it there before the first frame.
        EventManager* events = Managers::eventManager;
        int centreX = graphics->GetWidth() / 2, centreY = graphics->GetHeight() / 2;
        events->WarpMouse(static_cast<Uint16>(centreX), static_cast<Uint16>(centreY));
        for (int i = 0; i < 100 && (events->GetMouseX() != centreX || events->GetMouseY() != centreY); ++i) {
            SDL_Delay(5);
            events->Poll();
        }
        std::cout << "W, S, A, D fly, the mouse looks around, Escape quits." << std::endl;
    }

    void Run() override
    {
        EventManager* events = Managers::eventManager;
        for (; run.Running(); run.NextFrame()) {
            DrawFrame();
            if (events->HasEvent() && (events->IsKeyDown(SDLK_ESCAPE) || events->LastInputIs(INPUT_QUIT)))
                return;
        }
    }

    int Status() const { return run.Status(); }

    void Finish() override {}
    void ExtraHook1() override {}
    void ExtraHook2() override {}

private:
    void DrawFrame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glLoadIdentity();
        if (run.FixedTime())
            camera->Update(run.FrameSeconds());
        else
            camera->Update();
        camera->Apply();
        engine->EngineFrame(run.Now());

        // EngineFrame leaves the modelview of its 2D phase behind.
        glLoadIdentity();
        camera->Apply();
        DrawGrid();
        run.BeforeSwap();
        SDL_GL_SwapBuffers();
    }

    static void DrawGrid()
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDepthFunc(GL_LEQUAL);
        glBegin(GL_LINES);
        for (int i = -GRID_HALF_SIZE; i <= GRID_HALF_SIZE; i += GRID_STEP) {
            // The two axes stand out.
            if (i == 0)
                glColor3f(0.9f, 0.3f, 0.2f);
            else
                glColor3f(0.2f, 0.6f, 0.3f);
            glVertex3i(i, 0, -GRID_HALF_SIZE);
            glVertex3i(i, 0, GRID_HALF_SIZE);
            glVertex3i(-GRID_HALF_SIZE, 0, i);
            glVertex3i(GRID_HALF_SIZE, 0, i);
        }
        // Posts every 50 units give the ground some depth.
        glColor3f(0.8f, 0.8f, 0.2f);
        for (int x = -GRID_HALF_SIZE; x <= GRID_HALF_SIZE; x += 50)
            for (int z = -GRID_HALF_SIZE; z <= GRID_HALF_SIZE; z += 50) {
                glVertex3i(x, 0, z);
                glVertex3i(x, 20, z);
            }
        glEnd();
    }

    ExampleRun run;
    Camera* camera = nullptr;
    std::unique_ptr<Camera> ownCamera;
};

} // namespace

int main(int argc, char** argv)
{
    ExampleOptions options;
    if (!ParseOnlyExampleOptions(argc, argv, "example_fly", options))
        return 2;
    FlyApp app(options);
    app.Init();
    app.Run();
    app.Finish();
    return app.Status();
}
