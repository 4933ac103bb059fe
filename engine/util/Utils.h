#pragma once

#include <GL/glew.h>
#include <string>

// Frame timing, the frame rate shown in the window caption, and picture
// loading into bare GL textures.
class Utils {
public:
    Utils() = default;

    // Measures the time since the previous call (the frame time) and, once
    // more than a second has passed since the last update, the frame rate,
    // which it appends to the window caption. The timing state is process-wide:
    // a new Utils goes on from where the last one stopped. Reads SDL's clock.
    void UpdateFps();
    // The same with the clock given: milliseconds since SDL started.
    void UpdateFps(unsigned nowMilliseconds);

    // Seconds between the last two UpdateFps calls; 0 before the first.
    double GetFrameTime() const { return frameTime; }
    // Frames counted in the last completed period of just over a second.
    int GetFps() const { return fps; }
    // The caption suffix last formatted, " Current FPS: N"; empty before.
    const char* GetFpsText() const { return fpsText; }

    // Loads a picture file into a new mipmapped GL texture and returns its
    // name, 0 on failure (after a message). Each call makes a new texture.
    // Names holding "bmp", "pcx", "dds", "jpg" or "jpeg" (in that order, case
    // counts) go to the engine's own readers, all others to SDL_image. The
    // picture's top row is the texture's t = 0 whatever the format.
    GLuint LoadTexture(const char* fileName);

private:
    int fps = 0;
    double frameTime = 0.0;
    char fpsText[24] = {};
};
