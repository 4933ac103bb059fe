// Whole engine frames, one after another: what the 2D overlay of one frame
// leaves switched on or bound (blending, texturing, the last picture drawn)
// must not show on the next frame's models.
#include "CaptureOutput.h"
#include "Chunks3ds.h"
#include "GlWindow.h"
#include "MouseInput.h"
#include "core/Engine.h"
#include "core/Managers.h"
#include "render/GraphicsCore.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace chunks3ds;
namespace fs = std::filesystem;

namespace {

const int SIZE = 256;
// Pixels per unit at z = 0, seen from (0, 0, 10) with the 45 degree view.
const double UNIT = SIZE / (20.0 * std::tan(22.5 * M_PI / 180.0));
const float BACKGROUND[3] = {0.2f, 0.2f, 0.6f};

// A square of side 2 at z = 0 around (cx, cy), anticlockwise seen from the
// camera, with texture coordinates over the whole picture when `mapped`.
std::string XmlSquare(float cx, float cy, const char* colour, bool mapped)
{
    auto vertex = [&](float x, float y, int u, int v) {
        std::string uv = mapped ? " u0='" + std::to_string(u) + "' v0='" + std::to_string(v) + "'" : "";
        return "<vertex x='" + std::to_string(cx + x) + "' y='" + std::to_string(cy + y) + "' z='0'" + uv + " "
               + colour + " a='1'/>";
    };
    return "<MorvaModelFormat><model name='m' numsubobjects='1' nummaterials='1'>"
           "<material name='m' opacity='1'><ambient r='1' g='1' b='1' a='1'/><diffuse r='1' g='1' b='1' a='1'/>"
           "<specular r='0' g='0' b='0' a='1'/>"
           + std::string(mapped ? "<texture colormap='tests/data/textures/halfalpha4x4.png'/>" : "")
           + "</material><object name='s' numvertices='4' numfaces='1'>" + vertex(-1, -1, 0, 0) + vertex(1, -1, 1, 0)
           + vertex(1, 1, 1, 1) + vertex(-1, 1, 0, 1)
           + "<face a='0' b='1' c='2' d='3' materialindex='0'/></object></model></MorvaModelFormat>";
}

// A 3DS square of side 2 around (cx, cy) whose material has a colour and no
// picture, though the mesh has texture coordinates.
std::string ColourOnly3ds(float cx, float cy)
{
    return File({Material("red", 255, 0, 0, ""),
                 Object("s", {cx - 1, cy - 1, 0, cx + 1, cy - 1, 0, cx + 1, cy + 1, 0, cx - 1, cy + 1, 0},
                        {0, 1, 2, 2, 3, 0}, {"red"}, {0, 0, 1, 0, 1, 1, 0, 1})});
}

struct Region {
    const char* what;
    float x, y; // centre at z = 0, in units
    int half;   // of the square of pixels read around it
};

const Region COLOUR_ONLY_3DS = {"colour-only 3DS mesh", -1.6f, -1.6f, 15};
const Region SKINLESS_MD2 = {"MD2 without a skin", 1.6f, -1.6f - 1.0f / 3, 8};
const Region UNMAPPED_XML = {"XML sub-object without a colour map", -1.6f, 1.6f, 15};
const Region HALF_ALPHA_XML = {"XML sub-object of a picture at alpha 127", 1.6f, 1.6f, 15};

std::vector<GlWindow::Rgba> Read(const Region& region)
{
    const int x = static_cast<int>(std::lround(SIZE / 2 + region.x * UNIT));
    const int y = static_cast<int>(std::lround(SIZE / 2 - region.y * UNIT));
    return GlWindow::ReadPixels(x - region.half, y - region.half, 2 * region.half, 2 * region.half);
}

// Every pixel of the region within 3 of (r, g, b).
testing::AssertionResult AllOf(const Region& region, int r, int g, int b)
{
    for (const GlWindow::Rgba& p : Read(region))
        if (std::abs(p.r - r) > 3 || std::abs(p.g - g) > 3 || std::abs(p.b - b) > 3)
            return testing::AssertionFailure() << region.what << " has (" << int(p.r) << ", " << int(p.g) << ", "
                                               << int(p.b) << "), not (" << r << ", " << g << ", " << b << ")";
    return testing::AssertionSuccess();
}

testing::AssertionResult Same(const Region& region, const std::vector<GlWindow::Rgba>& before)
{
    const std::vector<GlWindow::Rgba> now = Read(region);
    for (size_t i = 0; i < now.size(); ++i)
        if (std::abs(now[i].r - before[i].r) > 1 || std::abs(now[i].g - before[i].g) > 1
            || std::abs(now[i].b - before[i].b) > 1)
            return testing::AssertionFailure() << region.what << " has (" << int(now[i].r) << ", " << int(now[i].g)
                                               << ", " << int(now[i].b) << ") where the first frame had ("
                                               << int(before[i].r) << ", " << int(before[i].g) << ", "
                                               << int(before[i].b) << ")";
    return testing::AssertionSuccess();
}

class OverlayStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_Init(0);
        GlWindow::Close(); // managers another test's window left in the registry
        stem = fs::temp_directory_path() / ("morva-overlay-" + std::to_string(::getpid()));
    }
    void TearDown() override
    {
        for (const char* extension : {".3ds", "-plain.xml", "-mapped.xml"})
            fs::remove(stem.string() + extension);
    }

    std::string Write(const char* extension, const std::string& bytes)
    {
        const std::string path = stem.string() + extension;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // One frame as the programs draw it: the clear, the camera, then the
    // engine's share (the scene, the 2D overlay and back).
    void Frame(Engine& engine)
    {
        clock += 20;
        glClearColor(BACKGROUND[0], BACKGROUND[1], BACKGROUND[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        Managers::camera->Apply();
        engine.EngineFrame(clock);
    }

    fs::path stem;
    unsigned clock = 0;
};

} // namespace

TEST_F(OverlayStateTest, ModelsLookTheSameInEveryFrameWhateverTheOverlayDrewLast)
{
    CaptureOutput quiet;
    Engine engine;
    engine.StartGraphics(SIZE, SIZE, 24, false, false);
    Managers::camera->Set(0, 0, 10, 0, 0, 0, 0, 1, 0);
    auto* mesh = new GameObject3D();
    mesh->Load3dsObject("", Write(".3ds", ColourOnly3ds(COLOUR_ONLY_3DS.x, COLOUR_ONLY_3DS.y)).c_str(), false);
    auto* md2 = new GameObject3D();
    md2->LoadMd2Object(MORVA_TEST_DATA "/md2/single.md2", nullptr);
    md2->SetPosition(SKINLESS_MD2.x, SKINLESS_MD2.y + 1.0f / 3, 0);
    auto* plain = new GameObject3D();
    plain->LoadXmlModelObject(Write("-plain.xml", XmlSquare(UNMAPPED_XML.x, UNMAPPED_XML.y, "r='0' g='1' b='0'", false))
                                  .c_str());
    auto* mapped = new GameObject3D();
    mapped->LoadXmlModelObject(
        Write("-mapped.xml", XmlSquare(HALF_ALPHA_XML.x, HALF_ALPHA_XML.y, "r='1' g='1' b='1'", true)).c_str());
    for (GameObject3D* object : {mesh, md2, plain, mapped})
        Managers::gameObject3DManager->AddObject(object);
    quiet.Finish();

    // The first frame meets the state of the start-up, before any overlay:
    // no blending, no texturing. Lit head-on by GL_LIGHT0's default light and
    // the global ambient, every colour is at its full value.
    Frame(engine);
    const Region regions[] = {COLOUR_ONLY_3DS, SKINLESS_MD2, UNMAPPED_XML, HALF_ALPHA_XML};
    std::vector<std::vector<GlWindow::Rgba>> first;
    for (const Region& region : regions)
        first.push_back(Read(region));
    EXPECT_TRUE(AllOf(SKINLESS_MD2, 255, 255, 255));
    EXPECT_TRUE(AllOf(UNMAPPED_XML, 0, 255, 0));
    EXPECT_TRUE(AllOf(HALF_ALPHA_XML, 230, 40, 40));
    // Its colour is the material's business; here it must show, opaque.
    const GlWindow::Rgba shown = first[0][0];
    EXPECT_GT(shown.r, 200);
    EXPECT_TRUE(AllOf(COLOUR_ONLY_3DS, shown.r, shown.g, shown.b));

    // The overlay draws nothing (the font's picture, loaded last at start-up,
    // stays bound); then the frame-rate text; then a cursor whose corner
    // texel, the last one it sends, is clear.
    struct Overlay {
        const char* what;
        bool fps;
        const char* cursor;
    };
    const Overlay overlays[] = {
        {"nothing", false, nullptr},
        {"frame-rate text", true, nullptr},
        {"cursor", false, "Data/Gui/cursor_move.png"},
    };
    GameObject3D* const objects[] = {mesh, md2, plain, mapped};
    for (const Overlay& overlay : overlays) {
        engine.ShowFps(overlay.fps);
        if (overlay.cursor) {
            CaptureOutput loading;
            Managers::graphicsCore->SetCursorImage(overlay.cursor);
            // The cursor is drawn at the pointer, which an earlier test may
            // have left over a model: in the last pixel it covers none.
            MouseInput::MoveMouse(SIZE - 1, SIZE - 1);
        }
        // All four, then each one alone, so that each meets what the
        // overlay left, not what the object before it left. The picture the
        // overlay of nothing leaves is the one of the frame before: the
        // mapped square goes first to bind one.
        for (int alone : {-1, 3, 2, 0, 1}) {
            SCOPED_TRACE(std::string("after an overlay of ") + overlay.what + ", "
                         + (alone < 0 ? "all drawn" : regions[alone].what + std::string(" alone")));
            for (int i = 0; i < 4; ++i)
                objects[i]->SetVisible(alone < 0 || alone == i);
            Frame(engine);
            for (int i = 0; i < 4; ++i) {
                if (alone < 0 || alone == i) {
                    EXPECT_TRUE(Same(regions[i], first[i]));
                }
            }
        }
    }
}
