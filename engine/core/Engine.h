#pragma once

// Brings the engine up and down: creates every manager in a fixed order with
// its console progress line, opens the window, runs the engine's share of each
// frame and deletes the managers again.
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
    void EngineFrame();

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
};
