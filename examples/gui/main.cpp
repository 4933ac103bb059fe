// GUI: one draggable window over an empty scene. It has a background picture,
// a title shown while the mouse is over the title bar, a static text, a push button whose click plays a sound effect and a
// toggle button that starts and stops a piece of music. The mouse is drawn as
// a software cursor that turns into a four-way arrow over the title bar; drag
// the title bar to move the window. Escape or closing the window quits.
//
// Pictures come from tools/make_gui_data.py, sounds from
// tools/make_gui_sounds.sh. Run from the repository root: ./run example gui
//
// Options: --frames N, --frame-time MS, --screenshot FILE; F12 saves a
// screenshot (see examples/common/ExampleOptions.h).
#include "ExampleOptions.h"
#include "core/CApp.h"
#include "core/Engine.h"
#include "util/EngineError.h"
#include "core/Managers.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/GraphicsCore.h"
#include "sound/Music.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

const int SCREEN_WIDTH = 800;
const int SCREEN_HEIGHT = 600;
const int WINDOW_LEFT = 240;
const int WINDOW_TOP = 160;
const int TITLE_BAR_HEIGHT = 20;

// Command codes the buttons leave as the event manager's widget mark.
const int PLAY_SOUND = 1;
const int TOGGLE_MUSIC = 2;

class GuiApp : public CApp {
public:
    explicit GuiApp(const ExampleOptions& options) : run(options) {}

    void Init() override
    {
        engine->StartGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, 24, false, false);
        GraphicsCore* graphics = Managers::graphicsCore;
        graphics->SetCaption("Morva Engine - GUI");
        graphics->SetCursorImages("Data/Gui/cursor.png", "Data/Gui/cursor_move.png");

        auto window = std::make_unique<Window>(WINDOW_LEFT, WINDOW_TOP, WINDOW_LEFT + 320, WINDOW_TOP + 200,
                                          "Data/Gui/window.png", false, 1.0f, TITLE_BAR_HEIGHT, 1, true);
        window->SetTitle("Morva GUI", 0, 1, 1, 1, 1, WINDOW_LEFT + 8, WINDOW_TOP + 2);
        window->AddStaticText(new StaticText("Drag me by the title bar", 12, 34, 1.0f, 0.85f, 0.4f, 1.0f));

        auto* playButton = new PushButton("Data/Gui/button", 4, 24, 80, PLAY_SOUND);
        playButton->SetTooltip("Plays a short blip", 0, 1, 1, 1, 1, WINDOW_LEFT + 12, WINDOW_TOP + 170);
        playButton->ShowTooltip(true);
        window->AddPushButton(playButton);

        musicButton = new ToggleButton("Data/Gui/musicoff", 3, "Data/Gui/musicon", 3, 24, 124, TOGGLE_MUSIC);
        musicButton->SetTooltip("Starts and stops the music", 0, 1, 1, 1, 1, WINDOW_LEFT + 12, WINDOW_TOP + 170);
        musicButton->ShowTooltip(true);
        window->AddToggleButton(musicButton);

        window->SetActive(true);
        if (Managers::windowManager)
            Managers::windowManager->AddWindow(window.release());

        // Both register themselves with the sound manager, which owns them
        // from then on; without an audio device they print why and are not
        // kept.
        auto click = std::make_unique<Sound>("Data/Sound/click.wav");
        if (click->IsLoaded())
            static_cast<void>(click.release());
        auto music = std::make_unique<Music>("Data/Sound/music.ogg");
        if (music->IsLoaded())
            static_cast<void>(music.release());
        std::cout << "Drag the window by its title bar, click the buttons, Escape quits." << std::endl;
    }

    void Run() override
    {
        EventManager* events = Managers::eventManager;
        for (; run.Running(); run.NextFrame()) {
            DrawFrame();
            HandleClicks();
            if (events->HasEvent() && (events->IsKeyDown(SDLK_ESCAPE) || events->LastInputIs(INPUT_QUIT)))
                return;
        }
    }

    int Status() const { return run.Status(); }

    void Finish() override {}
    void ExtraHook1() override {}
    void ExtraHook2() override {}

private:
    void DrawFrame()
    {
        glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glLoadIdentity();
        engine->EngineFrame(run.Now());
        run.BeforeSwap();
        SDL_GL_SwapBuffers();
    }

    // A click is the widget mark the window manager left in this frame.
    void HandleClicks()
    {
        SoundManager* sound = Managers::soundManager;
        if (!sound)
            return;
        switch (Managers::eventManager->GetWidgetMark()) {
        case PLAY_SOUND:
            sound->PlaySoundAt(0, 0);
            break;
        case TOGGLE_MUSIC:
            if (musicButton->IsToggled())
                sound->PlayMusicAt(0, -1);
            else
                sound->StopMusic();
            break;
        default:
            break;
        }
    }

    ExampleRun run;
    ToggleButton* musicButton = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    ExampleOptions options;
    if (!ParseOnlyExampleOptions(argc, argv, "example_gui", options))
        return 2;
    SDL_Init(0);
    std::atexit(SDL_Quit);
    try {
        GuiApp app(options);
        app.Init();
        app.Run();
        app.Finish();
        return app.Status();
    } catch (const EngineError& error) {
        std::cerr << error.what() << std::endl;
        return EXIT_FAILURE;
    }
}
