// The graphics core's window set-up and projection switch, read back from GL.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "XWindow.h"
#include "util/EngineError.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// The window is deliberately not square, so that a width and height swapped anywhere would show.
const int WIDTH = 200;
const int HEIGHT = 150;

// Each test opens, or reuses, the GL window and uses the graphics core published in the managers.
class GraphicsCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlWindow::Open(WIDTH, HEIGHT);
        graphics = Managers::graphicsCore;
    }
    GraphicsCore* graphics = nullptr;
};

// Both matrices are compared in the column-major order GL returns them, with a tolerance of 1e-5
// per element.
void ExpectMatrix(GLenum which, const GLfloat* expected)
{
    GLfloat actual[16];
    glGetFloatv(which, actual);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

} // namespace

TEST_F(GraphicsCoreTest, InitialStateFor3D)
{
    EXPECT_TRUE(graphics->IsThreeDMode());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], WIDTH);
    EXPECT_EQ(viewport[3], HEIGHT);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    GLint size = 0;
    glBindTexture(GL_TEXTURE_2D, graphics->GetShadowMapTexture());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size);
    // The shadow depth texture is expected to be 512 by 512 at level 0.
    EXPECT_EQ(size, 512);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size);
    EXPECT_EQ(size, 512);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Unbinding first keeps the shadow texture from staying bound for later tests. The error check
    // covers the queries above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const float* bias = graphics->GetShadowBiasMatrix()->m;
    // Written column-major, the bias matrix halves x, y and z and then adds 0.5, which maps -1..1
    // onto 0..1.
    const float expectedBias[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bias[i], expectedBias[i]);
}

TEST_F(GraphicsCoreTest, Setup3DWithHeightZeroUsesOne)
{
    // A height of 0 is treated as 1. The viewport is 1 pixel high and the aspect ratio becomes 200
    // / 1.
    graphics->Setup3D(WIDTH, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], 1);

    // The expected matrix is built by GL itself. It is pushed and popped so that the projection
    // under test is left untouched.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, WIDTH / 1.0, 1.0, 1500.0);
    GLfloat expected[16];
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    ExpectMatrix(GL_PROJECTION_MATRIX, expected);

    // The real size is restored for the tests that share this window.
    graphics->Setup3D(WIDTH, HEIGHT);
}

TEST_F(GraphicsCoreTest, Begin2DPutsPointsOnTheirPixelFromTheTop)
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    graphics->Begin2D();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    // The points include all four corners. They are drawn at pixel centres (+0.5) so that each one
    // lights exactly one pixel.
    const int points[][2] = {{0, 0}, {5, 3}, {WIDTH - 1, 0}, {17, HEIGHT - 1}, {WIDTH - 1, HEIGHT - 1}};
    glColor4f(1, 1, 1, 1);
    glBegin(GL_POINTS);
    for (const auto& p : points)
        glVertex2f(p[0] + 0.5f, p[1] + 0.5f);
    glEnd();
    graphics->End2D();

    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT);
    int lit = 0;
    for (const GlWindow::Rgba& pixel : pixels)
        lit += pixel.r > 128;
    // Exactly five lit pixels means that no point spilled onto a neighbour or fell outside the
    // window.
    EXPECT_EQ(lit, 5);
    for (const auto& p : points)
        EXPECT_GT(pixels[p[1] * WIDTH + p[0]].r, 128) << p[0] << "," << p[1];
}

TEST_F(GraphicsCoreTest, Begin2DAndEnd2DSwitchTheProjection)
{
    GLfloat before[16];
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    graphics->Begin2D();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint depthFunc = 0, matrixMode = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    // Begin2D makes depth testing pass always, so 2D drawing ignores what 3D left in the depth
    // buffer.
    EXPECT_EQ(depthFunc, GL_ALWAYS);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);

    graphics->End2D();
    ExpectMatrix(GL_PROJECTION_MATRIX, before);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    // The unmatched modelview pop underflows and GL ignores it.
    glGetError();
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

TEST_F(GraphicsCoreTest, VideoFlags)
{
    SDL_VideoInfo none = {};
    // A zeroed info structure adds no hardware flags. Only the fullscreen argument changes the
    // result.
    EXPECT_EQ(GraphicsCore::VideoFlagsFor(true, &none), Uint32(SDL_OPENGL | SDL_HWPALETTE | SDL_FULLSCREEN));
    EXPECT_EQ(GraphicsCore::VideoFlagsFor(false, &none), Uint32(SDL_OPENGL | SDL_HWPALETTE));
    SDL_VideoInfo hardware = {};
    hardware.hw_available = 1;
    hardware.blit_hw = 1;
    // hw_available and blit_hw together add SDL_HWSURFACE and SDL_HWACCEL.
    EXPECT_EQ(GraphicsCore::VideoFlagsFor(false, &hardware),
              Uint32(SDL_OPENGL | SDL_HWPALETTE | SDL_HWSURFACE | SDL_HWACCEL));
}

