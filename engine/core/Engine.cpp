/*
 * Brings the engine up and down and runs its share of each frame. The constructor clears the
 * Managers registry, then creates each manager in a fixed order, printing a progress line and
 * publishing the pointer in the registry. A manager that cannot be allocated shuts SDL down
 * through StartupFailure instead of throwing; a failed event subsystem throws EngineError.
 * StartGraphics opens the window and loads shaders and the font, and ThrowIfSdlQuit turns a
 * recorded SDL shutdown into an EngineError. EngineFrame works only through registry entries and
 * checks each for null. Shutdown deletes the managers in its own order, emptying each entry as it
 * goes.
 */
#include "core/Engine.h"

#include "util/EngineError.h"
#include "core/Managers.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "scene/Camera.h"
#include "scene/CameraManager.h"
#include "scene/GameObject3DManager.h"
#include "scene/LightManager.h"
#include "sound/SoundManager.h"
#include "util/Logger.h"
#include "util/StartupFailure.h"
#include "util/Utils.h"

#include <SDL/SDL.h>
#include <iostream>
#include <new>
#include <string>

namespace {


// Chooses whether the progress text is printed before or after the manager is constructed. With
// CREATE_THEN_PROGRESS, anything the constructor prints appears ahead of the progress text.
enum CreationOrder { PROGRESS_THEN_CREATE, CREATE_THEN_PROGRESS };

// Creates one manager, owned by the engine and published in its registry
// entry, with the console lines of the start-up: the progress text, the
// failure text on the same line when no object results, then "done". A
// manager that cannot be created leaves its entry null and, unless it is
// optional, shuts SDL down; start-up goes on either way.
template <class T>
void CreateManager(std::unique_ptr<T>& owned, T*& entry, const char* progress, const char* failure,
                   bool quitOnFailure, CreationOrder order = PROGRESS_THEN_CREATE)
{
    if (order == CREATE_THEN_PROGRESS) {
        owned.reset(new (std::nothrow) T());
        std::cout << progress;
    } else {
        std::cout << progress;
        owned.reset(new (std::nothrow) T());
    }
    entry = owned.get();
    // A null entry means the nothrow allocation failed. The failure text ends the progress line,
    // and "done" is still printed on the line after.
    if (!entry) {
        std::cout << failure << std::endl;
        if (quitOnFailure)
            StartupFailure::QuitSdl();
    }
    std::cout << "done" << std::endl;
}

// Deletes the manager, then empties its registry entry.
template <class T>
void DeleteManager(std::unique_ptr<T>& owned, T*& entry)
{
    // Both steps do nothing on an owner that is already empty, which is what lets Shutdown run
    // twice.
    owned.reset();
    entry = nullptr;
}

} // namespace

Engine::Engine()
{
    // Clearing first makes every entry not yet reached null while the managers are being created,
    // instead of left over from an earlier Engine.
    Managers::Clear();
    try {
        InitManagers();
    } catch (...) {
        // A fatal start-up error: the managers made so far go with this
        // half-built engine, so the registry must not point at them.
        Managers::Clear();
        // A constructor that throws never runs ~Engine, so Shutdown does not run either. The
        // members already built are destroyed as the exception leaves.
        throw;
    }
}

Engine::~Engine()
{
    Shutdown();
}

void Engine::InitManagers()
{
    std::cout << std::endl << "Morva Engine version 0.02..." << std::endl << std::endl;

    CreateManager(graphicsCore, Managers::graphicsCore, "Initialize Graphics Core...",
                  "Unable to initialize Graphics Core!", true);
    CreateManager(textureManager, Managers::textureManager, "Initialize Texture Manager...",
                  "Unable to initialize Texture Manager Core!", true);
    CreateManager(windowManager, Managers::windowManager, "Initialize Window Manager...",
                  "Unable to initialize Window Manager Core!", true);

    // The event manager is made by hand because SDL's event subsystem must start first. A failure
    // there throws out through the constructor's catch, unlike the other managers' failures.
    std::cout << "Initialize Event Manager...";
    StartEventSubsystem();
    eventManager.reset(new (std::nothrow) EventManager());
    Managers::eventManager = eventManager.get();
    if (!Managers::eventManager) {
        std::cout << "Unable to initialize Event Manager!" << std::endl;
        StartupFailure::QuitSdl();
    }
    std::cout << "done" << std::endl;

    CreateManager(utils, Managers::utils, "Initialize Utils...", "Unable to initialize Utils!", true);
    // Whatever the sound manager prints on opening audio comes before its line.
    CreateManager(soundManager, Managers::soundManager, "Initialize Sound Manager...",
                  "Unable to initialize Sound Manager!", true, CREATE_THEN_PROGRESS);
    CreateManager(shaderManager, Managers::shaderManager, "Initialize Shader Manager...",
                  "Unable to initialize Shader Unit!", true, CREATE_THEN_PROGRESS);
    CreateManager(camera, Managers::camera, "Initialize the Camera...", "Unable to initialize the Camera Unit!", true,
                  CREATE_THEN_PROGRESS);
    CreateManager(cameraManager, Managers::cameraManager, "Initialize the Camera Manager...",
                  "Unable to initialize the Camera Manager Core!", true);
    CreateManager(fontManager, Managers::fontManager, "Initialize the Font Manager...",
                  "Unable to initialize the Font Manager Core!", true);
    // The logger is the only manager created with quitOnFailure false; its failure prints a
    // warning and leaves SDL running.
    CreateManager(logger, Managers::logger, "Initialize the Logger...",
                  "Warnig: Unable to initialize the Logger!", false);
    CreateManager(lightManager, Managers::lightManager, "Initialize the Light Manager...",
                  "Warnig: Unable to initialize the Light Manager!", true);
    CreateManager(gameObject3DManager, Managers::gameObject3DManager, "Initialize the 3D Game Object Manager...",
                  "Warnig: Unable to initialize the 3D Game Object Manager!", true);
}

