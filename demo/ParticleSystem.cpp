#include "ParticleSystem.h"

#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/Texture.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

namespace {
const int KEY_ESCAPE = 27;
}

ParticleSystem::~ParticleSystem()
{
    delete logo;
    logo = nullptr;
}

void ParticleSystem::Init()
{
    // The demo passes its own literal window settings, not the CApp fields.
    engine->StartGraphics(1024, 768, 24, true, false);
    GraphicsCore* graphics = Managers::graphicsCore;
    graphics->EnableAnisotropy();
    graphics->ShowSystemCursor(false);
    engine->ShowFps(true);
    graphics->SetCaption("Morva Engine - Particle System Demo");

    // Bottom-right corner with a two-pixel margin.
    logo = new Texture("Data/Logo/m3dlogo.png");
    logo->SetX(1022 - logo->GetWidth());
    logo->SetY(766 - logo->GetHeight());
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

    if (Font* font = Managers::fontManager ? Managers::fontManager->GetFont(1) : nullptr)
        font->PrintEx(220, 5, 2, 1.0f, 0.5f, 0.1f, 1.0f, 2.0f, 2.0f, "Particle System Demo!");

    GraphicsCore* graphics = Managers::graphicsCore;
    graphics->Begin2D();
    logo->DrawAtPosition(1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    graphics->End2D();

    SDL_GL_SwapBuffers();
}
