#pragma once

#include "Tooltip.h"

#include <memory>
#include <string>

class Animation;
class Texture;

// A button made of a hover animation ("<base>1.png" ..): frame 1 at rest, the
// animation played once while the mouse is over it. A left press over a
// clickable button stores its command code as the EventManager's widget mark.
// Its position is relative to the window that holds it.
class PushButton {
public:
    PushButton(const std::string& animationBaseName, int frameCount, float x, float y, int commandCode);
    ~PushButton();
    PushButton(const PushButton&) = delete;
    PushButton& operator=(const PushButton&) = delete;

    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    void SetPosition(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    float GetX() const { return x; }
    float GetY() const { return y; }
    // The button and every frame of its animation get this size.
    void SetSize(float width, float height);
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    void SetFps(unsigned fps);
    // Frame `index` from 0, null outside the animation.
    Texture* GetFrame(int index) const;
    Animation& GetAnimation() const { return *animation; }

    void SetClickable(bool value) { clickable = value; }
    bool IsClickable() const { return clickable; }
    void SetVisible(bool value) { visible = value; }
    bool IsVisible() const { return visible; }
    void SetHovered(bool value) { hovered = value; }
    bool IsHovered() const { return hovered; }
    int GetCommandCode() const { return commandCode; }

    // The second argument is not used. (x, y) is a screen position.
    void SetTooltip(const std::string& text, int unused, float r, float g, float b, float a, float x, float y);
    void ShowTooltip(bool show) { tooltip.show = show; }
    const Tooltip& GetTooltip() const { return tooltip; }

    // Whether the mouse is over the button placed at (offsetX + x, offsetY + y)
    // with the size of its first frame; over it, a left press on a clickable
    // button stores the command code.
    bool HitTest(float offsetX, float offsetY);
    // Hit test, then the animation played once by SDL's clock (hovered, with
    // the tooltip) or rewound and frame 1 drawn. Nothing while not visible.
    void Draw(float offsetX, float offsetY);
    // The same with the clock given: milliseconds since SDL started.
    void Draw(float offsetX, float offsetY, unsigned nowMilliseconds);

private:
    std::unique_ptr<Animation> animation;
    float x = 0.0f;
    float y = 0.0f;
    bool clickable = true;
    bool visible = true;
    bool hovered = false;
    Tooltip tooltip;
    float width = 0.0f;
    float height = 0.0f;
    int commandCode = -1;
};
