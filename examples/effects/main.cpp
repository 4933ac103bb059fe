// Effects: two pages of particle effects built in code, each effect on its
// own square of a ground grid and named under it. Page 1: fire from a
// flipbook, smoke pushed by turbulence, sparks stretched along their velocity,
// a fountain from a cone, a vortex of points and snow falling from a box.
// Page 2, effects that touch the world: an explosion whose debris bounces and
// smokes where it lands, fireworks whose rockets burst into trailing sparks, a
// lightning ribbon, rain that splashes on the ground and a crate, the ribbon
// of a whirling blade and soft smoke rolling along the ground. Page 3: a
// fountain of a million sparks, computed in the vertex program from their
// birth records or, after G, stepped on the CPU. Tab turns the page; C shows
// the colliders. Drag with the left mouse button to orbit the
// camera. Space pauses, N steps one simulation step (and pauses), R restarts,
// - and + slow and speed time (a quarter to four times). The top left shows
// the live particles, the draw calls of the last frame and the mean update
// time of the last 30. F12 saves the frame as screenshot-N.png; Escape or
// closing the window quits.
//
// Options: --seek SECONDS starts every effect that far into its run (and R
// returns there); --page 1|2|3 opens that page; --sparks N sets the third
// page's count, --cpu-sparks starts it on the CPU path; --frames N, --frame-time MS,
// --screenshot FILE (see examples/common/ExampleOptions.h). With
// --frame-time the run repeats exactly: the effects are seeded and the update
// time is not shown.
//
// A FILE or FOLDER after the options opens a fourth page, shown first: the
// effect file, or the first six *.xml files of the folder by name, each on
// its square and following its file. A save is shown within a quarter of a
// second, the effect restarted; a broken save keeps the running effect and
// its error is shown in red at the bottom until the file is mended.
#include "ColliderLines.h"
#include "ExampleOptions.h"
#include "GalleryClock.h"
#include "GalleryEffects.h"
#include "core/CApp.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "effects/EffectFileFollower.h"
#include "effects/EffectManager.h"
#include "input/EventManager.h"
#include "render/Font.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const int EXIT_USAGE = 2;
const char* const USAGE = "Usage: example_effects [--seek SECONDS] [--page 1|2|3] [--sparks N] [--cpu-sparks] "
                          "[--frames N] [--frame-time MS] [--screenshot FILE] [FILE|FOLDER]";

// The longest --seek taken: an hour.
const float MAX_SEEK_SECONDS = 3600.0f;

// Three pages, and a fourth of effect files when a path is given.
const int PAGE_COUNT = 3;
const int MAX_PAGES = 4;
// The files' page shows one effect a square of the grid.
const int MAX_FILES = 6;
// The third page's sparks: a million unless --sparks says otherwise.
const int DEFAULT_SPARKS = 1000000;
const int MAX_SPARKS = 4000000;

// What the gallery's own options ask for.
struct GalleryOptions {
    float seekSeconds = 0.0f;
    int page = 0;
    int sparks = DEFAULT_SPARKS;
    bool cpuSparks = false;
    bool pageGiven = false;
    // The effect file or folder of them ("" for none).
    std::string path;
};

// Takes --seek SECONDS, --page N, --sparks N and --cpu-sparks out of the
// arguments the example options left; false after printing the fault and the
// usage.
bool ParseGalleryOptions(const std::vector<std::string>& others, GalleryOptions& options)
{
    for (size_t i = 0; i < others.size(); ++i) {
        std::string fault;
        const std::string& name = others[i];
        if (name == "--cpu-sparks") {
            options.cpuSparks = true;
        } else if (name.rfind("--", 0) != 0 && options.path.empty() && !name.empty()) {
            options.path = name;
        } else if (name != "--seek" && name != "--page" && name != "--sparks") {
            fault = "Unknown argument " + name;
        } else if (i + 1 >= others.size()) {
            fault = name + " needs a value";
        } else if (name == "--page") {
            const std::string& text = others[++i];
            options.pageGiven = true;
            if (text == "1" || text == "2" || text == "3")
                options.page = text[0] - '1';
            else
                fault = "--page needs 1, 2 or 3, not \"" + text + "\"";
        } else {
            const std::string& text = others[++i];
            char* end = nullptr;
            double value = std::strtod(text.c_str(), &end);
            bool number = !text.empty() && *end == '\0';
            if (name == "--seek") {
                if (!number || !(value >= 0.0 && value <= MAX_SEEK_SECONDS))
                    fault = "--seek needs a number of seconds from 0 to 3600, not \"" + text + "\"";
                else
                    options.seekSeconds = static_cast<float>(value);
            } else if (!number || !(value >= 1.0 && value <= MAX_SPARKS) || value != std::floor(value)) {
                fault = "--sparks needs a whole number from 1 to 4000000, not \"" + text + "\"";
            } else {
                options.sparks = static_cast<int>(value);
            }
        }
        if (!fault.empty()) {
            std::cerr << fault << "\n" << USAGE << std::endl;
            return false;
        }
    }
    return true;
}

