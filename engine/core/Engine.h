#pragma once

#include "Managers.h"

#include <memory>

// Brings the engine up and down: creates every manager in a fixed order with
// its console progress line, opens the window, runs the engine's share of each
// frame and deletes the managers again. The Engine owns every manager; the
// registry (Managers) only points at them.
class Engine {
public:
    // Creates all managers (InitManagers); no window exists yet.
    Engine();
    // Runs Shutdown.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Opens the window and GL context, prints the GL identification strings,
    // loads the built-in shaders and font 1. Throws EngineError on a fatal
    // video failure, or when a missing required extension shut SDL down.
    void StartGraphics(int width, int height, int bitsPerPixel, bool fullscreen, bool twoDOnly);

    // One frame of engine work: input poll, 3D scene, 2D overlays, frame rate.
    // The frame timer and the GUI's and MD2 models' animations read SDL's clock.
    void EngineFrame();
    // The same with the clock given: milliseconds since SDL started.
    void EngineFrame(unsigned nowMilliseconds);

    // The frame-rate text is drawn and the frame timer advances only while on.
    void ShowFps(bool show);
    bool IsShowingFps() const { return showFps; }

    // Deletes the managers in shutdown order; safe to run twice and after a
    // partial start-up.
    void Shutdown();

    // Throws EngineError when a start-up failure shut SDL down
    // (StartupFailure::QuitSdl) after the window was opened.
    static void ThrowIfSdlQuit();

private:
    void InitManagers();
    void StartEventSubsystem();

    bool showFps = false;
    std::unique_ptr<GraphicsCore> graphicsCore;
    std::unique_ptr<TextureManager> textureManager;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<EventManager> eventManager;
    std::unique_ptr<Utils> utils;
    std::unique_ptr<SoundManager> soundManager;
    std::unique_ptr<ShaderManager> shaderManager;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<CameraManager> cameraManager;
    std::unique_ptr<FontManager> fontManager;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<LightManager> lightManager;
    std::unique_ptr<GameObject3DManager> gameObject3DManager;
};
