// The Particle System Demo: opens a full-screen window and shows the engine's
// particle effects until Escape is pressed or the window is closed.
#include "ParticleSystem.h"

#include "util/EngineError.h"

#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int, char**)
{
    // What SDL's entry glue does on other platforms.
    SDL_Init(0);
    std::atexit(SDL_Quit);

    std::optional<ParticleSystem> demo;
    try {
        demo.emplace();
        demo->Init();
        demo->Run();
    } catch (const EngineError& error) {
        // A fatal start-up error: nothing more of the start-up, the frame loop
        // or the shutdown runs. exit() leaves the demo object alone.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(EXIT_FAILURE);
    }
    demo->Finish();
    demo.reset();
    return 0;
}
