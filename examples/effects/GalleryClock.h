#pragma once

// The effects gallery's time controls, apart from any window: pause, one step
// while paused, restart, and a time scale from a quarter to four times. Each
// frame the gallery asks Advance how much time its effects get.
#include "effects/Effect.h"

#include <vector>

enum GalleryKey {
    GALLERY_KEY_PAUSE,
    GALLERY_KEY_STEP,
    GALLERY_KEY_RESTART,
    GALLERY_KEY_SLOWER,
    GALLERY_KEY_FASTER,
};

class GalleryClock {
public:
    static constexpr int SCALE_COUNT = 5;

    // Acts on one key. A step pauses first; a restart sends every effect back
    // to the start (Seek to `startSeconds`) at the next Advance.
    void Press(GalleryKey key)
    {
        switch (key) {
        case GALLERY_KEY_PAUSE:
            paused = !paused;
            break;
        case GALLERY_KEY_STEP:
            paused = true;
            ++stepsOwed;
            break;
        case GALLERY_KEY_RESTART:
            restartOwed = true;
            break;
        case GALLERY_KEY_SLOWER:
            if (scaleIndex > 0)
                --scaleIndex;
            break;
        case GALLERY_KEY_FASTER:
            if (scaleIndex < SCALE_COUNT - 1)
                ++scaleIndex;
            break;
        }
    }

    // The time `effects` get in a frame of `frameSeconds` on the clock (for
    // the caller's Update of them all): scaled while running; while paused
    // none, but one fixed step (of the first effect) for each step key pressed
    // since the last frame. A restart asked for is done here first.
    float Advance(const std::vector<Effect*>& effects, float frameSeconds)
    {
        if (restartOwed) {
            for (Effect* effect : effects)
                effect->Seek(startSeconds);
            restartOwed = false;
        }
        float seconds = frameSeconds * Scale();
        if (paused)
            seconds = effects.empty() ? 0.0f : static_cast<float>(stepsOwed) * effects.front()->StepSeconds();
        stepsOwed = 0;
        return seconds;
    }

    void SetStartSeconds(float seconds) { startSeconds = seconds; }
    float StartSeconds() const { return startSeconds; }
    bool Paused() const { return paused; }
    float Scale() const { return SCALES[scaleIndex]; }

private:
    static constexpr float SCALES[SCALE_COUNT] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

    bool paused = false;
    int stepsOwed = 0;
    bool restartOwed = false;
    int scaleIndex = 2;
    float startSeconds = 0.0f;
};