TEST_F(GraphicsCoreTest, SwitchesAndCaption)
{
    graphics->EnableAnisotropy();
    // Enabling can only succeed where the driver has anisotropic filtering.
    EXPECT_EQ(graphics->IsAnisotropyEnabled(), graphics->HasAnisotropy());
    graphics->DisableAnisotropy();
    EXPECT_FALSE(graphics->IsAnisotropyEnabled());

    graphics->SetWireframe(true);
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    graphics->SetWireframe(false);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);

    graphics->SetCaption("A caption");
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "A caption");
    // The caption is checked both through SDL and through the core's own record.
    EXPECT_EQ(graphics->GetCaption(), "A caption");
}

namespace {

// Tests that start SDL video themselves: whatever window the other tests left
// open is closed first, and theirs is closed afterwards, so the next test
// opens a fresh one.
class GraphicsCoreStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The windows closed and opened here must not reset the X server.
        ASSERT_TRUE(XWindow::StayConnected());
        GlWindow::Open(WIDTH, HEIGHT);
        // Video is shut down so that the test starts SDL video itself. TearDown shuts it down
        // again for the next test's fresh window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

} // namespace

TEST_F(GraphicsCoreStart, WithoutThreeDTheWindowGetsTheOverlayStateAndNoPerspective)
{
    GraphicsCore* graphics = Managers::graphicsCore;
    graphics->InitGraphics(120, 90, 24, false, true);
    EXPECT_FALSE(graphics->IsThreeDMode());

    // Begin2D's projection, pushed over the start-up one: origin top-left,
    // one unit per pixel.
    const GLfloat ortho[16] = {2.0f / 120, 0, 0, 0, 0, -2.0f / 90, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    ExpectMatrix(GL_PROJECTION_MATRIX, ortho);
    GLint depth = 0, matrixMode = 0, depthFunc = 0, blendSource = 0, blendDestination = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    // A depth of 2 means the start-up projection still lies beneath the pushed 2D one.
    EXPECT_EQ(depth, 2);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_ALWAYS);
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendDestination);
    EXPECT_EQ(blendSource, GL_SRC_ALPHA);
    EXPECT_EQ(blendDestination, GL_ONE_MINUS_SRC_ALPHA);
    for (GLenum capability : {GL_BLEND, GL_TEXTURE_2D, GL_SCISSOR_TEST, GL_DEPTH_TEST})
        EXPECT_TRUE(glIsEnabled(capability)) << std::hex << capability;
    // Lighting is switched on after the overlay state, as for 3D, and the
    // shadow depth texture is made all the same.
    for (GLenum capability : {GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL})
        EXPECT_TRUE(glIsEnabled(capability)) << std::hex << capability;
    EXPECT_TRUE(glIsTexture(graphics->GetShadowMapTexture()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GraphicsCoreStart, AVideoModeThatCannotBeHadIsAFatalErrorWithSdlsReason)
{
    GraphicsCore graphics;
    // No visual offers a 64-bit depth buffer.
    graphics.SetDepthBits(64);
    try {
        graphics.InitVideo(100, 80, 24, false, false);
        FAIL() << "the video mode was set";
    } catch (const EngineError& error) {
        std::string reason = SDL_GetError();
        EXPECT_FALSE(reason.empty());
        // The message is the fixed text followed directly by SDL's reason, with no separator.
        EXPECT_EQ(std::string("Error: SDL Could not create Video Surface.") + reason, error.what());
    }
}

TEST_F(GraphicsCoreStart, ADriverWithoutOpenGLIsRefusedBeforeItStarts)
{
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // The variable is saved so that it can be restored, or unset again, whichever state it was in.
    std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "caca", 1);
    CaptureOutput out;
    GraphicsCore graphics;
    std::string message;
    try {
        graphics.InitVideo(100, 80, 24, false, false);
    } catch (const EngineError& error) {
        message = error.what();
    }
    // The check is that nothing was written to the captured output while the driver was refused.
    EXPECT_EQ(out.Finish(), "") << "the driver drew on the terminal";
    if (previous)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(message, "Error: SDL Could not be initialized: the video driver \"caca\" cannot open an OpenGL window");
    // A refused driver must leave SDL video not initialised.
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
}
