/*
 * A window owns its pictures, buttons, sliders and texts in unique_ptr lists and draws them
 * relative to its top-left corner on each Update. Update first handles title-bar dragging. It then
 * draws pictures, push buttons, toggle buttons, sliders and texts in that order, so later kinds
 * lie over earlier ones, and each widget's Draw also handles its own input. Widgets passed in as
 * raw pointers are taken over too. Buttons and sliders are moved inside the window's right and
 * bottom edges when added.
 */
#include "gui/Window.h"

#include "core/Managers.h"
#include "gui/PushButton.h"
#include "gui/Slider.h"
#include "gui/StaticText.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetInput.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/Texture.h"

#include <SDL/SDL.h>
#include <algorithm>

namespace {

// Refusing a pointer already held keeps two unique_ptrs from owning, and later deleting, the same
// object.
template <class T>
bool Holds(const std::vector<std::unique_ptr<T>>& list, const T* item)
{
    return std::any_of(list.begin(), list.end(), [item](const std::unique_ptr<T>& held) { return held.get() == item; });
}

template <class T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index)
{
    // A negative or too-large index returns null.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(index)].get();
}

} // namespace

Window::Window(int left, int top, int right, int bottom, const std::string& backgroundFile, bool stretch,
               float backgroundAlpha, int titleBarHeight, int id, bool draggable)
    : top(static_cast<float>(top))
    , right(static_cast<float>(right))
    , bottom(static_cast<float>(bottom))
    , left(static_cast<float>(left))
    , draggable(draggable)
    , id(id)
    , titleBarHeight(titleBarHeight)
{
    // The background is always the first picture, placed at the window's corner. It is cut to the
    // window's size when larger or when stretch is set: in a window 200 wide, a picture 300 wide
    // becomes 200, while one 100 wide stays 100 unless stretched.
    auto background = std::make_unique<Texture>(backgroundFile, backgroundAlpha);
    float width = this->right - this->left;
    float height = this->bottom - this->top;
    if (stretch || width < background->GetWidth())
        background->SetWidth(width);
    if (stretch || height < background->GetHeight())
        background->SetHeight(height);
    background->SetX(0.0f);
    background->SetY(0.0f);
    pictures.push_back(std::move(background));
}

Window::~Window()
{
    // Deleted by somebody else than its manager: the manager gives it up.
    if (manager)
        static_cast<void>(manager->Unlist(this).release());
}

void Window::SetRect(int newLeft, int newTop, int newRight, int newBottom)
{
    left = static_cast<float>(newLeft);
    top = static_cast<float>(newTop);
    right = static_cast<float>(newRight);
    bottom = static_cast<float>(newBottom);
}

void Window::SetActive(bool value)
{
    active = value;
    // Activating also shows the window, and hiding it deactivates it, so an active window is
    // always visible.
    if (value)
        visible = true;
}

void Window::SetVisible(bool value)
{
    visible = value;
    if (!value)
        active = false;
}

void Window::SetTitle(const char* text, int, float r, float g, float b, float a, float x, float y)
{
    // A null text clears hasTitle, so nothing prints, but the colour and position are still
    // stored.
    hasTitle = text != nullptr;
    title = text ? text : "";
    titleColor[0] = r;
    titleColor[1] = g;
    titleColor[2] = b;
    titleColor[3] = a;
    titleX = x;
    titleY = y;
    showTitle = true;
}

void Window::AddPicture(const std::string& fileName, int x, int y, float alpha)
{
    auto picture = std::make_unique<Texture>(fileName, alpha);
    picture->SetX(static_cast<float>(x));
    picture->SetY(static_cast<float>(y));
    pictures.push_back(std::move(picture));
}

void Window::AddTexture(Texture* texture)
{
    // The window takes ownership and deletes the texture with itself.
    if (texture && !Holds(pictures, texture))
        pictures.emplace_back(texture);
}

void Window::FitInside(float& x, float& y, float width, float height) const
{
    // Both sides relative to the window, so that a window away from the
    // screen's corner fits its buttons the same way.
    float windowWidth = right - left;
    float windowHeight = bottom - top;
    // Only the right and bottom edges are checked: in a window 200 wide, a button at x 180 and 40
    // wide moves to 160. A widget wider than the window ends up at a negative x.
    if (x + width > windowWidth)
        x = windowWidth - width;
    if (y + height > windowHeight)
        y = windowHeight - height;
}

