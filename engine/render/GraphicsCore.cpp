/*
 * Opens the SDL window with an OpenGL context and sets up the state the engine renders with.
 * InitGraphics runs InitVideo, which starts SDL video (StartVideo), picks the mode flags
 * (VideoFlagsFor), sets the GL attributes, opens the window and applies either the 3D setup or the
 * 2D overlay setup, then creates the shadow depth texture; GLEW and the extension checks come only
 * after that, once a context exists. Begin2D and End2D bracket overlay drawing by pushing and
 * popping the projection. The cursor members keep two owned pictures and a raw pointer to the
 * chosen one, and SaveScreenshot reads the back buffer while leaving the pack state as it was.
 */
#include "render/GraphicsCore.h"

#include "util/StartupFailure.h"
#include "util/EngineError.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "render/Texture.h"
#include "render/image/PngWriter.h"

#include <GL/glu.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

GraphicsCore::GraphicsCore() = default;

GraphicsCore::~GraphicsCore()
{
    // Cleared first so the pointer never refers to a picture that is being freed.
    currentCursor = nullptr;
    normalCursor.reset();
    alternativeCursor.reset();
}

Uint32 GraphicsCore::VideoFlagsFor(bool fullscreen, const SDL_VideoInfo* info)
{
    // With null video info only the OpenGL and palette bits, plus full screen when asked, are set.
    Uint32 flags = SDL_OPENGL | SDL_HWPALETTE;
    if (fullscreen)
        flags |= SDL_FULLSCREEN;
    if (info && info->hw_available)
        flags |= SDL_HWSURFACE;
    if (info && info->blit_hw)
        flags |= SDL_HWACCEL;
    return flags;
}

namespace {

// SDL video drivers that draw on a text terminal, a frame buffer or nowhere:
// none of them can give an OpenGL window.
const char* const DRIVERS_WITHOUT_OPENGL[] = {"aalib", "caca", "fbcon", "svgalib", "dummy", "dga", "ggi", "vgl"};

} // namespace

std::string GraphicsCore::VideoDriverProblem(const char* driver, const char* display)
{
    // An empty SDL_VIDEODRIVER counts as unset. A named driver is refused only when it is in the
    // list; any other name passes without looking at DISPLAY.
    if (driver && *driver) {
        for (const char* name : DRIVERS_WITHOUT_OPENGL)
            if (std::strcmp(driver, name) == 0)
                return std::string("the video driver \"") + driver + "\" cannot open an OpenGL window";
        return "";
    }
    if (!display || !*display)
        return "no display to open an OpenGL window on (DISPLAY is not set)";
    return "";
}

void GraphicsCore::StartVideo()
{
    // A second InitVideo skips SDL_Init and the environment checks once video is running.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Decided before SDL opens a driver: a text-mode driver draws on the
    // terminal as soon as it starts.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    std::string problem = VideoDriverProblem(driver, std::getenv("DISPLAY"));
    if (!problem.empty())
        throw EngineError("Error: SDL Could not be initialized: " + problem);
    // Left to itself, SDL falls back from a display it cannot reach to the
    // frame buffer and text-mode drivers: ask for the X11 driver alone.
    bool pinned = !driver || !*driver;
    // The variable is pinned only when it was unset or empty, so a value the user set is never
    // overwritten; an empty value ends up unset afterwards.
    if (pinned)
        setenv("SDL_VIDEODRIVER", "x11", 1);
    int status = SDL_Init(SDL_INIT_VIDEO);
    if (pinned)
        unsetenv("SDL_VIDEODRIVER");
    // Checked after unsetenv so the environment is put back on failure too.
    if (status != 0)
        throw EngineError(std::string("Error: SDL Could not be initialized: ") + SDL_GetError());
}

