#pragma once

#include "../scene/Matrix4.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <memory>
#include <string>

class Texture;

// Owns the window and the OpenGL context: video mode, GL attributes, extension
// checks, the initial GL state, the shadow depth texture, the 2D overlay
// projection and the engine-wide rendering switches.
class GraphicsCore {
public:
    GraphicsCore();
    ~GraphicsCore();
    GraphicsCore(const GraphicsCore&) = delete;
    GraphicsCore& operator=(const GraphicsCore&) = delete;

    // InitVideo, then GLEW and the extension checks. A missing required
    // extension prints its message and shuts SDL down (StartupFailure::QuitSdl).
    void InitGraphics(int width, int height, int bitsPerPixel, bool fullscreen, bool twoDOnly);
    // Starts SDL video, opens the window and sets the initial GL state; throws
    // EngineError when SDL video or the video mode cannot be had, or when the
    // video driver could not give an OpenGL window (see VideoDriverProblem).
    void InitVideo(int width, int height, int bitsPerPixel, bool fullscreen, bool twoDOnly);

    // Overlay state and a projection with the origin top-left, y down, one
    // unit per pixel. The projection is pushed; End2D pops it.
    void Begin2D();
    void End2D();
    // The 3D viewport and perspective projection for a window of this size
    // (a height of 0 counts as 1), an identity modelview and the 3D state.
    void Setup3D(int width, int height);

    // Saves what the back buffer of the window holds as a PNG file, rows from
    // the top. On failure prints "Error: could not save screenshot <file>:
    // <reason>" on stderr and returns false. The GL state it changes to read
    // the pixels (read buffer, pack settings) is restored.
    bool SaveScreenshot(const char* fileName);

    void SetWireframe(bool on);
    void ShowSystemCursor(bool show);

    // The software cursor: a picture drawn at the mouse position every frame
    // instead of the system cursor.
    void SetCursorImage(const std::string& fileName);
    void SetAltCursorImage(const std::string& fileName);
    void SetCursorImages(const std::string& normalFile, const std::string& alternativeFile);
    // Chooses the alternative picture (true) or the normal one; takes effect
    // only once an alternative picture is loaded.
    void SelectCursor(bool alternative);
    void DrawCursor();
    Texture* GetCurrentCursor() const { return currentCursor; }

    const char* GetVendor() const;
    const char* GetRenderer() const;
    const char* GetVersion() const;

    // Stores the caption and shows it (the frame-rate suffix is added elsewhere
    // without touching the stored text).
    void SetCaption(const std::string& text);
    std::string GetCaption() const { return caption; }

    // Whether the stencil shadow pass counts in one two-sided pass.
    bool HasStencilTwoSide() const { return stencilTwoSideSupported && stencilTwoSideOn; }
    // Switches the two-sided counting off (two passes) or back on; it can
    // only be on where the driver supports it.
    void SetStencilTwoSide(bool on) { stencilTwoSideOn = on; }
    bool HasAnisotropy() const { return anisotropySupported; }
    void EnableAnisotropy() { anisotropyEnabled = anisotropySupported; }
    void DisableAnisotropy() { anisotropyEnabled = false; }
    bool IsAnisotropyEnabled() const { return anisotropyEnabled; }

    void SetShadowsEnabled(bool on) { shadowsEnabled = on; }
    bool GetShadowsEnabled() const { return shadowsEnabled; }
    void SetShadowMapping(int on) { shadowMappingSelected = on; }
    int GetShadowMapping() const { return shadowMappingSelected; }
    GLuint GetShadowMapTexture() const { return shadowMapTexture; }
    int GetShadowMapWidth() const { return shadowMapWidth; }
    int GetShadowMapHeight() const { return shadowMapHeight; }
    const Matrix4* GetShadowBiasMatrix() const { return &shadowBiasMatrix; }

    // Take effect at the next InitVideo.
    void SetDepthBits(int bits) { depthBits = bits; }
    void SetStencilBits(int bits) { stencilBits = bits; }

    bool IsThreeDMode() const { return threeDMode; }
    bool IsSoftwareCursorOn() const { return softwareCursorOn; }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    Uint32 GetVideoFlags() const { return videoFlags; }

    // The SDL_SetVideoMode flags for a window: OpenGL with a hardware palette,
    // full screen when asked, plus the hardware bits the video info reports.
    static Uint32 VideoFlagsFor(bool fullscreen, const SDL_VideoInfo* info);

    // Why SDL video must not be started with this SDL_VIDEODRIVER and DISPLAY
    // (either may be null): a driver that cannot open an OpenGL window, or no
    // driver named and no X display. Empty when nothing is wrong.
    static std::string VideoDriverProblem(const char* driver, const char* display);

private:
    // SDL_Init(SDL_INIT_VIDEO), refusing drivers that cannot give OpenGL.
    void StartVideo();
    void CreateShadowMapTexture();

    Uint32 videoFlags = 0;
    int width = 1024;
    int height = 768;
    int bitsPerPixel = 16;
    int depthBits = 16;
    int stencilBits = 4;
    bool stencilTwoSideSupported = false;
    bool stencilTwoSideOn = true;
    bool anisotropySupported = false;
    bool anisotropyEnabled = false;
    std::unique_ptr<Texture> normalCursor;
    bool softwareCursorOn = false;
    std::unique_ptr<Texture> alternativeCursor;
    Texture* currentCursor = nullptr; // one of the two above
    bool alternativeCursorLoaded = false;
    std::string caption = "Morva Engine";
    bool wireframe = false;
    bool threeDMode = false;
    bool shadowsEnabled = false;
    GLuint shadowMapTexture = 0;
    int shadowMapWidth = 512;
    int shadowMapHeight = 512;
    // Maps clip coordinates -1..1 to texture coordinates 0..1.
    Matrix4 shadowBiasMatrix{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f};
    int shadowMappingSelected = 0;
};