void Window::AddPushButton(PushButton* button)
{
    if (!button || Holds(pushButtons, button))
        return;
    float x = button->GetX();
    float y = button->GetY();
    FitInside(x, y, button->GetWidth(), button->GetHeight());
    button->SetPosition(x, y);
    pushButtons.emplace_back(button);
}

void Window::AddPushButton(const std::string& animationBaseName, int frameCount, float x, float y, int commandCode)
{
    // The new button is handed straight to the window, which owns it from then on.
    AddPushButton(new PushButton(animationBaseName, frameCount, x, y, commandCode));
}

void Window::AddToggleButton(ToggleButton* button)
{
    if (!button || Holds(toggleButtons, button))
        return;
    float x = button->GetX();
    float y = button->GetY();
    FitInside(x, y, button->GetWidth(), button->GetHeight());
    button->SetPosition(x, y);
    toggleButtons.emplace_back(button);
}

void Window::AddToggleButton(const std::string& normalBaseName, int normalFrameCount,
                             const std::string& toggledBaseName, int toggledFrameCount, float x, float y,
                             int commandCode)
{
    AddToggleButton(
        new ToggleButton(normalBaseName, normalFrameCount, toggledBaseName, toggledFrameCount, x, y, commandCode));
}

void Window::AddSlider(Slider* slider)
{
    if (!slider || Holds(sliders, slider))
        return;
    float x = slider->GetX();
    float y = slider->GetY();
    FitInside(x, y, slider->GetWidth(), slider->GetHeight());
    slider->SetPosition(x, y);
    sliders.emplace_back(slider);
}

void Window::AddStaticText(StaticText* text)
{
    if (text && !Holds(staticTexts, text))
        staticTexts.emplace_back(text);
}

Texture* Window::GetPicture(int index) const
{
    return At(pictures, index);
}

PushButton* Window::GetPushButton(int index) const
{
    return At(pushButtons, index);
}

ToggleButton* Window::GetToggleButton(int index) const
{
    return At(toggleButtons, index);
}

Slider* Window::GetSlider(int index) const
{
    return At(sliders, index);
}

StaticText* Window::GetStaticText(int index) const
{
    return At(staticTexts, index);
}

bool Window::MouseOverTitleBar() const
{
    // The title bar is the top titleBarHeight pixels across the window's full width.
    return WidgetInput::IsMouseInside(left, top, right - left, static_cast<float>(titleBarHeight));
}

bool Window::IsOverTitleBar()
{
    bool inside = MouseOverTitleBar();
    // The cursor follows the title bar only for draggable windows.
    if (draggable && Managers::graphicsCore)
        Managers::graphicsCore->SelectCursor(inside);
    return inside;
}

void Window::MoveBy(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    // The title is placed on the screen; it travels with its window.
    titleX += dx;
    titleY += dy;
}

void Window::Update()
{
    Update(SDL_GetTicks());
}

void Window::Update(unsigned nowMilliseconds)
{
    if (draggable) {
        overTitleBar = IsOverTitleBar();
        if (overTitleBar) {
            // A drag starts only on a press over the title bar.
            if (WidgetInput::IsLeftPress())
                dragging = true;
            else if (WidgetInput::IsLeftRelease())
                dragging = false;
        }
        const EventManager* events = Managers::eventManager;
        // Moving by this frame's mouse delta keeps the same point of the bar under the pointer.
        if (dragging && events)
            MoveBy(static_cast<float>(events->GetMouseDeltaX()), static_cast<float>(events->GetMouseDeltaY()));
    } else {
        overTitleBar = false;
    }

    // Each picture keeps its own position relative to the window.
    for (const auto& picture : pictures)
        picture->DrawWithAlpha(picture->GetX() + left, picture->GetY() + top, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    // Widgets receive the window's corner as their offset, so their stored positions stay relative
    // to the window.
    for (const auto& button : pushButtons)
        button->Draw(left, top, nowMilliseconds);
    for (const auto& button : toggleButtons)
        button->Draw(left, top, nowMilliseconds);
    for (const auto& slider : sliders)
        slider->Draw(left, top);
    for (const auto& text : staticTexts)
        text->Draw(left, top);

    // The title shows while the mouse is over the title bar of a draggable
    // window. It is printed last, so that the window's own pictures do not
    // cover it, at its place after this frame's move.
    if (draggable && overTitleBar && showTitle && hasTitle)
        if (Font* font = DefaultFont())
            font->PrintAt(titleX, titleY, 0, "%s", title.c_str());
}
