#pragma once

// The options every example program understands, so that a run can be
// repeated exactly and its last frame kept:
//   --frames N          draw N frames, then end with status 0 (as Escape would)
//   --frame-time MS     every frame advances time by exactly MS milliseconds
//                       instead of the clock; rand() is seeded with 1
//   --screenshot FILE   with --frames, save the last frame as PNG to FILE
// F12 during a run saves "screenshot-N.png" (the first free N from 1) in the
// working directory and prints its name.
//
// A frame loop uses it like this:
//   ExampleRun run(options);
//   for (; run.Running(); run.NextFrame()) {
//       ... draw, passing run.Now() as the time ...
//       run.BeforeSwap();          // screenshots: the back buffer is still whole
//       SDL_GL_SwapBuffers();
//       ... Escape, window closed: break ...
//   }
//   return run.Status();
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"

#include <SDL/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

struct ExampleOptions {
    long frames = 0;          // 0: until Escape or the window is closed
    unsigned frameTimeMs = 0; // 0: the clock
    std::string screenshot;   // empty: none
    std::vector<std::string> others; // the arguments that are none of these, in order
};

// Takes the options above out of the arguments; the rest go to `others`. False
// with a message in `error` on a missing or bad value.
inline bool ParseExampleOptions(int argc, char** argv, ExampleOptions& options, std::string& error)
{
    options = ExampleOptions();
    auto count = [&](int& i, const char* name, long& value) {
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value";
            return false;
        }
        char* end = nullptr;
        value = std::strtol(argv[++i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || value <= 0 || value > 1000000000) {
            error = std::string(name) + " needs a positive whole number, not \"" + argv[i] + "\"";
            return false;
        }
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        long value = 0;
        if (argument == "--frames") {
            if (!count(i, "--frames", value))
                return false;
            options.frames = value;
        } else if (argument == "--frame-time") {
            if (!count(i, "--frame-time", value))
                return false;
            options.frameTimeMs = static_cast<unsigned>(value);
        } else if (argument == "--screenshot") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "--screenshot needs a file name";
                return false;
            }
            options.screenshot = argv[++i];
        } else {
            options.others.push_back(argument);
        }
    }
    if (!options.screenshot.empty() && options.frames == 0) {
        error = "--screenshot needs --frames";
        return false;
    }
    return true;
}

// For an example that takes only the options above: false after printing the
// fault and "Usage: <program> [--frames N] [--frame-time MS] [--screenshot
// FILE]" on stderr, for the program to end with status 2.
inline bool ParseOnlyExampleOptions(int argc, char** argv, const char* program, ExampleOptions& options)
{
    std::string error;
    if (ParseExampleOptions(argc, argv, options, error) && options.others.empty())
        return true;
    std::cerr << (error.empty() ? "Unknown argument " + options.others.front() : error) << "\n"
              << "Usage: " << program << " [--frames N] [--frame-time MS] [--screenshot FILE]" << std::endl;
    return false;
}

// Counts the frames and gives each its time; saves the screenshots.
class ExampleRun {
public:
    explicit ExampleRun(const ExampleOptions& options) : options(options)
    {
        if (options.frameTimeMs > 0)
            std::srand(1);
    }

    bool Running() const { return options.frames == 0 || frame < options.frames; }
    void NextFrame() { ++frame; }
    long Frame() const { return frame; }
    bool FixedTime() const { return options.frameTimeMs > 0; }

    // Milliseconds for this frame: SDL's clock, or with --frame-time a clock
    // that starts at 1000 and moves MS on with every frame.
    unsigned Now() const
    {
        if (options.frameTimeMs > 0)
            return FIRST_FIXED_TIME + static_cast<unsigned>(frame) * options.frameTimeMs;
        return SDL_GetTicks();
    }

    // The fixed frame time in seconds; 0 when the clock runs.
    float FrameSeconds() const { return static_cast<float>(options.frameTimeMs) / 1000.0f; }

    // Between drawing a frame and swapping: after the last frame saves the
    // screenshot asked for, and saves a numbered one when this frame's event
    // was F12 pressed.
    void BeforeSwap()
    {
        GraphicsCore* graphics = Managers::graphicsCore;
        EventManager* events = Managers::eventManager;
        if (!graphics)
            return;
        if (events && events->HasEvent() && events->LastInputIs(INPUT_KEY_DOWN)
            && events->GetEvent().key.keysym.sym == SDLK_F12) {
            std::string name = FreeScreenshotName(".");
            if (graphics->SaveScreenshot(name.c_str()))
                std::cout << "Saved " << name << std::endl;
        }
        if (!options.screenshot.empty() && options.frames > 0 && frame == options.frames - 1
            && !graphics->SaveScreenshot(options.screenshot.c_str()))
            failed = true;
    }

    // The exit status of the run: 1 when the screenshot asked for could not
    // be saved, else 0.
    int Status() const { return failed ? EXIT_FAILURE : 0; }

    // "screenshot-N.png" with the first N from 1 that names no file in `folder`.
    static std::string FreeScreenshotName(const std::string& folder)
    {
        for (int n = 1;; ++n) {
            std::string name = "screenshot-" + std::to_string(n) + ".png";
            std::error_code ignored;
            if (!std::filesystem::exists(std::filesystem::path(folder) / name, ignored))
                return name;
        }
    }

private:
    static constexpr unsigned FIRST_FIXED_TIME = 1000;

    ExampleOptions options;
    long frame = 0;
    bool failed = false;
};