// The effect files a path names: the file itself, or the *.xml files of the
// folder, sorted by name (the first MAX_FILES). False after printing why
// when there are none.
bool FindEffectFiles(const std::string& path, std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    if (fs::is_directory(path, failure)) {
        for (fs::directory_iterator it(path, failure), end; !failure && it != end; it.increment(failure))
            if (it->path().extension() == ".xml" && it->is_regular_file(failure))
                files.push_back(it->path().string());
        std::sort(files.begin(), files.end());
        if (files.size() > static_cast<size_t>(MAX_FILES)) {
            std::cout << "Showing the first " << MAX_FILES << " of " << files.size() << " effect files" << std::endl;
            files.resize(MAX_FILES);
        }
        if (files.empty())
            std::cerr << "No effect files (*.xml) in \"" << path << "\"" << std::endl;
    } else if (fs::exists(path, failure)) {
        files.push_back(path);
    } else {
        std::cerr << "No such file or folder: \"" << path << "\"" << std::endl;
    }
    return !files.empty();
}

class EffectsApp : public CApp {
public:
    EffectsApp(const ExampleOptions& options, const GalleryOptions& gallery, std::vector<std::string> files)
        : run(options), shown(gallery.page), sparkCount(gallery.sparks), sparksOnCpu(gallery.cpuSparks),
          effectFiles(std::move(files))
    {
        if (!effectFiles.empty()) {
            pageCount = MAX_PAGES;
            if (!gallery.pageGiven)
                shown = FILES_PAGE;
        }
        clock.SetStartSeconds(gallery.seekSeconds);
    }

    void Init() override
    {
        engine->StartGraphics(800, WINDOW_HEIGHT, 24, false, false);
        Managers::graphicsCore->SetCaption("Morva Engine - Effects");

        camera = Managers::camera;
        if (!camera) {
            ownCamera = std::make_unique<Camera>();
            camera = ownCamera.get();
        }
        PlaceCamera();

        const std::vector<GalleryEffect> made[2] = {MakeGalleryEffects(), MakeWorldEffects()};
        for (int p = 0; p < 2; ++p) {
            for (const GalleryEffect& effect : made[p]) {
                pages[p].names.push_back(effect.name);
                pages[p].effects.push_back(std::make_unique<Effect>(effect.settings));
                pages[p].effects.back()->Seek(clock.StartSeconds());
                pages[p].pointers.push_back(pages[p].effects.back().get());
            }
            pages[p].drawn = pages[p].pointers;
        }
        FollowFiles();
        ShowPage(shown);

        std::cout << "Drag: orbit, Tab: next page, C: colliders, Space: pause, N: one step, R: restart, "
                     "-/+: slower/faster, F12: screenshot, Escape quits."
                  << std::endl;
    }

    void Run() override
    {
        EventManager* events = Managers::eventManager;
        unsigned last = run.Now();
        for (; run.Running(); run.NextFrame()) {
            Engine::ThrowIfSdlQuit();
            unsigned now = run.Now();
            DrawFrame(now, run.FixedTime() ? run.FrameSeconds() : static_cast<float>(now - last) / 1000.0f);
            last = now;
            run.BeforeSwap();
            SDL_GL_SwapBuffers();
            if (events->HasEvent() && (events->IsKeyDown(SDLK_ESCAPE) || events->LastInputIs(INPUT_QUIT)))
                return;
            if (events->HasEvent() && events->LastInputIs(INPUT_KEY_DOWN))
                HandleKey(events->GetEvent().key.keysym.sym);
            if (events->IsLeftButtonDown() && events->MouseMoved())
                Orbit(events->GetMouseDeltaX(), events->GetMouseDeltaY());
        }
    }

