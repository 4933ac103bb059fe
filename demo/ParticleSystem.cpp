/*
 * The particle demo application. Init opens the window through the engine, loads the logo, builds
 * the rain and four particle emitters, hands a ground model to the 3D object manager and adds a
 * light. Run then repeats DrawFrame. Before each frame it checks whether SDL was shut down after a
 * start-up failure, and after each frame it checks for Escape or a close request. The demo owns
 * the logo and the emitters through its unique_ptr fields, while the ground model and the light
 * pass to their managers.
 */
#include "ParticleSystem.h"

#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "particles/ParticleEmitter.h"
#include "particles/RainEmitter.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/Texture.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"
#include "scene/LightManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cmath>

namespace {
// The key code passed to IsKeyDown; 27 is the ASCII escape code.
const int KEY_ESCAPE = 27;
}

ParticleSystem::ParticleSystem() = default;

// Each pointer is reset by hand to fix the order. The light is not deleted here because the light
// manager owns it. The engine and every manager go later, in the CApp destructor.
ParticleSystem::~ParticleSystem()
{
    // In this order, not the reverse of the fields'.
    logo.reset();
    fire.reset();
    spray.reset();
    wanderer.reset();
    rain.reset();
    smoke.reset();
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
    logo = std::make_unique<Texture>("Data/Logo/m3dlogo.png");
    // With the 1024x768 window and, say, a 64-pixel-wide logo, x = 1022 - 64 = 958, so the right
    // edge lands at 1022.
    logo->SetX(1022 - logo->GetWidth());
    logo->SetY(766 - logo->GetHeight());

    // The emitters are built only after StartGraphics has opened the window and GL context.
    CreateParticles();

    auto ground = std::make_unique<GameObject3D>();
    ground->LoadXmlModelObject("Data/MModel/plane_new.xml");
    ground->SetCastsShadow(false);
    // The manager owns it from here; without one it goes at once.
    if (Managers::gameObject3DManager)
        Managers::gameObject3DManager->AddObject(ground.release());
    // A model that could not be read shut SDL down: stop before drawing.
    Engine::ThrowIfSdlQuit();

    // A light is made only when a light manager exists; the demo keeps the pointer but never
    // deletes it.
    if (Managers::lightManager) {
        light = new Light();
        Managers::lightManager->AddLight(light);
        Managers::lightManager->EnableLight(1);
    }
}

void ParticleSystem::CreateParticles()
{
    // Each emitter gets all its settings before the Emit call that starts it. The wanderer starts
    // at the wander fields' initial values, (-40, 50, 0), which Wander then moves every frame.
    rain = std::make_unique<RainEmitter>();
    rain->SetPosition(0, 0, -10);
    rain->SetColor(0.7f, 0.7f, 0.7f, 0.9f);
    rain->SetRainRangeX(-150, 150, 1.0f);
    rain->SetRainRangeZ(-150, 150, 1.0f);
    rain->SetStartVelocity(0, -150.08f, 0);
    rain->SetParticleSize(0.1f, 4.0f, 0.1f);
    rain->Emit(300, 150.0f, 0.0f, "Data/Particle/rain.png");

    fire = std::make_unique<ParticleEmitter>();
    fire->SetForce(0, 0, 0);
    fire->SetPosition(40, 2, -40);
    fire->SetLifeRange(1, 15);
    fire->SetColor(1.0f, 0.4f, 0.0f, 0.0f);
    fire->SetSpawnRangeX(0, 30, 1.0f);
    fire->SetSpawnRangeZ(1, 10, 1.0f);
    fire->SetVelocityRangeY(50, 180, 10.0f);
    fire->SetPointSize(83);
    fire->Emit(550, "Data/Particle/particle.png", true, false);

    spray = std::make_unique<ParticleEmitter>();
    spray->SetForce(0, 0, 0);
    spray->SetPosition(40, 60, -60);
    spray->SetLifeRange(1, 15);
    spray->SetColor(0.2f, 0.2f, 6.0f, 0.0f);
    spray->SetSpawnRangeX(0, 20, 1.0f);
    spray->SetSpawnRangeZ(1, 5, 1.0f);
    spray->SetVelocityRangeY(1, 1, 1.0f);
    spray->SetGravity(25.5f);
    spray->SetPointSize(80);
    spray->Emit(400, "Data/Particle/particle.png", true, false);

    smoke = std::make_unique<ParticleEmitter>();
    smoke->SetForce(-0.001f, 0, -0.5f);
    smoke->SetPosition(0, 2, 0);
    smoke->SetLifeRange(10, 100);
    smoke->SetColor(0.15f, 0.15f, 0.15f, 0.0f);
    smoke->SetSpawnRangeX(0, 200, 20.0f);
    smoke->SetSpawnRangeZ(0, 200, 20.0f);
    smoke->SetVelocityRangeY(1, 10, 1.0f);
    smoke->SetPointSize(100);
    smoke->Emit(300, "Data/Particle/textureSmoke.png", true, true);

    wanderer = std::make_unique<ParticleEmitter>();
    wanderer->SetForce(0, 0, 0);
    wanderer->SetPosition(wanderX, wanderY, wanderZ);
    wanderer->SetLifeRange(1, 7);
    wanderer->SetColor(0.4f, 1.0f, 0.5f, 0.0f);
    wanderer->SetSpawnRangeX(0, 30, 10.0f);
    wanderer->SetSpawnRangeZ(1, 1, 1.0f);
    wanderer->SetVelocityRangeY(400, 800, 100.0f);
    wanderer->SetPointSize(60);
    wanderer->Emit(110, "Data/Particle/particle.png", true, false);
}

void ParticleSystem::Wander()
{
    wanderX += 0.5f * std::sin(wanderPhase);
    wanderZ += 0.5f * std::cos(wanderPhase);
    wanderY += 0.3f * std::sin(2.5f * wanderPhase);
    wanderPhase += 0.009f;
}

void ParticleSystem::Run()
{
    // The SDL-quit check comes before each frame, so a shutdown ends the loop with an EngineError
    // instead of a draw. The quit test comes after, so at least one frame is always drawn.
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
    // With no event manager, or no event from this frame's poll, the demo keeps running.
    if (!events || !events->HasEvent())
        return false;
    return events->IsKeyDown(KEY_ESCAPE) || events->LastInputIs(INPUT_QUIT);
}

void ParticleSystem::DrawFrame()
{
    Camera* camera = Managers::camera;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    // The camera is applied before EngineFrame so the 3D scene is drawn through it.
    if (camera)
        camera->Apply();
    // EngineFrame also polls input, which QuitRequested reads after this frame.
    engine->EngineFrame();

    if (Font* font = DefaultFont())
        font->PrintEx(220, 5, 2, 1.0f, 0.5f, 0.1f, 1.0f, 2.0f, 2.0f, "Particle System Demo!");

    GraphicsCore* graphics = Managers::graphicsCore;
    graphics->Begin2D();
    logo->DrawAtPosition(1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    graphics->End2D();

    // EngineFrame's 2D pass and the logo pass loaded other matrices, so the camera is applied
    // again before the 3D particles.
    if (camera)
        camera->Apply();
    fire->Draw();
    spray->Draw();
    rain->Draw();
    smoke->Draw();
    // The wanderer is moved one step and repositioned before its own draw, so it advances once per
    // frame.
    Wander();
    wanderer->SetPosition(wanderX, wanderY, wanderZ);
    wanderer->Draw();

    // The finished frame is shown only after every layer has been drawn.
    SDL_GL_SwapBuffers();
}
