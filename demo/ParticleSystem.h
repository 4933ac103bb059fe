#pragma once

#include "core/CApp.h"

class Light;
class ParticleEmitter;
class RainEmitter;
class Texture;

// The Particle System Demo: a fixed camera over a lit model with rain, four
// particle emitters (one wandering along a looping path), a title and a logo.
class ParticleSystem : public CApp {
public:
    ParticleSystem() = default;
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
    const Texture* GetLogo() const { return logo; }
    const RainEmitter* GetRain() const { return rain; }
    const ParticleEmitter* GetFire() const { return fire; }
    const ParticleEmitter* GetSpray() const { return spray; }
    const ParticleEmitter* GetSmoke() const { return smoke; }
    const ParticleEmitter* GetWanderer() const { return wanderer; }
    float GetWanderX() const { return wanderX; }
    float GetWanderY() const { return wanderY; }
    float GetWanderZ() const { return wanderZ; }

private:
    void CreateParticles();
    // Moves the wanderer one step along its looping path; the step does not
    // depend on the frame time, so its speed follows the frame rate.
    void Wander();

    Texture* logo = nullptr;
    ParticleEmitter* fire = nullptr;
    ParticleEmitter* spray = nullptr;
    RainEmitter* rain = nullptr;
    Light* light = nullptr; // owned by the light manager once added
    ParticleEmitter* smoke = nullptr;
    ParticleEmitter* wanderer = nullptr;
    float wanderX = -40.0f;
    float wanderY = 50.0f;
    float wanderZ = 0.0f;
    float wanderPhase = 0.0f;
};