void GraphicsCore::InitGraphics(int width, int height, int bitsPerPixel, bool fullscreen, bool twoDOnly)
{
    InitVideo(width, height, bitsPerPixel, fullscreen, twoDOnly);

    // Must follow SDL_SetVideoMode, since GLEW needs a current context; a failure is only printed
    // and the checks still run.
    GLenum status = glewInit();
    if (status != GLEW_OK)
        std::fprintf(stderr, "Error: %s\n", glewGetErrorString(status));

    // These flags are only ever raised here, never cleared.
    if (glewIsSupported("GL_EXT_stencil_two_side"))
        stencilTwoSideSupported = true;
    if (glewIsSupported("GL_EXT_texture_filter_anisotropic"))
        anisotropySupported = true;
    // Both required checks run even when the first one fails.
    if (!glewIsSupported("GL_ARB_vertex_buffer_object")) {
        std::cout << "\nSorry, your video card does not support GL_ARB_vertex_buffer_object extension!" << std::flush;
        StartupFailure::QuitSdl();
    }
    if (!glewIsSupported("GL_ARB_multitexture")) {
        std::cout << "\nSorry, your video card does not support GL_ARB_multitexture extension!" << std::flush;
        StartupFailure::QuitSdl();
    }
}

void GraphicsCore::InitVideo(int width, int height, int bitsPerPixel, bool fullscreen, bool twoDOnly)
{
    // Stored before anything else: Setup3D, Begin2D and SaveScreenshot read these fields.
    this->width = width;
    this->height = height;
    this->bitsPerPixel = bitsPerPixel;
    threeDMode = !twoDOnly;

    StartVideo();

    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info) {
        std::cerr << "Failed getting Video Info : " << SDL_GetError() << std::endl;
        StartupFailure::QuitSdl();
    }
    videoFlags = VideoFlagsFor(fullscreen, info);

    // The attributes only apply to a window opened after they are set, so they must come before
    // SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);

    if (!SDL_SetVideoMode(width, height, bitsPerPixel, videoFlags))
        throw EngineError(std::string("Error: SDL Could not create Video Surface.") + SDL_GetError());

    // The overlays draw with the scissor test on: its box is the whole window,
    // also when a second InitVideo changed the size of an existing context.
    glScissor(0, 0, width, height);
    // A 2D-only window calls Begin2D here with no End2D to match, so its pushed projection stays
    // in place.
    if (threeDMode)
        Setup3D(width, height);
    else
        Begin2D();

    CreateShadowMapTexture();

    // Setup3D and Begin2D both switch lighting off; it is turned back on last, with color
    // material.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
}

void GraphicsCore::Setup3D(int width, int height)
{
    // Keeps the aspect ratio finite: an 800 x 0 window gets a 1-pixel viewport height and an
    // aspect of 800.
    int h = height == 0 ? 1 : height;
    glViewport(0, 0, width, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / h, 1.0, 1500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Becomes GL_LEQUAL at the first End2D.
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_LIGHTING);
}

