#pragma once

#include "Tooltip.h"

#include <memory>
#include <string>

class Animation;

// A button with two hover animations, one shown while it is not toggled and
// one while it is; a left press over a clickable button stores its command
// code as the EventManager's widget mark and flips it. Its position (relative
// to the window) is the position of its animations.
class ToggleButton {
public:
    ToggleButton(const std::string& normalBaseName, int normalFrameCount, const std::string& toggledBaseName,
                 int toggledFrameCount, float x, float y, int commandCode);
    ~ToggleButton();
    ToggleButton(const ToggleButton&) = delete;
    ToggleButton& operator=(const ToggleButton&) = delete;

    // Both animations. SetX and SetY cut the value to a whole number first.
    void SetPosition(float x, float y);
    void SetX(float x);
    void SetY(float y);
    // Every frame of both animations gets this size.
    void SetSize(float width, float height);
    // Position of the normal animation and size of its first frame.
    float GetX() const;
    float GetY() const;
    float GetWidth() const;
    float GetHeight() const;

    void SetToggled(bool value) { toggled = value; }
    bool IsToggled() const { return toggled; }
    void SetClickable(bool value) { clickable = value; }
    bool IsClickable() const { return clickable; }
    void SetVisible(bool value) { visible = value; }
    bool IsVisible() const { return visible; }
    void SetHovered(bool value) { hovered = value; }
    bool IsHovered() const { return hovered; }
    int GetCommandCode() const { return commandCode; }
    Animation& GetNormalAnimation() const { return *normal; }
    Animation& GetToggledAnimation() const { return *toggledAnimation; }

    // The second argument is not used. (x, y) is a screen position.
    void SetTooltip(const std::string& text, int unused, float r, float g, float b, float a, float x, float y);
    void ShowTooltip(bool show) { tooltip.show = show; }

    // Whether the mouse is over the normal animation's first frame placed at
    // (offsetX, offsetY) + its position; over it, a left press on a clickable
    // button stores the command code and flips the toggled flag.
    bool HitTest(float offsetX, float offsetY);
    // Hit test, then the animation of the (possibly just flipped) state played
    // once by SDL's clock (hovered, with the tooltip) or rewound and frame 1
    // drawn. Nothing while not visible.
    void Draw(float offsetX, float offsetY);
    // The same with the clock given: milliseconds since SDL started.
    void Draw(float offsetX, float offsetY, unsigned nowMilliseconds);

private:
    std::unique_ptr<Animation> normal;
    std::unique_ptr<Animation> toggledAnimation;
    bool clickable = true;
    bool hovered = false;
    bool visible = true;
    bool toggled = false;
    Tooltip tooltip;
    int commandCode = -1;
};
