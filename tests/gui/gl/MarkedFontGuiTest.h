#pragma once

// A fixture for GUI tests that read printed text back: a 256 x 256 window
// with the texture, shader and font managers, whose font 1 is a font with
// marked glyph cells (see GlyphFont) while the suite runs, the pointer parked
// in the bottom-right corner before each test, and a WindowManager of the
// test's own drawn as the engine frame draws it.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "GlyphFont.h"
#include "MouseInput.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"

#include <GL/glew.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

class MarkedFontGuiTest : public ::testing::Test {
protected:
    static constexpr int SIZE = 256;

    static void SetUpTestSuite()
    {
        GlWindow::Open(SIZE, SIZE);
        CaptureOutput quiet;
        managers.emplace({MANAGER_TEXTURE_MANAGER, MANAGER_SHADER_MANAGER, MANAGER_FONT_MANAGER});
        Managers::shaderManager->LoadBuiltinShaders();
        path = "/tmp/morva_gui_glyph_font_" + std::to_string(getpid()) + ".tga";
        ASSERT_TRUE(GlyphFont::Write(path));
        // Font 1 is the marked font while these tests run.
        Managers::fontManager->LoadFont(path.c_str());
    }
    static void TearDownTestSuite()
    {
        managers.reset();
        std::remove(path.c_str());
    }

    void SetUp() override { MouseInput::MoveMouse(SIZE - 1, SIZE - 1); }

    // One frame as the engine runs it: poll, 2D overlay, the windows, whose
    // button animations go by SDL's clock.
    void Frame() { Frame(0, false); }
    // The same with the animations' clock given.
    void Frame(unsigned nowMilliseconds) { Frame(nowMilliseconds, true); }

    inline static std::string path;
    inline static std::optional<TestManagers> managers;
    WindowManager gui;

private:
    void Frame(unsigned nowMilliseconds, bool clockGiven)
    {
        Managers::eventManager->Poll();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Managers::graphicsCore->Begin2D();
        glLoadIdentity();
        if (clockGiven)
            gui.DrawWindows(nowMilliseconds);
        else
            gui.DrawWindows();
        Managers::graphicsCore->End2D();
        glGetError();
    }
};
