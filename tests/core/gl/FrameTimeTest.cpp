// The engine frame advances the frame timer only while the frame-rate
// display is on; with it off, time-driven motion stands still.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "particles/ParticleEmitter.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<Vector3> Positions(const ParticleEmitter& emitter)
{
    std::vector<Vector3> positions;
    for (int i = 0; i < emitter.GetParticleCount(); ++i)
        positions.push_back(emitter.GetParticle(i).GetPosition());
    return positions;
}

// One frame as the demo runs it: the engine's share, then the particles.
// Each frame's clock is 15 ms on from the one before.
void Frames(Engine& engine, ParticleEmitter& emitter, int count, unsigned& clock)
{
    for (int frame = 0; frame < count; ++frame) {
        clock += 15;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        engine.EngineFrame(clock);
        emitter.Draw();
    }
}

} // namespace

TEST(FrameTimeTest, WithTheFrameRateDisplayOffNothingMoves)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    GlWindow::Close(); // managers another test's window left in the registry
    CaptureOutput quiet;
    Engine engine;
    engine.StartGraphics(256, 256, 24, false, false);
    ParticleEmitter spray;
    spray.SetGravity(25.5f);
    spray.SetForce(1, 2, 3);
    spray.SetVelocityRangeX(1, 10, 1.0f);
    spray.SetLifeRange(1, 2);
    spray.Emit(20, "Data/Particle/particle.png", true, false);
    quiet.Finish();
    ASSERT_FALSE(engine.IsShowingFps());

    std::vector<Vector3> start = Positions(spray);
    unsigned clock = SDL_GetTicks();
    Frames(engine, spray, 3, clock);
    EXPECT_EQ(Managers::utils->GetFrameTime(), 0.0);
    EXPECT_EQ(Managers::utils->GetFps(), 0);
    EXPECT_EQ(Positions(spray), start);
    for (int i = 0; i < spray.GetParticleCount(); ++i)
        EXPECT_EQ(spray.GetParticle(i).GetLife(), 2.0f) << "no particle runs down or is reborn";

    // Switched on, the same frames move every particle.
    engine.ShowFps(true);
    Frames(engine, spray, 2, clock);
    EXPECT_NEAR(Managers::utils->GetFrameTime(), 0.015, 1e-6);
    std::vector<Vector3> moved = Positions(spray);
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_NE(moved[i], start[i]) << i;

    // Without a clock the frame reads SDL's: at least the 50 ms since the
    // timer's last update, which is set that far back.
    Managers::utils->UpdateFps(SDL_GetTicks() - 50);
    engine.EngineFrame();
    EXPECT_GE(Managers::utils->GetFrameTime(), 0.050 - 1e-6);
    EXPECT_LT(Managers::utils->GetFrameTime(), 10.0);
}
