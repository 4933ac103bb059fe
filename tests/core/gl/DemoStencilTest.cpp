// The demo's frame starts from a clear stencil buffer, which the stencil
// shadow pass counts its volumes into.
#include "ParticleSystem.h"
#include "GlWindow.h"
#include "CaptureOutput.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(DemoStencil, FrameClearsTheStencilBuffer)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    GlWindow::Close(); // managers another test's window left in the registry
    auto demo = std::make_unique<ParticleSystem>();
    {
        CaptureOutput quiet;
        CaptureOutput quietErrors(CaptureOutput::STDERR);
        demo->Init();
    }
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_GT(bits, 0);
    // Counts left over from an earlier frame.
    glClearStencil(3);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    demo->DrawFrame();
    std::vector<GLubyte> stencil(64 * 64, 255);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    int left = 0;
    for (GLubyte value : stencil)
        left += value != 0;
    EXPECT_EQ(left, 0);
    demo.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
