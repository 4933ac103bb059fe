#pragma once

#include <string>

// Frame timing and the frame rate shown in the window caption.
class Utils {
public:
    Utils() = default;

    // Measures the time since the previous call (the frame time) and, once
    // more than a second has passed since the last update, the frame rate,
    // which it appends to the window caption. The timing state is process-wide:
    // a new Utils goes on from where the last one stopped.
    void UpdateFps();

    // Seconds between the last two UpdateFps calls; 0 before the first.
    double GetFrameTime() const { return frameTime; }
    // Frames counted in the last completed period of just over a second.
    int GetFps() const { return fps; }
    // The caption suffix last formatted, " Current FPS: N"; empty before.
    const char* GetFpsText() const { return fpsText; }

private:
    int fps = 0;
    double frameTime = 0.0;
    char fpsText[24] = {};
};
