#include "ParticleSystem.h"

#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

namespace {
const int KEY_ESCAPE = 27;
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Init()
{
    // The demo passes its own literal window settings, not the CApp fields.
    engine->StartGraphics(1024, 768, 24, true, false);
    GraphicsCore* graphics = Managers::graphicsCore;
    graphics->EnableAnisotropy();
    graphics->ShowSystemCursor(false);
    engine->ShowFps(true);
    graphics->SetCaption("Morva Engine - Particle System Demo");
}

void ParticleSystem::Run()
{
    for (;;) {
        Engine::ThrowIfSdlQuit();
        DrawFrame();
        if (QuitRequested())
            return;
    }
}

bool ParticleSystem::QuitRequested() const
{
    const EventManager* events = Managers::eventManager;
    if (!events || !events->HasEvent())
        return false;
    return events->IsKeyDown(KEY_ESCAPE) || events->LastInputIs(INPUT_QUIT);
}

void ParticleSystem::DrawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    engine->EngineFrame();
    SDL_GL_SwapBuffers();
}
