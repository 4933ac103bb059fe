#pragma once

#include "Camera2D.h"

#include <memory>
#include <vector>

// Keeps a list of 2D offset cameras and applies the current one as a
// translation in the 2D phase of the frame. Starts empty; owns its cameras.
class CameraManager {
public:
    CameraManager() = default;
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // Takes ownership and makes the new camera current. A null pointer is
    // ignored.
    void AddCamera(Camera2D* camera);
    // Makes camera i current; an index past the end changes nothing.
    void SelectCamera(unsigned i);
    // glTranslatef by the current camera's offset; nothing without cameras.
    void Apply() const;

    // Move the current camera; nothing without cameras.
    void MoveRight(float d) { MoveBy(d, 0.0f); }
    void MoveLeft(float d) { MoveBy(-d, 0.0f); }
    void MoveUp(float d) { MoveBy(0.0f, d); }
    void MoveDown(float d) { MoveBy(0.0f, -d); }
    void MoveBy(float dx, float dy);

    // The current camera; null without cameras.
    Camera2D* GetCurrent() const;
    // Camera i, the current one when i is past the end, null without cameras.
    Camera2D* GetCamera(unsigned i) const;
    unsigned GetCount() const { return static_cast<unsigned>(cameras.size()); }
    unsigned GetCurrentIndex() const { return current; }

private:
    std::vector<std::unique_ptr<Camera2D>> cameras;
    unsigned current = 0;
};
