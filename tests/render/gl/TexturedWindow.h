#pragma once

// The window of the render tests that draw textures: opened at this size,
// with the texture and shader managers put into `managers` and the built-in
// programs loaded, quietly. The programs belong to this window's GL context,
// for the suite alone: a window of another size opened later has a context of
// its own. Called from SetUpTestSuite; the suite resets `managers` in
// TearDownTestSuite.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "render/ShaderManager.h"

#include <optional>

inline void OpenTexturedWindow(std::optional<TestManagers>& managers, int width, int height)
{
    GlWindow::Open(width, height);
    CaptureOutput quiet;
    managers.emplace({MANAGER_TEXTURE_MANAGER, MANAGER_SHADER_MANAGER});
    Managers::shaderManager->LoadBuiltinShaders();
}
