#pragma once

#include "core/CApp.h"

#include <memory>

class Light;
class ParticleEmitter;
class RainEmitter;
class Texture;

// The Particle System Demo: a fixed camera over a lit model with rain, four
// particle emitters (one wandering along a looping path), a title and a logo.
class ParticleSystem : public CApp {
public:
    ParticleSystem();
    // Deletes the logo and the emitters, then the CApp destructor deletes the
    // engine.
    ~ParticleSystem() override;

    // Opens the full-screen 1024x768 window and sets up the scene.
    void Init() override;
    // Draws frames until Escape is pressed or the window is closed.
    void Run() override;
    void Finish() override {}
    void ExtraHook1() override {}
    void ExtraHook2() override {}

    // One frame: clear, engine work, overlays, particles, swap.
    void DrawFrame();
    // The quit test after a frame: only a frame that polled an event can end
    // the loop, when Escape is held or the window was closed.
    bool QuitRequested() const;

    // The scene's objects, once Init has made them.
    const Texture* GetLogo() const { return logo.get(); }
    const RainEmitter* GetRain() const { return rain.get(); }
    const ParticleEmitter* GetFire() const { return fire.get(); }
    const ParticleEmitter* GetSpray() const { return spray.get(); }
    const ParticleEmitter* GetSmoke() const { return smoke.get(); }
    const ParticleEmitter* GetWanderer() const { return wanderer.get(); }
    float GetWanderX() const { return wanderX; }
    float GetWanderY() const { return wanderY; }
    float GetWanderZ() const { return wanderZ; }

private:
    void CreateParticles();
    // Moves the wanderer one step along its looping path; the step does not
    // depend on the frame time, so its speed follows the frame rate.
    void Wander();

    std::unique_ptr<Texture> logo;
    std::unique_ptr<ParticleEmitter> fire;
    std::unique_ptr<ParticleEmitter> spray;
    std::unique_ptr<RainEmitter> rain;
    Light* light = nullptr; // owned by the light manager once added
    std::unique_ptr<ParticleEmitter> smoke;
    std::unique_ptr<ParticleEmitter> wanderer;
    float wanderX = -40.0f;
    float wanderY = 50.0f;
    float wanderZ = 0.0f;
    float wanderPhase = 0.0f;
};
