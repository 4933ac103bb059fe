#pragma once

// The two questions every widget asks the EventManager of the registry.
namespace WidgetInput {

// Whether the mouse lies in left <= x <= left + width and top <= y <= top +
// height (edges included); false without an EventManager.
bool IsMouseInside(float left, float top, float width, float height);

// Whether this frame's poll took a press of the left mouse button.
bool IsLeftPress();

// Whether this frame's poll took a release of the left mouse button.
bool IsLeftRelease();

// Stores a clicked widget's command code for this frame.
void MarkWidget(int commandCode);

} // namespace WidgetInput
