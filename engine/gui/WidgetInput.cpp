/*
 * Wraps the registry's EventManager for the widgets with three services: a mouse-in-rectangle
 * test, checks of this frame's polled event for a left press or release, and storing the widget
 * mark. Without an EventManager each call does nothing or returns false.
 */
#include "gui/WidgetInput.h"

#include "core/Managers.h"
#include "input/EventManager.h"

namespace {

bool IsLeftButtonEvent(Uint8 type)
{
    const EventManager* events = Managers::eventManager;
    if (!events || !events->HasEvent())
        return false;
    // Only the one current event is read, so a frame whose event is of another type, or another
    // button, answers false.
    SDL_Event event = events->GetEvent();
    return event.type == type && event.button.button == SDL_BUTTON_LEFT;
}

} // namespace

namespace WidgetInput {

bool IsMouseInside(float left, float top, float width, float height)
{
    const EventManager* events = Managers::eventManager;
    if (!events)
        return false;
    float x = static_cast<float>(events->GetMouseX());
    float y = static_cast<float>(events->GetMouseY());
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

bool IsLeftPress()
{
    return IsLeftButtonEvent(SDL_MOUSEBUTTONDOWN);
}

bool IsLeftRelease()
{
    return IsLeftButtonEvent(SDL_MOUSEBUTTONUP);
}

void MarkWidget(int commandCode)
{
    if (Managers::eventManager)
        Managers::eventManager->SetWidgetMark(commandCode);
}

} // namespace WidgetInput
