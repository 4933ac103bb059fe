/*
 * Plays a list of textures loaded from numbered files, keeping a 1-based current frame. Play draws
 * the current frame and then advances it at most once per call, timed against lastChange. The
 * overloads without a clock read SDL_GetTicks.
 */
#include "gui/Animation.h"

#include "render/Texture.h"

Animation::Animation(const std::string& baseName, int frameCount, float x, float y)
    : x(x)
    , y(y)
{
    for (int number = 1; number <= frameCount; ++number)
        frames.push_back(std::make_unique<Texture>(baseName + std::to_string(number) + ".png"));
    // The clock starts at construction, so the first interval is counted from when the animation
    // is made, not from its first play.
    lastChange = SDL_GetTicks();
}

Animation::~Animation() = default;

void Animation::PlayOnce(float atX, float atY)
{
    PlayOnce(atX, atY, SDL_GetTicks());
}

void Animation::PlayLoop(float atX, float atY)
{
    PlayLoop(atX, atY, SDL_GetTicks());
}

void Animation::PlayOnce(float atX, float atY, Uint32 nowMilliseconds)
{
    Play(atX, atY, false, nowMilliseconds);
}

void Animation::PlayLoop(float atX, float atY, Uint32 nowMilliseconds)
{
    Play(atX, atY, true, nowMilliseconds);
}

void Animation::Play(float atX, float atY, bool loop, Uint32 now)
{
    if (frames.empty())
        return;
    // currentFrame counts from 1, hence the - 1.
    frames[static_cast<size_t>(currentFrame - 1)]->Draw(atX, atY, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    // An fps of 0 keeps the current frame and avoids dividing by zero.
    if (fps == 0)
        return;
    double interval = 1000.0 / fps;
    // At 20 fps the interval is 50 ms, so the frame changes only once 51 ms or more have passed.
    // Even after a long gap it moves on by just one frame.
    if (now - lastChange <= interval)
        return;
    lastChange = now;
    if (currentFrame < GetFrameCount())
        ++currentFrame;
    else if (loop)
        currentFrame = 1;
}

void Animation::DrawFrame(int index, float atX, float atY) const
{
    if (const Texture* frame = GetFrame(index))
        frame->Draw(atX, atY, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

Texture* Animation::GetFrame(int index) const
{
    if (index < 0 || index >= GetFrameCount())
        return nullptr;
    return frames[static_cast<size_t>(index)].get();
}

float Animation::GetWidth() const
{
    return frames.empty() ? 0.0f : frames.front()->GetWidth();
}

float Animation::GetHeight() const
{
    return frames.empty() ? 0.0f : frames.front()->GetHeight();
}

void Animation::SetSize(float width, float height)
{
    for (const auto& frame : frames) {
        frame->SetWidth(width);
        frame->SetHeight(height);
    }
}
