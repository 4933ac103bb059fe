/*
 * Implements the slider. Each frame, Draw runs HandleInput, which turns the left button's press,
 * its held motion and its release into a drag. It maps the pointer's x through SliderRange to a
 * value and reports user changes through ChangeByUser, which stores the mark and then calls the
 * callback. The knob's pixel position is not stored: GetKnobX derives it from the value on every
 * call, so SetValue, SetRange and drags all show at once. SliderRange does all clamping and
 * snapping, while the slider keeps pixels, drag state and the value.
 */
#include "gui/Slider.h"

#include "core/Managers.h"
#include "gui/WidgetInput.h"
#include "input/EventManager.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Upper bound for SetValueDecimals; it keeps the "%.*f" text in GetValueText within that
// function's 64-byte buffer.
const int MAX_DECIMALS = 6;
// Height of a line of font 1, for centring the value text on the slider.
const float TEXT_HEIGHT = 16.0f;

} // namespace

Slider::Slider(const std::string& trackFile, const std::string& knobFile, float x, float y, float width,
               float minimum, float maximum, int commandCode)
    : track(std::make_unique<Texture>(trackFile))
    , knob(std::make_unique<Texture>(knobFile))
    , x(x)
    , y(y)
    , width(std::isfinite(width) && width > 0.0f ? width : 0.0f)
    , range(minimum, maximum, 0.0f)
    , commandCode(commandCode)
{
    // The range is built in the initialiser list before this line, so bounds that were swapped or
    // fixed are already applied; minimum 5 and maximum 2 start the value at 2.
    value = range.GetMinimum();
    // Uses the checked member rather than the parameter, so a negative or NaN width stretches the
    // track to 0.
    track->SetWidth(this->width);
}

Slider::~Slider() = default;

void Slider::SetPosition(float newX, float newY)
{
    x = newX;
    y = newY;
}

float Slider::GetHeight() const
{
    return std::max(track->GetHeight(), knob->GetHeight());
}

float Slider::KnobWidth() const
{
    return knob->GetWidth();
}

float Slider::GetKnobX() const
{
    // The knob's left edge travels width minus knob width; with width 100 and knob 10, travel is
    // 90 and a value halfway along puts the knob at x + 45. A knob wider than the slider gets
    // travel 0 and stays at x.
    float travel = std::max(0.0f, width - KnobWidth());
    return x + std::round(range.FractionOf(value) * travel);
}

void Slider::SetRange(float minimum, float maximum, float step)
{
    range = SliderRange(minimum, maximum, step);
    // Refitting moves a value that lies outside the new bounds, or off the new step, onto the
    // nearest allowed value.
    value = range.Fit(value);
}

void Slider::SetValue(float newValue)
{
    // Fit alone would turn NaN into the minimum; checking here leaves the value unchanged instead.
    if (!std::isnan(newValue))
        value = range.Fit(newValue);
}

void Slider::SetValueDecimals(int decimals)
{
    valueDecimals = std::clamp(decimals, 0, MAX_DECIMALS);
}

void Slider::SetValueColor(float r, float g, float b, float a)
{
    valueColor[0] = r;
    valueColor[1] = g;
    valueColor[2] = b;
    valueColor[3] = a;
}

std::string Slider::GetValueText() const
{
    // Wide enough for the largest float with six decimals.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", valueDecimals, static_cast<double>(value));
    return text;
}

void Slider::SetClickable(bool newValue)
{
    clickable = newValue;
    // Clearing the drag means that making the slider clickable again cannot resume an old drag
    // with a stale grab offset.
    if (!clickable)
        dragging = false;
}

void Slider::SetVisible(bool newValue)
{
    visible = newValue;
    if (!visible)
        dragging = false;
}

float Slider::ValueUnder(float screenX, float left) const
{
    // The grab offset is subtracted so the value follows the knob's left edge, not the pointer.
    // With left 0, width 100, knob 10, grabOffset 5 and the pointer at 50, the fraction is (50 - 5
    // - 0) / 90 = 0.5. A slider with no travel can only hold its minimum.
    double travel = static_cast<double>(width) - KnobWidth();
    if (travel <= 0.0)
        return range.GetMinimum();
    return range.ValueAt((static_cast<double>(screenX) - grabOffset - left) / travel);
}

