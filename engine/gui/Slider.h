#pragma once

#include "SliderRange.h"

#include <functional>
#include <memory>
#include <string>

class Texture;

// A horizontal slider in a window: a track picture stretched to the slider's
// width and a knob picture at its own size, both centred on the slider's
// height, and optionally the value printed with font 1 to the right of the
// track. Its position is relative to the window that holds it.
//
// The knob's left edge runs from the slider's x (the minimum) to x + width -
// knob width (the maximum). A left press on the knob grabs it: while the
// button is held the knob follows the pointer, keeping the point where it was
// grabbed under the pointer, clamped at the ends, also when the pointer leaves
// the slider or the window. A left press on the track away from the knob puts
// the knob's centre under the pointer at once and grabs it there, so the same
// press can go on dragging. Releasing the left button, wherever the pointer
// is, ends the drag. A change made by the user stores the command code as the
// EventManager's widget mark for that frame and calls the change callback with
// the new value; a press or drag that leaves the value as it was does neither.
// A slider that is not clickable is drawn but takes no input; one that is not
// visible is neither drawn nor takes input. Making it either ends a drag.
class Slider {
public:
    static constexpr float VALUE_TEXT_GAP = 4.0f;

    // The range and its safe sense for unusable bounds are SliderRange's, with
    // no step; the value starts at the minimum. A width below 0 or not finite
    // is 0. Pictures that cannot be loaded draw nothing; the slider is then as
    // high as the other picture (or 0) and still takes input over its width.
    Slider(const std::string& trackFile, const std::string& knobFile, float x, float y, float width, float minimum,
           float maximum, int commandCode);
    ~Slider();
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    void SetPosition(float newX, float newY);
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetWidth() const { return width; }
    // The taller of the track and the knob.
    float GetHeight() const;
    // The knob's left edge relative to the window, a whole pixel.
    float GetKnobX() const;
    Texture& GetTrack() const { return *track; }
    Texture& GetKnob() const { return *knob; }

    // New bounds and step (see SliderRange); the value is fitted into them
    // without a callback or a mark.
    void SetRange(float minimum, float maximum, float step);
    const SliderRange& GetRange() const { return range; }
    // Clamped and snapped (not a number leaves the value as it is); the
    // program's own change, so no callback and no mark.
    void SetValue(float value);
    float GetValue() const { return value; }

    // Called with the new value when the user changes it; an empty function
    // removes it.
    void SetOnChange(std::function<void(float)> callback) { onChange = std::move(callback); }

    // The value printed right of the track with this many decimals (0 to 6),
    // in this colour, glyph set 0.
    void ShowValue(bool show) { showValue = show; }
    bool IsValueShown() const { return showValue; }
    void SetValueDecimals(int decimals);
    void SetValueColor(float r, float g, float b, float a);
    // The text printed for the value, as ShowValue prints it.
    std::string GetValueText() const;

    void SetClickable(bool value);
    bool IsClickable() const { return clickable; }
    void SetVisible(bool value);
    bool IsVisible() const { return visible; }
    bool IsDragging() const { return dragging; }
    int GetCommandCode() const { return commandCode; }

    // This frame's input for the slider placed at (offsetX, offsetY) + its
    // position: a press starts a drag, a held button moves the knob, a
    // release ends it. Returns whether the mouse is over the slider.
    bool HandleInput(float offsetX, float offsetY);
    // HandleInput, then the track, the knob where the value puts it and the
    // value text. Nothing while not visible.
    void Draw(float offsetX, float offsetY);

private:
    float KnobWidth() const;
    // The value whose knob centre lies under screen x, for a slider whose left
    // edge is at screen `left`.
    float ValueUnder(float screenX, float left) const;
    void ChangeByUser(float newValue);

    std::unique_ptr<Texture> track;
    std::unique_ptr<Texture> knob;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    SliderRange range;
    float value = 0.0f;
    bool clickable = true;
    bool visible = true;
    bool dragging = false;
    // Pointer x minus the knob's left edge where it was grabbed.
    float grabOffset = 0.0f;
    // Pointer x when the drag last moved the knob: a pointer that has not
    // moved leaves the value as it is, also one the program set between
    // two pixels.
    float dragPointerX = 0.0f;
    bool showValue = false;
    int valueDecimals = 2;
    float valueColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::function<void(float)> onChange;
    int commandCode = -1;
};
