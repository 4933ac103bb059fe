// Viewer: shows one MD2 or 3DS model named on the command line, lit from
// above to the right and turning slowly, seen from a little above, with the
// camera placed so the model (an MD2 model's current animation) fills the
// view. N or Space steps through an MD2 model's animations and frames the
// new one, B shows the bounding boxes, Escape or closing the window quits. It prints the model's counts at
// start and the average frame time every few seconds; with --frames N it draws
// N frames, prints their average time and ends.
//
//   example_viewer MODEL.md2 [SKIN]   (skin default: MODEL.png when it exists)
//   example_viewer MODEL.3ds          (textures are looked up beside the model)
//
// Options: --frames N, --frame-time MS, --screenshot FILE; F12 saves a
// screenshot (see examples/common/ExampleOptions.h).
#include "ExampleOptions.h"
#include "core/CApp.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "input/EventManager.h"
#include "models/Md2Object.h"
#include "models/Object3ds.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"
#include "scene/LightManager.h"
#include "util/EngineError.h"
#include "util/StartupFailure.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const int EXIT_USAGE = 2;
// The model is scaled so the sphere around its box has this radius.
const float VIEW_RADIUS = 50.0f;
const float FIELD_OF_VIEW_DEGREES = 45.0f; // the graphics core's perspective
const float DEGREES = 3.14159265f / 180.0f;
const float TURN_DEGREES_PER_SECOND = 20.0f;
// How far above the model's centre the camera looks from.
const float CAMERA_ELEVATION_DEGREES = 25.0f;
const unsigned REPORT_EVERY_MILLISECONDS = 5000;

enum ModelType { MODEL_UNKNOWN, MODEL_MD2, MODEL_3DS };

ModelType TypeOf(const std::string& fileName)
{
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".md2")
        return MODEL_MD2;
    if (extension == ".3ds")
        return MODEL_3DS;
    return MODEL_UNKNOWN;
}

struct Options {
    std::string model;
    std::string skin;
    ExampleOptions run;
};

void PrintUsage()
{
    std::cerr << "Usage: example_viewer MODEL.md2 [SKIN] [--frames N] [--frame-time MS] [--screenshot FILE]\n"
                 "       example_viewer MODEL.3ds [--frames N] [--frame-time MS] [--screenshot FILE]\n";
}

// False on anything but one model, an optional skin and the examples' options.
bool ParseArguments(int argc, char** argv, Options& options)
{
    std::string error;
    if (!ParseExampleOptions(argc, argv, options.run, error)) {
        std::cerr << error << std::endl;
        return false;
    }
    const std::vector<std::string>& positional = options.run.others;
    if (positional.empty() || positional.size() > 2)
        return false;
    options.model = positional[0];
    if (positional.size() == 2)
        options.skin = positional[1];
    return true;
}

class ViewerApp : public CApp {
public:
    ViewerApp(Options options, ModelType type) : options(std::move(options)), type(type), run(this->options.run) {}

    void Init() override {}

