#pragma once

#include <memory>
#include <string>

class Engine;

// Base of every application built on the engine. It owns the Engine (and with
// it every manager) from construction to destruction; the program entry calls
// Init, Run and Finish on the application.
class CApp {
public:
    // Creates the Engine, which creates all managers; no window yet.
    CApp();
    // Deletes the Engine, which deletes all managers.
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    virtual void Init() = 0;
    virtual void Run() = 0;
    virtual void Finish() = 0;
    virtual void ExtraHook1() = 0;
    virtual void ExtraHook2() = 0;

protected:
    int width = 1024;
    int height = 768;
    int bitsPerPixel = 16;
    std::string title = "Engine Demo";
    std::unique_ptr<Engine> engine;
};
