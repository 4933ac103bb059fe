#pragma once

#include <memory>
#include <vector>

class Window;

// Owns the GUI windows and updates and draws the visible ones every frame,
// in the order they were added (later windows over earlier ones).
class WindowManager {
public:
    WindowManager();
    // Deletes every window.
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Takes ownership; null and a window already listed are ignored. A window
    // listed with another manager moves here.
    void AddWindow(Window* window);
    // Update of every visible window; afterwards the alternative cursor is
    // selected while the mouse is over the title bar of any visible draggable
    // window. Button animations go by SDL's clock.
    void DrawWindows();
    // The same with the clock given: milliseconds since SDL started.
    void DrawWindows(unsigned nowMilliseconds);
    void DeactivateAll();
    // Activates (and shows) every window with this id.
    void ActivateWindow(int id);

    int GetWindowCount() const { return static_cast<int>(windows.size()); }
    // Null for an index outside the list.
    Window* GetWindow(int index) const;

private:
    friend class Window;
    // Takes the window out of the list and gives up its ownership without
    // deleting it; called by a window that is being deleted or moves to
    // another manager.
    std::unique_ptr<Window> Unlist(const Window* window);

    std::vector<std::unique_ptr<Window>> windows;
};
