#include "gui/WindowManager.h"

#include "core/Managers.h"
#include "gui/Window.h"
#include "render/GraphicsCore.h"

#include <SDL/SDL.h>
#include <algorithm>

WindowManager::~WindowManager()
{
    std::vector<Window*> owned;
    owned.swap(windows);
    for (Window* window : owned) {
        window->manager = nullptr;
        delete window;
    }
}

void WindowManager::AddWindow(Window* window)
{
    if (!window || window->manager == this)
        return;
    if (window->manager)
        window->manager->Unlist(window);
    window->manager = this;
    windows.push_back(window);
}

void WindowManager::DrawWindows()
{
    DrawWindows(SDL_GetTicks());
}

void WindowManager::DrawWindows(unsigned nowMilliseconds)
{
    bool overAnyTitleBar = false;
    for (Window* window : windows) {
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
    for (Window* window : windows)
        window->SetActive(false);
}

void WindowManager::ActivateWindow(int id)
{
    for (Window* window : windows)
        if (window->GetId() == id)
            window->SetActive(true);
}

Window* WindowManager::GetWindow(int index) const
{
    if (index < 0 || index >= GetWindowCount())
        return nullptr;
    return windows[static_cast<size_t>(index)];
}

void WindowManager::Unlist(const Window* window)
{
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}