    // Opens the window and loads the model; false when the model could not
    // be read (the loader said why and SDL is shut down).
    bool Start()
    {
        engine->StartGraphics(800, 600, 24, false, false);
        Managers::graphicsCore->SetCaption("Morva Engine - Model Viewer");

        auto object = std::make_unique<GameObject3D>();
        if (type == MODEL_MD2) {
            std::string skin = options.skin;
            if (skin.empty()) {
                std::filesystem::path picture = std::filesystem::path(options.model).replace_extension(".png");
                if (std::filesystem::is_regular_file(picture))
                    skin = picture.string();
            }
            object->LoadMd2Object(options.model.c_str(), skin.c_str());
        } else {
            std::string folder = std::filesystem::path(options.model).parent_path().string();
            if (!folder.empty())
                folder += '/';
            object->Load3dsObject(folder.c_str(), options.model.c_str(), false);
        }
        if (StartupFailure::SdlWasQuit())
            return false;
        model = object.get();
        PrintCounts();
        FrameTheModel();
        Managers::gameObject3DManager->AddObject(object.release());

        // A white light from above, in front and to the right, far off (a
        // direction): its diffuse part shades each face by how it is turned.
        const float towards[4] = {1.0f, 1.5f, 2.0f, 0.0f}, diffuse[4] = {0.75f, 0.75f, 0.75f, 1.0f},
                    ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f}, specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        Managers::lightManager->AddLight(new Light(towards, diffuse, ambient, specular));
        std::cout << "Keys: N or Space next animation, B bounding boxes, Escape quits." << std::endl;
        return true;
    }

    void Run() override
    {
        EventManager* events = Managers::eventManager;
        unsigned last = run.Now();
        unsigned reportStart = SDL_GetTicks();
        long reportFrames = 0;
        for (; run.Running(); run.NextFrame()) {
            const unsigned frameTime = run.Now();
            angle = std::fmod(angle + TURN_DEGREES_PER_SECOND * static_cast<float>(frameTime - last) / 1000.0f,
                              360.0f);
            last = frameTime;
            Turn(angle);
            DrawFrame(frameTime);
            ++reportFrames;

            const unsigned now = SDL_GetTicks();
            if (options.run.frames == 0 && now - reportStart >= REPORT_EVERY_MILLISECONDS) {
                PrintFrameTime(now - reportStart, reportFrames);
                reportStart = now;
                reportFrames = 0;
            }
            if (!events->HasEvent())
                continue;
            if (events->LastInputIs(INPUT_QUIT))
                return;
            SDL_Event event = events->GetEvent();
            if (event.type != SDL_KEYDOWN)
                continue;
            switch (event.key.keysym.sym) {
            case SDLK_ESCAPE:
                return;
            case SDLK_n:
            case SDLK_SPACE:
                NextAnimation();
                break;
            case SDLK_b: {
                GameObject3DManager* objects = Managers::gameObject3DManager;
                objects->SetShowBoundingBoxes(!objects->GetShowBoundingBoxes());
                break;
            }
            default:
                break;
            }
        }
        PrintFrameTime(SDL_GetTicks() - reportStart, reportFrames);
    }

    void Finish() override {}
    int Status() const { return run.Status(); }
    void ExtraHook1() override {}
    void ExtraHook2() override {}

