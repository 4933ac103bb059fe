#pragma once

#include <SDL/SDL.h>
#include <memory>
#include <string>
#include <vector>

class Texture;

// A run of pictures played as frames, read at construction from numbered files
// "<base>1.png" .. "<base><count>.png". The current frame counts from 1; it
// advances when more than 1000 / fps milliseconds of SDL_GetTicks have passed
// since the last change. A frame that cannot be loaded is a Texture without a
// picture, still counted and drawn.
class Animation {
public:
    static constexpr unsigned DEFAULT_FPS = 20;

    // A count of 0 or less gives an animation without frames, which draws
    // nothing.
    Animation(const std::string& baseName, int frameCount, float x, float y);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Draw the current frame at (x, y) or at the animation's own position,
    // then advance when its time has come by SDL's clock: PlayOnce stops at
    // the last frame, PlayLoop starts again at the first.
    void PlayOnce(float x, float y);
    void PlayOnce() { PlayOnce(x, y); }
    void PlayLoop(float x, float y);
    void PlayLoop() { PlayLoop(x, y); }
    // The same with the clock given: milliseconds since SDL started.
    void PlayOnce(float x, float y, Uint32 nowMilliseconds);
    void PlayLoop(float x, float y, Uint32 nowMilliseconds);
    // Frame `index` (from 0) without advancing; nothing outside the frames.
    void DrawFrame(int index, float x, float y) const;
    void DrawFrame(int index) const { DrawFrame(index, x, y); }
    // Back to the first frame.
    void Rewind() { currentFrame = 1; }

    // Frame `index` from 0, null outside the frames.
    Texture* GetFrame(int index) const;
    int GetFrameCount() const { return static_cast<int>(frames.size()); }
    // Counted from 1.
    int GetCurrentFrame() const { return currentFrame; }
    // The size of the first frame, 0 without frames.
    float GetWidth() const;
    float GetHeight() const;
    // Every frame is drawn this size.
    void SetSize(float width, float height);

    void SetFps(unsigned value) { fps = value; }
    unsigned GetFps() const { return fps; }
    void SetPosition(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    float GetX() const { return x; }
    float GetY() const { return y; }

private:
    void Play(float x, float y, bool loop, Uint32 now);

    std::vector<std::unique_ptr<Texture>> frames;
    int currentFrame = 1;
    float x = 0.0f;
    float y = 0.0f;
    Uint32 lastChange = 0;
    unsigned fps = DEFAULT_FPS;
};
