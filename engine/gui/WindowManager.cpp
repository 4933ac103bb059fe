#include "gui/WindowManager.h"

#include "core/Managers.h"
#include "gui/Window.h"
#include "render/GraphicsCore.h"

#include <SDL/SDL.h>
#include <algorithm>

WindowManager::WindowManager() = default;

WindowManager::~WindowManager()
{
    // The windows no longer look for this manager while they are deleted.
    for (const std::unique_ptr<Window>& window : windows)
        window->manager = nullptr;
    windows.clear();
}

void WindowManager::AddWindow(Window* window)
{
    if (!window || window->manager == this)
        return;
    // A window listed with another manager moves with its ownership.
    std::unique_ptr<Window> owned = window->manager ? window->manager->Unlist(window) : nullptr;
    if (!owned)
        owned.reset(window);
    window->manager = this;
    windows.push_back(std::move(owned));
}

void WindowManager::DrawWindows()
{
    DrawWindows(SDL_GetTicks());
}

void WindowManager::DrawWindows(unsigned nowMilliseconds)
{
    bool overAnyTitleBar = false;
    for (const std::unique_ptr<Window>& window : windows) {
        if (!window->IsVisible())
            continue;
        window->Update(nowMilliseconds);
        overAnyTitleBar = overAnyTitleBar || (window->IsDraggable() && window->overTitleBar);
    }
    // Each draggable window chose the cursor for itself; one that the mouse is
    // not over must not take the alternative cursor from one that it is over.
    if (overAnyTitleBar && Managers::graphicsCore)
        Managers::graphicsCore->SelectCursor(true);
}

void WindowManager::DeactivateAll()
{
    for (const std::unique_ptr<Window>& window : windows)
        window->SetActive(false);
}

void WindowManager::ActivateWindow(int id)
{
    for (const std::unique_ptr<Window>& window : windows)
        if (window->GetId() == id)
            window->SetActive(true);
}

Window* WindowManager::GetWindow(int index) const
{
    if (index < 0 || index >= GetWindowCount())
        return nullptr;
    return windows[static_cast<size_t>(index)].get();
}

std::unique_ptr<Window> WindowManager::Unlist(const Window* window)
{
    auto found = std::find_if(windows.begin(), windows.end(),
                              [window](const std::unique_ptr<Window>& held) { return held.get() == window; });
    if (found == windows.end())
        return nullptr;
    std::unique_ptr<Window> taken = std::move(*found);
    windows.erase(found);
    return taken;
}
