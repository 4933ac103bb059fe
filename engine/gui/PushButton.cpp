/*
 * A clickable button drawn as an Animation at its own position plus a caller's offset. Draw
 * hit-tests the mouse: while hovered it plays the animation once and draws the tooltip; otherwise
 * it rewinds and shows frame 0. A left press over a clickable button marks its command code
 * through WidgetInput.
 */
#include "gui/PushButton.h"

#include "gui/Animation.h"
#include "gui/WidgetInput.h"

#include <SDL/SDL.h>

PushButton::PushButton(const std::string& animationBaseName, int frameCount, float x, float y, int commandCode)
    : animation(std::make_unique<Animation>(animationBaseName, frameCount, x, y))
    , x(x)
    , y(y)
    , width(animation->GetWidth())
    , height(animation->GetHeight())
    , commandCode(commandCode)
{
}

PushButton::~PushButton() = default;

void PushButton::SetSize(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
    animation->SetSize(newWidth, newHeight);
}

void PushButton::SetFps(unsigned fps)
{
    animation->SetFps(fps);
}

Texture* PushButton::GetFrame(int index) const
{
    return animation->GetFrame(index);
}

void PushButton::SetTooltip(const std::string& text, int, float r, float g, float b, float a, float atX, float atY)
{
    tooltip.Set(text, r, g, b, a, atX, atY);
}

bool PushButton::HitTest(float offsetX, float offsetY)
{
    if (!WidgetInput::IsMouseInside(offsetX + x, offsetY + y, animation->GetWidth(), animation->GetHeight()))
        return false;
    // A non-clickable button still reports the hover but marks no command.
    if (clickable && WidgetInput::IsLeftPress())
        WidgetInput::MarkWidget(commandCode);
    return true;
}

void PushButton::Draw(float offsetX, float offsetY)
{
    Draw(offsetX, offsetY, SDL_GetTicks());
}

void PushButton::Draw(float offsetX, float offsetY, unsigned nowMilliseconds)
{
    if (!visible)
        return;
    if (HitTest(offsetX, offsetY)) {
        hovered = true;
        animation->PlayOnce(offsetX + x, offsetY + y, nowMilliseconds);
        tooltip.Draw();
    } else {
        hovered = false;
        // Rewinding on leave makes the next hover start at the first frame, the same frame drawn
        // while idle.
        animation->Rewind();
        animation->DrawFrame(0, offsetX + x, offsetY + y);
    }
}