    void Finish() override
    {
        // The renderers' textures go while the GL context is still there.
        for (Effect* effect : pages[shown].drawn)
            manager.Remove(*effect);
    }
    int Status() const { return run.Status(); }
    void ExtraHook1() override {}
    void ExtraHook2() override {}

private:
    void HandleKey(int key)
    {
        switch (key) {
        case SDLK_SPACE:
            clock.Press(GALLERY_KEY_PAUSE);
            std::cout << (clock.Paused() ? "Paused" : "Running") << std::endl;
            break;
        case SDLK_n:
            clock.Press(GALLERY_KEY_STEP);
            std::cout << "One step" << std::endl;
            break;
        case SDLK_r:
            clock.Press(GALLERY_KEY_RESTART);
            std::cout << "Restart" << std::endl;
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            clock.Press(GALLERY_KEY_SLOWER);
            std::cout << "Time x" << clock.Scale() << std::endl;
            break;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            clock.Press(GALLERY_KEY_FASTER);
            std::cout << "Time x" << clock.Scale() << std::endl;
            break;
        case SDLK_TAB:
            // The page left behind keeps its time, and goes on from there
            // when it is shown again.
            for (Effect* effect : pages[shown].drawn)
                manager.Remove(*effect);
            ShowPage((shown + 1) % pageCount);
            std::cout << "Page " << shown + 1 << std::endl;
            break;
        case SDLK_g:
            if (shown == SPARKS_PAGE) {
                manager.Remove(*pages[shown].drawn[0]);
                sparksOnCpu = !sparksOnCpu;
                pages[shown].drawn = {SparksShown()};
                manager.Add(*SparksShown());
                std::cout << (sparksOnCpu ? "Sparks on the CPU path" : "Sparks computed") << std::endl;
            }
            break;
        case SDLK_c:
            showColliders = !showColliders;
            std::cout << (showColliders ? "Colliders shown" : "Colliders hidden") << std::endl;
            break;
        default:
            break;
        }
    }

    // Shows page `page`: its drawn effects go to the manager. The sparks are
    // made the first time their page is shown (a million of them take a
    // while on the CPU path), both ways, started at the clock's start.
    void ShowPage(int page)
    {
        shown = page;
        Page& sparks = pages[SPARKS_PAGE];
        if (page == SPARKS_PAGE && sparks.effects.empty()) {
            for (bool computed : {true, false}) {
                sparks.effects.push_back(std::make_unique<Effect>(MakeSparkFountain(sparkCount, computed)));
                sparks.effects.back()->Seek(clock.StartSeconds());
                sparks.pointers.push_back(sparks.effects.back().get());
            }
            sparks.names = {"spark fountain"};
            sparks.drawn = {SparksShown()};
        }
        for (Effect* effect : pages[shown].drawn)
            manager.Add(*effect);
    }

    // The files' page: each file's effect on its square, in the order of the
    // gallery's first page (the far row first), told to the manager when a
    // new version replaces it.
    void FollowFiles()
    {
        follower.SetManager(&manager);
        follower.SetMode(RELOAD_RESTART);
        Page& page = pages[FILES_PAGE];
        for (size_t i = 0; i < effectFiles.size(); ++i) {
            Effect& effect = follower.GetEffect(follower.Add(effectFiles[i]));
            const int column = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
            effect.SetPosition(Vector3(SQUARE * static_cast<float>(column - 1), 0.0f,
                                       SQUARE * (static_cast<float>(row) - 0.5f)));
            effect.Seek(clock.StartSeconds());
            page.names.push_back(std::filesystem::path(effectFiles[i]).stem().string());
            page.pointers.push_back(&effect);
        }
        page.drawn = page.pointers;
    }

    // The sparks drawn now: the computed ones or those on the CPU path.
    Effect* SparksShown() const { return pages[SPARKS_PAGE].pointers[sparksOnCpu ? 1 : 0]; }

    // Turns the camera about the middle of the grid: across by the pointer's
    // sideways move, up and down (within limits) by its move up and down.
    void Orbit(int dx, int dy)
    {
        yawDegrees += 0.4f * static_cast<float>(dx);
        pitchDegrees = std::clamp(pitchDegrees + 0.3f * static_cast<float>(dy), 5.0f, 80.0f);
        PlaceCamera();
    }

    void PlaceCamera()
    {
        const float radians = 3.14159265f / 180.0f;
        const float yaw = yawDegrees * radians;
        const float pitch = pitchDegrees * radians;
        camera->Set(TARGET_X + DISTANCE * std::cos(pitch) * std::sin(yaw),
                    TARGET_Y + DISTANCE * std::sin(pitch),
                    TARGET_Z + DISTANCE * std::cos(pitch) * std::cos(yaw), TARGET_X, TARGET_Y, TARGET_Z, 0, 1, 0);
    }