void Engine::StartEventSubsystem()
{
    // SDL_InitSubSystem returns nonzero on failure, and SDL_GetError supplies the reason for the
    // message.
    if (SDL_InitSubSystem(SDL_INIT_EVENTTHREAD) != 0)
        throw EngineError(std::string("Error: SDL Eventhread cannot not be initialized: ") + SDL_GetError());
}

void Engine::StartGraphics(int width, int height, int bitsPerPixel, bool fullscreen, bool twoDOnly)
{
    GraphicsCore* graphics = Managers::graphicsCore;
    if (!graphics)
        throw EngineError("Error: the Graphics Core does not exist; the window cannot be opened.");

    // The flag is cleared so that the ThrowIfSdlQuit below reports only a shutdown caused from
    // here on.
    StartupFailure::ClearSdlQuit();
    graphics->InitGraphics(width, height, bitsPerPixel, fullscreen, twoDOnly);
    ThrowIfSdlQuit();

    std::cout << std::endl << "Detected Video Card Vendor: " << graphics->GetVendor() << std::endl;
    std::cout << "Detected Renderer: " << graphics->GetRenderer() << std::endl;
    std::cout << "Detected OpenGL version: " << graphics->GetVersion() << std::endl;

    // The shaders load only once InitGraphics has made a context, and the font loads only after
    // the shader check has passed.
    if (Managers::shaderManager)
        Managers::shaderManager->LoadBuiltinShaders();
    // A missing shader source shut SDL down: stop before the next GL call.
    ThrowIfSdlQuit();
    if (Managers::fontManager)
        Managers::fontManager->LoadFont("Data/Font/font.tga");
}

void Engine::EngineFrame()
{
    EngineFrame(SDL_GetTicks());
}

// Input is polled first, so the caller sees this frame's events. The 3D scene is drawn before the
// 2D pass so that windows, cursor and FPS text lie on top of it.
void Engine::EngineFrame(unsigned nowMilliseconds)
{
    GraphicsCore* graphics = Managers::graphicsCore;
    if (Managers::eventManager)
        Managers::eventManager->Poll();
    if (Managers::gameObject3DManager)
        Managers::gameObject3DManager->Render(nowMilliseconds);

    // Without a graphics core the whole 2D pass is skipped.
    if (!graphics)
        return;
    graphics->Begin2D();
    glLoadIdentity();

    if (Managers::windowManager)
        Managers::windowManager->DrawWindows(nowMilliseconds);

    // The cursor is drawn after the windows so that it stays above them.
    if (graphics->IsSoftwareCursorOn())
        graphics->DrawCursor();

    if (showFps) {
        // The text still prints when Utils is missing, showing 0.
        if (Managers::utils)
            Managers::utils->UpdateFps(nowMilliseconds);
        if (Font* font = DefaultFont())
            font->Print(3, 5, 0, "Current FPS: %d", Managers::utils ? Managers::utils->GetFps() : 0);
    }

    if (Managers::cameraManager)
        Managers::cameraManager->Apply();

    // End2D runs only in 3D mode; otherwise the frame ends still in 2D state.
    if (graphics->IsThreeDMode())
        graphics->End2D();
}

void Engine::ShowFps(bool show)
{
    showFps = show;
}

// Each manager's entry is emptied right after it is deleted, so a destructor that runs later sees
// null for managers already gone.
void Engine::Shutdown()
{
    // This order differs from the creation order on purpose: the graphics core
    // goes first, the scene managers last.
    DeleteManager(graphicsCore, Managers::graphicsCore);
    DeleteManager(fontManager, Managers::fontManager);
    DeleteManager(utils, Managers::utils);
    DeleteManager(textureManager, Managers::textureManager);
    DeleteManager(windowManager, Managers::windowManager);
    DeleteManager(eventManager, Managers::eventManager);
    DeleteManager(soundManager, Managers::soundManager);
    DeleteManager(shaderManager, Managers::shaderManager);
    DeleteManager(camera, Managers::camera);
    DeleteManager(cameraManager, Managers::cameraManager);
    DeleteManager(logger, Managers::logger);
    DeleteManager(lightManager, Managers::lightManager);
    DeleteManager(gameObject3DManager, Managers::gameObject3DManager);
}

void Engine::ThrowIfSdlQuit()
{
    if (StartupFailure::SdlWasQuit())
        throw EngineError("Error: SDL was shut down after a start-up failure; the engine cannot go on.");
}
