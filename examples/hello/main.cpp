// Hello: the smallest program on the installed engine. It opens a 640 x 480
// window, prints a line of text with the engine's font and draws a picture
// (Data/Hello/sprite.png, made by tools/make_hello_sprite.py) as a 2D sprite
// in the middle of the window. Escape or closing the window quits.
//
// It is a project of its own that builds only against the installed engine
// (find_package(Morva), see CMakeLists.txt here) and is run from its build
// folder, where the build copies the engine's shaders/ and Data/Font/ and the
// picture. Arguments:
//   --frames N         draw N frames, then end with status 0
//   --frame-time MS    every frame advances time by exactly MS milliseconds
//   --screenshot FILE  after the last frame, save it as PNG to FILE
// F12 saves screenshot-N.png (the first free N from 1) in the working folder
// and prints "Saved screenshot-N.png". These are the other examples' options;
// hello has its own few lines for them, as it sees nothing but the installed
// engine.
#include <morva/core/CApp.h>
#include <morva/core/Engine.h>
#include <morva/core/Managers.h>
#include <morva/input/EventManager.h>
#include <morva/render/Font.h>
#include <morva/render/FontManager.h>
#include <morva/render/GraphicsCore.h>
#include <morva/render/Texture.h>
#include <morva/util/EngineError.h>

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;
const int TEXT_X = 24;
const int TEXT_Y = 24;
const float TEXT_SCALE = 2.0f;
const char* const TEXT = "Hello, Morva!";
const char* const SPRITE_FILE = "Data/Hello/sprite.png";

// With --frame-time the clock starts here and moves on by MS every frame.
const unsigned FIRST_FIXED_TIME = 1000;

struct Options {
    long frames = 0;          // 0: until Escape or the window is closed
    long frameTimeMs = 0;     // 0: the clock
    std::string screenshot;   // empty: none
};

// A positive whole number.
bool ParseCount(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == 0 && value > 0 && value <= 1000000000;
}

// False, with the reason on stderr, for arguments it does not know or bad
// values.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--frames") == 0 && hasValue && ParseCount(argv[i + 1], options.frames)) {
            ++i;
        } else if (std::strcmp(argv[i], "--frame-time") == 0 && hasValue
                   && ParseCount(argv[i + 1], options.frameTimeMs)) {
            ++i;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            options.screenshot = argv[++i];
        } else {
            std::cerr << "hello: unknown or incomplete argument \"" << argv[i] << "\"\n"
                      << "usage: hello [--frames N] [--frame-time MS] [--screenshot FILE]" << std::endl;
            return false;
        }
    }
    return true;
}

// "screenshot-N.png" with the first N from 1 that names no file yet.
std::string FreeScreenshotName()
{
    for (int n = 1;; ++n) {
        std::string name = "screenshot-" + std::to_string(n) + ".png";
        if (!std::ifstream(name))
            return name;
    }
}

// False, with the reason on stderr, when the file could not be written.
bool SaveScreenshot(const std::string& fileName)
{
    return Managers::graphicsCore->SaveScreenshot(fileName.c_str());
}

class HelloApp : public CApp {
public:
    explicit HelloApp(const Options& options) : options(options) {}

    void Init() override
    {
        engine->StartGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, 24, false, false);
        Managers::graphicsCore->SetCaption("Morva Engine - Hello");
        sprite = std::make_unique<Texture>(SPRITE_FILE);
        sprite->SetX((SCREEN_WIDTH - sprite->GetWidth()) / 2);
        sprite->SetY((SCREEN_HEIGHT - sprite->GetHeight()) / 2);
    }

    void Run() override
    {
        EventManager* events = Managers::eventManager;
        for (long frame = 1; options.frames == 0 || frame <= options.frames; ++frame) {
            DrawFrame(frame);
            // Screenshots read the back buffer, so they come before the swap.
            if (events->HasEvent() && events->GetEvent().type == SDL_KEYDOWN
                && events->GetEvent().key.keysym.sym == SDLK_F12) {
                const std::string name = FreeScreenshotName();
                if (SaveScreenshot(name))
                    std::cout << "Saved " << name << std::endl;
            }
            if (frame == options.frames && !options.screenshot.empty() && !SaveScreenshot(options.screenshot))
                failed = true;
            SDL_GL_SwapBuffers();
            if (events->HasEvent() && (events->IsKeyDown(SDLK_ESCAPE) || events->LastInputIs(INPUT_QUIT)))
                return;
        }
    }

    void Finish() override {}
    void ExtraHook1() override {}
    void ExtraHook2() override {}

    // Whether the screenshot asked for on the command line could not be saved.
    bool Failed() const { return failed; }

private:
    void DrawFrame(long frame)
    {
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        if (options.frameTimeMs > 0)
            engine->EngineFrame(FIRST_FIXED_TIME + static_cast<unsigned>((frame - 1) * options.frameTimeMs));
        else
            engine->EngineFrame();

        Managers::fontManager->GetFont(1)->PrintEx(TEXT_X, TEXT_Y, 0, 1.0f, 1.0f, 1.0f, 1.0f, TEXT_SCALE,
                                                   TEXT_SCALE, "%s", TEXT);
        Managers::graphicsCore->Begin2D();
        sprite->DrawAtPosition(1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        Managers::graphicsCore->End2D();
    }

    Options options;
    std::unique_ptr<Texture> sprite;
    bool failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    if (options.frameTimeMs > 0)
        std::srand(1);
    SDL_Init(0);
    std::atexit(SDL_Quit);
    try {
        HelloApp app(options);
        app.Init();
        app.Run();
        app.Finish();
        if (app.Failed())
            return EXIT_FAILURE;
    } catch (const EngineError& error) {
        std::cerr << error.what() << std::endl;
        return EXIT_FAILURE;
    }
    return 0;
}