void Slider::ChangeByUser(float newValue)
{
    // A press or drag that snaps to the value already held gives neither a mark nor a callback.
    if (newValue == value)
        return;
    value = newValue;
    // The value is stored before the mark and the callback, so the callback reads the new value
    // from GetValue as well.
    WidgetInput::MarkWidget(commandCode);
    if (onChange)
        onChange(value);
}

bool Slider::HandleInput(float offsetX, float offsetY)
{
    const float left = offsetX + x;
    const float top = offsetY + y;
    // Taken before the clickable check, so a slider that is not clickable still reports hovering.
    const bool inside = WidgetInput::IsMouseInside(left, top, width, GetHeight());
    const EventManager* events = Managers::eventManager;
    if (!events || !clickable) {
        dragging = false;
        return inside;
    }
    const float mouseX = static_cast<float>(events->GetMouseX());
    // A release this slider did not see (its window was hidden then) ends the
    // drag before the knob can follow a pointer with no button held.
    const bool released = WidgetInput::IsLeftRelease();
    if (dragging && !released && !events->IsLeftButtonDown())
        dragging = false;

    // A press starts a drag only when no drag is running and the pointer is over the slider's
    // whole rectangle.
    if (!dragging && inside && WidgetInput::IsLeftPress()) {
        // GetKnobX already includes x, so only the window offset is added.
        const float knobLeft = offsetX + GetKnobX();
        dragging = true;
        dragPointerX = mouseX;
        if (WidgetInput::IsMouseInside(knobLeft, top, KnobWidth(), GetHeight())) {
            // Grabbed: the knob stays where it is under the pointer.
            grabOffset = mouseX - knobLeft;
        } else {
            // On the track: the knob's centre jumps to the pointer.
            grabOffset = std::floor(KnobWidth() / 2.0f);
            // With a knob 11 wide the offset is 5, which puts the pointer on the knob's centre
            // pixel before the value is computed.
            ChangeByUser(ValueUnder(mouseX, left));
        }
    } else if (dragging && mouseX != dragPointerX) {
        // The value is recomputed only when the pointer's x has moved since the last change, so a
        // value the program set between two pixels survives a motionless drag.
        dragPointerX = mouseX;
        ChangeByUser(ValueUnder(mouseX, left));
    }
    // The button may come up anywhere, also outside the slider; the
    // release's own position has just been taken.
    if (released)
        dragging = false;
    return inside;
}

void Slider::Draw(float offsetX, float offsetY)
{
    if (!visible)
        return;
    // Input is handled before drawing, so the knob is drawn where this frame's input left the
    // value.
    HandleInput(offsetX, offsetY);
    const float height = GetHeight();
    const float top = offsetY + y;
    // Each picture is centred on the slider's height; a slider 20 high with a track 6 high draws
    // the track 7 pixels below the top.
    track->Draw(offsetX + x, top + std::round((height - track->GetHeight()) / 2.0f), 1.0f, 0.0f, 1.0f, 1.0f, 1.0f,
                1.0f);
    knob->Draw(offsetX + GetKnobX(), top + std::round((height - knob->GetHeight()) / 2.0f), 1.0f, 0.0f, 1.0f, 1.0f,
               1.0f, 1.0f);
    // The value text starts VALUE_TEXT_GAP pixels right of the track, and TEXT_HEIGHT centres it
    // vertically.
    if (showValue)
        if (Font* font = DefaultFont())
            font->PrintEx(static_cast<int>(offsetX + x + width + VALUE_TEXT_GAP),
                          static_cast<int>(top + (height - TEXT_HEIGHT) / 2.0f), 0, valueColor[0], valueColor[1],
                          valueColor[2], valueColor[3], 1.0f, 1.0f, "%s", GetValueText().c_str());
}