void GraphicsCore::CreateShadowMapTexture()
{
    // 512 x 512 texels of four bytes each, 1,048,576 zero bytes, matching one GL_UNSIGNED_INT
    // depth value per texel. Each call makes a new texture name and leaves it bound to
    // GL_TEXTURE_2D.
    std::vector<unsigned char> zeros(static_cast<size_t>(shadowMapWidth) * shadowMapHeight * 4, 0);
    glGenTextures(1, &shadowMapTexture);
    glBindTexture(GL_TEXTURE_2D, shadowMapTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, shadowMapWidth, shadowMapHeight, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GraphicsCore::Begin2D()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    // Standard alpha blending for the overlays, which Begin2D also enables.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_SCISSOR_TEST);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The bottom argument is height and the top is 0, so y grows downward: (0, 0) is the top-left
    // pixel and (width, height) the bottom-right corner.
    glOrtho(0, width, height, 0, -1, 1);
    // The modelview matrix is selected, not pushed: the frame loads the
    // identity itself.
    glMatrixMode(GL_MODELVIEW);
}

void GraphicsCore::End2D()
{
    // Only valid after a matching Begin2D; this restores the projection Begin2D pushed.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Begin2D pushed no modelview matrix: with one matrix on the stack GL
    // ignores this pop and the overlays' modelview stays.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthFunc(GL_LEQUAL);
}

void GraphicsCore::SetWireframe(bool on)
{
    wireframe = on;
    // Applies to front and back faces alike.
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void GraphicsCore::ShowSystemCursor(bool show)
{
    SDL_ShowCursor(show ? 1 : 0);
}

static const char* GlString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    // glGetString gives null without a current context or for an unknown name; callers then get an
    // empty string instead.
    return text ? reinterpret_cast<const char*>(text) : "";
}

const char* GraphicsCore::GetVendor() const
{
    return GlString(GL_VENDOR);
}

const char* GraphicsCore::GetRenderer() const
{
    return GlString(GL_RENDERER);
}

const char* GraphicsCore::GetVersion() const
{
    return GlString(GL_VERSION);
}

void GraphicsCore::SetCaption(const std::string& text)
{
    caption = text;
    // The icon title is set to an empty string.
    SDL_WM_SetCaption(caption.c_str(), "");
}

void GraphicsCore::SetCursorImage(const std::string& fileName)
{
    // The old picture goes before the new one is loaded.
    normalCursor.reset();
    // Loading a normal picture turns the software cursor on, hides the system cursor and selects
    // the normal picture even if the alternative was chosen.
    normalCursor = std::make_unique<Texture>(fileName);
    softwareCursorOn = true;
    currentCursor = normalCursor.get();
    SDL_ShowCursor(0);
}

void GraphicsCore::SetAltCursorImage(const std::string& fileName)
{
    // Compared before the reset. With no pictures yet both pointers are null, so calling this
    // before SetCursorImage leaves the alternative picture selected.
    bool selected = currentCursor == alternativeCursor.get();
    alternativeCursor.reset();
    alternativeCursor = std::make_unique<Texture>(fileName);
    alternativeCursorLoaded = true;
    if (selected)
        currentCursor = alternativeCursor.get();
}

void GraphicsCore::SetCursorImages(const std::string& normalFile, const std::string& alternativeFile)
{
    // Normal first: it selects the normal picture, and the alternative load then keeps that
    // choice.
    SetCursorImage(normalFile);
    SetAltCursorImage(alternativeFile);
}

void GraphicsCore::SelectCursor(bool alternative)
{
    // Choosing the alternative before one is loaded stores null; DrawCursor still draws the normal
    // picture then, because it looks at alternativeCursorLoaded.
    currentCursor = alternative ? alternativeCursor.get() : normalCursor.get();
}

void GraphicsCore::DrawCursor()
{
    Texture* picture = alternativeCursorLoaded ? currentCursor : normalCursor.get();
    if (!picture)
        return;
    const EventManager* events = Managers::eventManager;
    // Without an event manager the cursor is drawn at the origin.
    float x = events ? static_cast<float>(events->GetMouseX()) : 0.0f;
    float y = events ? static_cast<float>(events->GetMouseY()) : 0.0f;
    picture->Draw(x, y, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

bool GraphicsCore::SaveScreenshot(const char* fileName)
{
    std::string message;
    // Returns before any GL state is read or changed.
    if (!fileName || !*fileName) {
        std::cerr << "Error: could not save screenshot: no file name" << std::endl;
        return false;
    }
    GLint readBuffer = GL_BACK, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, packBuffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    // A bound pixel pack buffer would take the pixels instead of our memory.
    const bool hasPackBuffer = GLEW_VERSION_2_1 || GLEW_ARB_pixel_buffer_object;
    if (hasPackBuffer) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    // Reads the back buffer, so it captures the frame drawn before the buffers are swapped.
    glReadBuffer(GL_BACK);
    // Alignment 1 keeps rows exactly width x 3 bytes: for a width of 1023 the stride is 3069,
    // where the default alignment of 4 would pad each row to 3072.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    const size_t stride = static_cast<size_t>(width) * 3;
    // A height of 0 or less gives an empty buffer and no read.
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(height > 0 ? height : 0));
    if (!pixels.empty())
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    if (hasPackBuffer)
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));

    // GL gives the bottom row first; the file wants the top row first.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = &pixels[static_cast<size_t>(y) * stride];
        std::swap_ranges(top, top + stride, &pixels[static_cast<size_t>(height - 1 - y) * stride]);
    }
    // The buffer holds 3 bytes per pixel, top row first; WritePng fills message on failure.
    if (!WritePng(fileName, width, height, 3, pixels.data(), message)) {
        std::cerr << "Error: could not save screenshot " << message << std::endl;
        return false;
    }
    return true;
}
