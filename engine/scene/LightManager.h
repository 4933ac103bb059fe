#pragma once

#include "Matrix4.h"
#include "Vector3.h"

#include <memory>
#include <vector>

class Light;

// Owns the scene's lights, numbered from 1 in the order they were added.
// Numbers outside 1..count are ignored or answered with a fallback.
class LightManager {
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Takes ownership.
    void AddLight(Light* light);
    void EnableLight(unsigned number);
    void DisableLight(unsigned number);
    // (x, y, z) of the light; (0, 100, 0) without such a light.
    Vector3 GetLightPosition(unsigned number) const;
    // Copies the light's matrix into `out`; leaves it alone without the light.
    void GetLightProjection(unsigned number, Matrix4& out) const;
    void GetLightView(unsigned number, Matrix4& out) const;
    Light* GetLight(unsigned number) const;
    unsigned GetCount() const { return static_cast<unsigned>(lights.size()); }

private:
    std::vector<std::unique_ptr<Light>> lights;
};