private:
    const MeshModel& Model() const
    {
        return type == MODEL_MD2 ? model->GetMd2()->model : model->Get3dsModel()->Model();
    }

    void PrintCounts() const
    {
        const MeshModel& mesh = Model();
        long vertices = 0, faces = 0;
        for (const MeshObject& object : mesh.objects) {
            vertices += object.vertexCount;
            faces += object.faceCount;
        }
        std::cout << "Model: " << options.model << (type == MODEL_MD2 ? " (MD2)" : " (3DS)") << "\n";
        if (type == MODEL_MD2) {
            // Every key frame is one mesh of the same vertices and faces.
            const MeshObject& first = mesh.objects.front();
            std::cout << "Meshes: " << mesh.objects.size() << " key frames\n"
                      << "Vertices: " << first.vertexCount << " per frame\n"
                      << "Faces: " << first.faceCount << " per frame\n";
        } else {
            std::cout << "Meshes: " << mesh.objects.size() << "\n"
                      << "Vertices: " << vertices << "\n"
                      << "Faces: " << faces << "\n";
        }
        std::cout << "Animations: " << mesh.animations.size() << "\n";
        for (size_t i = 0; i < mesh.animations.size(); ++i) {
            const Md2Animation& animation = mesh.animations[i];
            // endFrame is one past the animation's last frame.
            std::cout << "  " << i << " " << animation.name << ": frames " << animation.startFrame << "-"
                      << animation.endFrame - 1 << "\n";
        }
        std::cout << std::flush;
    }

    // Scales the model so the sphere around the box of the meshes shown has
    // VIEW_RADIUS, and puts the camera far enough back to see all of that
    // sphere around the origin, where Turn keeps the box centre. The meshes
    // shown are the frames of the current animation (of an MD2 model), else
    // all meshes: frames lying flat in one animation do not shrink a figure
    // standing in another.
    void FrameTheModel()
    {
        const MeshModel& mesh = Model();
        size_t first = 0, end = mesh.objects.size();
        if (type == MODEL_MD2 && !mesh.animations.empty()) {
            const Md2Animation& shown = mesh.animations[static_cast<size_t>(animation)];
            first = static_cast<size_t>(std::max(shown.startFrame, 0));
            end = std::min(end, static_cast<size_t>(std::max(shown.endFrame, 0)));
            if (first >= end) {
                first = 0;
                end = mesh.objects.size();
            }
        }
        MeshVector low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
        for (size_t i = first; i < end; ++i) {
            const MeshObject& object = mesh.objects[i];
            if (object.vertexCount <= 0)
                continue;
            low = MeshVector{std::min(low.x, object.boundsMin.x), std::min(low.y, object.boundsMin.y),
                             std::min(low.z, object.boundsMin.z)};
            high = MeshVector{std::max(high.x, object.boundsMax.x), std::max(high.y, object.boundsMax.y),
                              std::max(high.z, object.boundsMax.z)};
        }
        if (low.x > high.x)
            low = high = MeshVector{};
        centre = MeshVector{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
        const float dx = high.x - low.x, dy = high.y - low.y, dz = high.z - low.z;
        const float radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
        scale = radius > 0.0f ? VIEW_RADIUS / radius : 1.0f;
        model->SetScale(scale, scale, scale);
        Turn(angle);

        // A little above the model, looking down at its centre: a model lying
        // flat in its ground plane is not seen edge-on.
        const float distance = VIEW_RADIUS / std::sin(FIELD_OF_VIEW_DEGREES / 2 * DEGREES) * 1.05f;
        const float up = CAMERA_ELEVATION_DEGREES * DEGREES;
        camera = Managers::camera;
        camera->Set(0.0f, distance * std::sin(up), distance * std::cos(up), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    }

    // Turns the model about the y axis through its box centre: the placement
    // turns about its position, so the position moves against the turned
    // centre.
    void Turn(float degrees)
    {
        const float c = std::cos(degrees * DEGREES), s = std::sin(degrees * DEGREES);
        const float x = centre.x * scale, z = centre.z * scale;
        model->SetRotationAngle(degrees);
        model->SetPosition(-(x * c + z * s), -centre.y * scale, -(-x * s + z * c));
    }

    void NextAnimation()
    {
        const MeshModel& mesh = Model();
        if (mesh.animations.empty())
            return;
        animation = (animation + 1) % static_cast<int>(mesh.animations.size());
        model->SetAnimation(animation);
        FrameTheModel();
        const Md2Animation& now = mesh.animations[static_cast<size_t>(animation)];
        std::cout << "Animation " << animation << ": " << now.name << std::endl;
    }

    void DrawFrame(unsigned nowMilliseconds)
    {
        glClearColor(0.15f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glLoadIdentity();
        camera->Apply();
        // The light's position goes through the view: it stays put in the world.
        Managers::lightManager->EnableLight(1);
        // The model is scaled to fill the view, which scales its normals too:
        // without renormalising them the light's diffuse part all but vanishes.
        glEnable(GL_NORMALIZE);
        // Both sides of a face are lit by the side the camera sees, so a thin
        // cloth or an open mesh is lit from behind as well. An MD2 face's
        // normal points to the side it is seen clockwise from, a 3DS face's to
        // the side it is seen anticlockwise from.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glFrontFace(type == MODEL_MD2 ? GL_CW : GL_CCW);
        engine->EngineFrame(nowMilliseconds);
        run.BeforeSwap();
        SDL_GL_SwapBuffers();
    }

    static void PrintFrameTime(unsigned milliseconds, long frames)
    {
        if (frames <= 0)
            return;
        std::printf("Average frame time: %.2f ms over %ld frames\n", static_cast<double>(milliseconds) / frames,
                    frames);
        std::fflush(stdout);
    }

    Options options;
    ModelType type;
    ExampleRun run;
    GameObject3D* model = nullptr; // owned by the 3D object manager
    Camera* camera = nullptr;
    float angle = 0.0f;
    MeshVector centre; // of the model's box, in model units
    float scale = 1.0f;
    int animation = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        PrintUsage();
        return EXIT_USAGE;
    }
    ModelType type = TypeOf(options.model);
    if (type == MODEL_UNKNOWN) {
        std::cerr << "Not an MD2 or 3DS file: " << options.model << std::endl;
        PrintUsage();
        return EXIT_USAGE;
    }

    SDL_Init(0);
    std::atexit(SDL_Quit);
    auto app = std::make_unique<ViewerApp>(options, type);
    try {
        if (!app->Start()) {
            // SDL and the GL context are gone: the engine's shutdown must not
            // run its GL calls, so end here and leave the app alone.
            std::fflush(stdout);
            std::exit(EXIT_FAILURE);
        }
        app->Run();
    } catch (const EngineError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(EXIT_FAILURE);
    }
    app->Finish();
    return app->Status();
}