    void DrawFrame(unsigned now, float frameSeconds)
    {
        glClearColor(0.04f, 0.05f, 0.09f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        camera->Apply();
        engine->EngineFrame(now);
        // The files are watched by the wall clock, whatever the frame time.
        follower.Poll(SDL_GetTicks());

        // EngineFrame leaves the modelview of its 2D phase behind.
        glLoadIdentity();
        camera->Apply();
        DrawGround();
        DrawColliderBoxes(pages[shown].drawn);
        PlaceLabels();

        const auto start = std::chrono::steady_clock::now();
        const float seconds = clock.Advance(pages[shown].pointers, frameSeconds);
        manager.Update(seconds, camera->GetFrustum());
        // The sparks not drawn keep time with those drawn, so that G shows
        // the same moment the other way.
        for (Effect* effect : pages[shown].pointers)
            if (std::find(pages[shown].drawn.begin(), pages[shown].drawn.end(), effect) == pages[shown].drawn.end())
                effect->Update(seconds);
        const float updateMs =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A frame with no step due takes next to nothing: show the mean of
        // the last frames, not the last one alone.
        updateTimes[updateNext] = updateMs;
        updateNext = (updateNext + 1) % UPDATE_FRAMES;
        float updateSum = 0.0f;
        for (float time : updateTimes)
            updateSum += time;

        const int callsBefore = manager.DrawCallCount();
        manager.Draw(*camera);
        const int calls = manager.DrawCallCount() - callsBefore;
        if (showColliders)
            DrawColliders(pages[shown].drawn);

        DrawOverlay(calls, updateSum / UPDATE_FRAMES);
    }

    // Where each effect's name goes on the screen: the middle of its
    // square's near edge, as the camera now sees it.
    void PlaceLabels()
    {
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const Page& page = pages[shown];
        labels.resize(page.drawn.size());
        for (size_t i = 0; i < page.drawn.size(); ++i) {
            const Vector3& at = page.drawn[i]->Position();
            GLdouble x = 0, y = 0, z = 0;
            Label& label = labels[i];
            label.shown = gluProject(at.x, at.y, at.z + SQUARE / 2, modelview, projection, viewport, &x, &y, &z)
                == GL_TRUE && z > 0.0 && z < 1.0;
            label.x = static_cast<int>(x) - GLYPH_WIDTH * static_cast<int>(page.names[i].size()) / 2;
            label.y = viewport[3] - static_cast<int>(y) + 4;
        }
    }

    void DrawOverlay(int calls, float updateMs)
    {
        Font* font = DefaultFont();
        if (!font)
            return;
        const Page& page = pages[shown];
        int particles = 0;
        for (const Effect* effect : page.drawn)
            particles += effect->ParticleCount();
        font->PrintColored(10, 10, 0, 1.0f, 1.0f, 1.0f, "particles: %d", particles);
        font->PrintColored(10, 30, 0, 1.0f, 1.0f, 1.0f, "draw calls: %d", calls);
        // A run with a fixed frame time draws the same every time: no clock.
        if (run.FixedTime())
            font->PrintColored(10, 50, 0, 0.6f, 0.6f, 0.6f, "update: not timed (fixed frame time)");
        else
            font->PrintColored(10, 50, 0, 1.0f, 1.0f, 1.0f, "update: %.3f ms (mean of %d frames)", updateMs,
                               UPDATE_FRAMES);
        font->PrintColored(10, 70, 0, 0.8f, 0.8f, 0.5f, "time x%g%s", clock.Scale(), clock.Paused() ? ", paused" : "");
        font->PrintColored(10, 90, 0, 0.8f, 0.8f, 0.5f, "page %d of %d (Tab)", shown + 1, pageCount);
        if (shown == SPARKS_PAGE)
            font->PrintColored(10, 110, 0, 0.8f, 0.8f, 0.5f, "%d sparks, %s (G)", sparkCount,
                               sparksOnCpu ? "on the CPU path" : "computed in the vertex program");
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i].shown)
                font->PrintColored(labels[i].x, labels[i].y, 0, 0.55f, 0.6f, 0.7f, "%s", page.names[i].c_str());
        // The errors of broken effect files, on every page, from the bottom
        // up, until mended.
        int y = WINDOW_HEIGHT - 30;
        for (size_t i = 0; i < follower.Count(); ++i) {
            const std::string& error = follower.Error(i);
            if (error.empty())
                continue;
            // The file's name stands for its path, to keep the line short.
            const std::string& path = follower.Path(i);
            const bool named = error.compare(0, path.size(), path) == 0;
            font->PrintColored(10, y, 0, 1.0f, 0.15f, 0.15f, "%s%s",
                               named ? std::filesystem::path(path).filename().string().c_str() : "",
                               error.c_str() + (named ? path.size() : 0));
            y -= 22;
        }
    }

    // A dark ground with a grid, so that each effect stands on its own
    // square of seven units.
    static void DrawGround()
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glBegin(GL_QUADS);
        glColor3f(0.07f, 0.08f, 0.1f);
        glVertex3f(-40, 0, -40);
        glVertex3f(-40, 0, 40);
        glVertex3f(40, 0, 40);
        glVertex3f(40, 0, -40);
        glEnd();
        // Lines a unit apart over the six squares (x -10.5..10.5, z -7..7),
        // brighter on the squares' edges, just above the ground.
        glBegin(GL_LINES);
        for (int i = 0; i <= 21; ++i) {
            const float x = -10.5f + static_cast<float>(i);
            const float shade = i % 7 == 0 ? 0.42f : 0.18f;
            glColor3f(shade, shade * 1.05f, shade * 1.2f);
            glVertex3f(x, 0.01f, -7.0f);
            glVertex3f(x, 0.01f, 7.0f);
        }
        for (int i = 0; i <= 14; ++i) {
            const float z = -7.0f + static_cast<float>(i);
            const float shade = i % 7 == 0 ? 0.42f : 0.18f;
            glColor3f(shade, shade * 1.05f, shade * 1.2f);
            glVertex3f(-10.5f, 0.01f, z);
            glVertex3f(10.5f, 0.01f, z);
        }
        glEnd();
        glColor3f(1, 1, 1);
    }

    static constexpr int WINDOW_HEIGHT = 600;
    static constexpr float TARGET_X = 0.0f;
    static constexpr float TARGET_Y = 1.5f;
    static constexpr float TARGET_Z = 0.0f;
    static constexpr float DISTANCE = 21.0f;
    // The side of each effect's square of the ground grid.
    static constexpr float SQUARE = 7.0f;
    // The default font's advance per character, in pixels.
    static constexpr int GLYPH_WIDTH = 12;

    struct Label {
        bool shown = false;
        int x = 0;
        int y = 0;
    };

    ExampleRun run;
    GalleryClock clock;
    Camera* camera = nullptr;
    std::unique_ptr<Camera> ownCamera;
    float yawDegrees = 0.0f;
    float pitchDegrees = 38.0f;
    std::vector<Label> labels;
    // The update times of the last UPDATE_FRAMES frames, in milliseconds.
    static constexpr int UPDATE_FRAMES = 30;
    float updateTimes[UPDATE_FRAMES] = {};
    int updateNext = 0;
    // One page of effects: the effects, pointers to them all for the clock,
    // the ones drawn (all but on the sparks' page) and their names.
    struct Page {
        std::vector<std::string> names;
        std::vector<std::unique_ptr<Effect>> effects;
        std::vector<Effect*> pointers;
        std::vector<Effect*> drawn;
    };
    static constexpr int SPARKS_PAGE = 2;
    static constexpr int FILES_PAGE = 3;
    Page pages[MAX_PAGES];
    int pageCount = PAGE_COUNT;
    int shown = 0;
    int sparkCount = DEFAULT_SPARKS;
    bool sparksOnCpu = false;
    bool showColliders = false;
    std::vector<std::string> effectFiles;
    // The files' effects; it outlives the manager that draws them.
    EffectFileFollower follower;
    EffectManager manager;
};

} // namespace

int main(int argc, char** argv)
{
    ExampleOptions options;
    std::string error;
    if (!ParseExampleOptions(argc, argv, options, error)) {
        std::cerr << error << "\n" << USAGE << std::endl;
        return EXIT_USAGE;
    }
    GalleryOptions gallery;
    if (!ParseGalleryOptions(options.others, gallery))
        return EXIT_USAGE;
    std::vector<std::string> files;
    if (!gallery.path.empty() && !FindEffectFiles(gallery.path, files)) {
        std::cerr << USAGE << std::endl;
        return EXIT_USAGE;
    }
    EffectsApp app(options, gallery, files);
    app.Init();
    app.Run();
    app.Finish();
    return app.Status();
}
