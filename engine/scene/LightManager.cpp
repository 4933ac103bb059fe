/*
 * Finds a light by its 1-based number and forwards the call to it; every query goes through
 * GetLight first.
 */
#include "scene/LightManager.h"

#include "scene/Light.h"

LightManager::LightManager() = default;

LightManager::~LightManager() = default;

void LightManager::AddLight(Light* light)
{
    if (light)
        lights.emplace_back(light);
}

Light* LightManager::GetLight(unsigned number) const
{
    // Number 0 and numbers past the count both miss; light 1 is lights[0], light 3 of three is
    // lights[2].
    if (number == 0 || number > lights.size())
        return nullptr;
    return lights[number - 1].get();
}

void LightManager::EnableLight(unsigned number)
{
    if (Light* light = GetLight(number))
        light->Enable();
}

void LightManager::DisableLight(unsigned number)
{
    if (Light* light = GetLight(number))
        light->Disable();
}

Vector3 LightManager::GetLightPosition(unsigned number) const
{
    const Light* light = GetLight(number);
    if (!light)
        return Vector3(0.0f, 100.0f, 0.0f);
    // Only x, y and z are taken; w, which GL reads as directional or positional, is dropped.
    return Vector3(light->GetPosition()[0], light->GetPosition()[1], light->GetPosition()[2]);
}

void LightManager::GetLightProjection(unsigned number, Matrix4& out) const
{
    if (const Light* light = GetLight(number))
        out = light->GetProjection();
}

void LightManager::GetLightView(unsigned number, Matrix4& out) const
{
    if (const Light* light = GetLight(number))
        out = light->GetView();
}
