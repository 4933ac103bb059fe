/*
 * Keeps two animations at the same position and size and chooses one each frame by the toggled
 * flag. The setters write both animations so they stay aligned, while the getters read only the
 * normal one. Draw calls HitTest first, so a press flips the state before the animation is chosen,
 * and the new state's animation shows in that same frame.
 */
#include "gui/ToggleButton.h"

#include "gui/Animation.h"
#include "gui/WidgetInput.h"

#include <SDL/SDL.h>

ToggleButton::ToggleButton(const std::string& normalBaseName, int normalFrameCount,
                           const std::string& toggledBaseName, int toggledFrameCount, float x, float y,
                           int commandCode)
    : normal(std::make_unique<Animation>(normalBaseName, normalFrameCount, x, y))
    , toggledAnimation(std::make_unique<Animation>(toggledBaseName, toggledFrameCount, x, y))
    , commandCode(commandCode)
{
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::SetPosition(float x, float y)
{
    normal->SetPosition(x, y);
    toggledAnimation->SetPosition(x, y);
}

void ToggleButton::SetX(float x)
{
    // The cast truncates toward zero, so 3.9 becomes 3 and -2.5 becomes -2; SetPosition stores
    // values as given.
    float whole = static_cast<float>(static_cast<int>(x));
    normal->SetX(whole);
    toggledAnimation->SetX(whole);
}

void ToggleButton::SetY(float y)
{
    float whole = static_cast<float>(static_cast<int>(y));
    normal->SetY(whole);
    toggledAnimation->SetY(whole);
}

void ToggleButton::SetSize(float width, float height)
{
    normal->SetSize(width, height);
    toggledAnimation->SetSize(width, height);
}

float ToggleButton::GetX() const
{
    return normal->GetX();
}

float ToggleButton::GetY() const
{
    return normal->GetY();
}

// Only the normal animation's size is read, so the hit area follows it even while the toggled
// animation is shown.
float ToggleButton::GetWidth() const
{
    return normal->GetWidth();
}

float ToggleButton::GetHeight() const
{
    return normal->GetHeight();
}

void ToggleButton::SetTooltip(const std::string& text, int, float r, float g, float b, float a, float atX, float atY)
{
    tooltip.Set(text, r, g, b, a, atX, atY);
}

bool ToggleButton::HitTest(float offsetX, float offsetY)
{
    if (!WidgetInput::IsMouseInside(offsetX + GetX(), offsetY + GetY(), GetWidth(), GetHeight()))
        return false;
    // A press counts only on the frame whose polled event is the press, so holding the button
    // flips the state once.
    if (clickable && WidgetInput::IsLeftPress()) {
        WidgetInput::MarkWidget(commandCode);
        toggled = !toggled;
    }
    return true;
}

void ToggleButton::Draw(float offsetX, float offsetY)
{
    Draw(offsetX, offsetY, SDL_GetTicks());
}

void ToggleButton::Draw(float offsetX, float offsetY, unsigned nowMilliseconds)
{
    if (!visible)
        return;
    bool inside = HitTest(offsetX, offsetY);
    // Chosen after HitTest, so a click shows the new state's animation at once.
    Animation& animation = toggled ? *toggledAnimation : *normal;
    float atX = offsetX + animation.GetX();
    float atY = offsetY + animation.GetY();
    if (inside) {
        hovered = true;
        animation.PlayOnce(atX, atY, nowMilliseconds);
        tooltip.Draw();
    } else {
        hovered = false;
        // Rewinding lets the next hover play the animation from its first frame.
        animation.Rewind();
        animation.DrawFrame(0, atX, atY);
    }
}
