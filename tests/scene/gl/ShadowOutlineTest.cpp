// Shadows of every model kind compared, pixel by pixel, with where they must
// fall: a ground point is in shadow when the segment from it to the light
// crosses one of the caster's triangles, placed here by the test's own
// arithmetic. Casters are turned and off the origin, in and out of the view,
// and the camera stands inside a volume as well as outside.
#include "CaptureOutput.h"
#include "FlatModel.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "core/Managers.h"
#include "models/EngineModel.h"
#include "models/Md2Object.h"
#include "models/Object3ds.h"
#include "models/XmlModelObject.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"
#include "scene/LightManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The shadow map is copied from a 512 x 512 corner of the window.
const int SIZE = 512;

using Pixels = std::vector<GlWindow::Rgba>;
using Triangle = std::array<Vector3, 3>;

enum Mode { NO_SHADOWS, TWO_SIDED, TWO_PASS, MAPPING };

const char* Name(Mode mode)
{
    const char* names[] = {"no shadows", "two-sided stencil", "two-pass stencil", "shadow mapping"};
    return names[mode];
}

struct View {
    Vector3 eye, centre, up;
    double fovy;
};

// Straight down on the ground from 40 units, -z up on the screen.
const View TOP{{0, 40, 0}, {0, 0, 0}, {0, 0, -1}, 45};

// Model space to the world as the object is drawn: scale, turn about +y by
// `degrees` (glRotatef's sense), move.
Vector3 Place(const Vector3& p, const Vector3& scale, float degrees, const Vector3& position)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double x = p.x * scale.x, y = p.y * scale.y, z = p.z * scale.z;
    return Vector3(static_cast<float>(x * c + z * s) + position.x, static_cast<float>(y) + position.y,
                   static_cast<float>(-x * s + z * c) + position.z);
}

// Whether the open segment from p to q crosses the triangle.
bool SegmentHits(const Vector3& p, const Vector3& q, const Triangle& t)
{
    const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    const double e1[3] = {double(t[1].x) - t[0].x, double(t[1].y) - t[0].y, double(t[1].z) - t[0].z};
    const double e2[3] = {double(t[2].x) - t[0].x, double(t[2].y) - t[0].y, double(t[2].z) - t[0].z};
    const double h[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
    if (std::abs(det) < 1e-12)
        return false;
    const double s[3] = {double(p.x) - t[0].x, double(p.y) - t[0].y, double(p.z) - t[0].z};
    const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
    if (u < 0 || u > 1)
        return false;
    const double k[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * k[0] + d[1] * k[1] + d[2] * k[2]) / det;
    if (v < 0 || u + v > 1)
        return false;
    const double along = (e2[0] * k[0] + e2[1] * k[1] + e2[2] * k[2]) / det;
    return along > 1e-6 && along < 1 - 1e-6;
}

bool SegmentHitsAny(const Vector3& p, const Vector3& q, const std::vector<Triangle>& triangles)
{
    for (const Triangle& t : triangles)
        if (SegmentHits(p, q, t))
            return true;
    return false;
}

// The caster's triangles in the world; an MD2 model's frame 0 moved towards
// frame 1 by t.
std::vector<Triangle> WorldTriangles(GameObject3D& object, float t)
{
    std::vector<Triangle> triangles;
    const ObjectPlacement& placement = *object.Placement();
    auto place = [&](float x, float y, float z) {
        return Place(Vector3(x, y, z), placement.scale, placement.angle, placement.position);
    };
    switch (object.GetKind()) {
    case KIND_XML_MODEL:
        for (const ModelSubObject& sub : object.GetXmlModel()->subObjects)
            for (const ModelFace& f : sub.faces) {
                auto at = [&](int i) {
                    const ModelVertex& v = sub.vertices[static_cast<size_t>(i)];
                    return place(v.x, v.y, v.z);
                };
                triangles.push_back({at(f.a), at(f.b), at(f.c)});
                if (f.d != -1)
                    triangles.push_back({at(f.c), at(f.d), at(f.a)});
            }
        break;
    case KIND_MD2: {
        const std::vector<MeshObject>& frames = object.GetMd2()->model.objects;
        for (const MeshFace& f : frames[0].faces) {
            Triangle triangle;
            for (int c = 0; c < 3; ++c) {
                const MeshVector& a = frames[0].vertices[static_cast<size_t>(f.vertexIndex[c])];
                const MeshVector& b = frames[1].vertices[static_cast<size_t>(f.vertexIndex[c])];
                triangle[static_cast<size_t>(c)] =
                    place(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
            }
            triangles.push_back(triangle);
        }
        break;
    }
    case KIND_3DS:
        for (const MeshObject& mesh : object.Get3dsModel()->Model().objects)
            for (const MeshFace& f : mesh.faces) {
                Triangle triangle;
                for (int c = 0; c < 3; ++c) {
                    const MeshVector& v = mesh.vertices[static_cast<size_t>(f.vertexIndex[c])];
                    triangle[static_cast<size_t>(c)] = place(v.x, v.y, v.z);
                }
                triangles.push_back(triangle);
            }
        break;
    }
    return triangles;
}

bool Same(const GlWindow::Rgba& a, const GlWindow::Rgba& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool Halved(const GlWindow::Rgba& lit, const GlWindow::Rgba& dark)
{
    return std::abs(lit.r / 2 - dark.r) <= 1 && std::abs(lit.g / 2 - dark.g) <= 1 && std::abs(lit.b / 2 - dark.b) <= 1
           && lit.r > 20;
}

class ShadowOutlineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GlWindow::Open(SIZE, SIZE);
        managers.emplace({MANAGER_UTILS, MANAGER_CAMERA, MANAGER_SHADER_MANAGER, MANAGER_LIGHT_MANAGER});
        const float position[4] = {-30, 40, 0, 1}, white[4] = {0.8f, 0.8f, 0.8f, 1}, grey[4] = {0.3f, 0.3f, 0.3f, 1},
                    none[4] = {0, 0, 0, 1};
        Managers::lightManager->AddLight(new Light(position, white, grey, none));
        CaptureOutput quiet;
        Managers::shaderManager->LoadBuiltinShaders();
    }
    static void TearDownTestSuite()
    {
        managers.reset();
    }
    void SetUp() override
    {
        objects.emplace({MANAGER_GAME_OBJECT_3D_MANAGER});
        manager = Managers::gameObject3DManager;
        manager->AddObject(LoadXml(FlatModel({{-60, -60}, {-60, 60}, {60, 60}, {60, -60}}, {{{0, 1, 2, 3}}})));
    }
    void TearDown() override
    {
        Managers::graphicsCore->SetShadowsEnabled(false);
        Managers::graphicsCore->SetShadowMapping(0);
        Managers::graphicsCore->SetStencilTwoSide(true);
        objects.reset();
    }

    GameObject3D* LoadXml(const std::string& text)
    {
        const fs::path path = fs::temp_directory_path() / ("morva-outline-" + std::to_string(::getpid()) + ".xml");
        std::ofstream(path) << text;
        CaptureOutput quiet;
        auto* object = new GameObject3D();
        object->LoadXmlModelObject(path.c_str());
        fs::remove(path);
        return object;
    }

    // A caster of the kind, added to the scene.
    GameObject3D* AddCaster(GameObjectKind kind, const Vector3& position, float degrees)
    {
        GameObject3D* object = nullptr;
        if (kind == KIND_XML_MODEL) {
            object = LoadXml(FlatModel(L_CORNERS, L_QUADS));
        } else {
            CaptureOutput quiet;
            CaptureOutput quietErrors(CaptureOutput::STDERR);
            object = new GameObject3D();
            if (kind == KIND_MD2) {
                // One triangle, at x = -2 in frame 0 and +2 in frame 1.
                object->LoadMd2Object(MORVA_TEST_DATA "/md2/move.md2", nullptr);
                object->SetAnimation(0);
            } else {
                // A cube of side 2 at the origin, one of side 1 at x = 3.
                object->Load3dsObject(MORVA_TEST_DATA "/3ds/", MORVA_TEST_DATA "/3ds/two_boxes.3ds", false);
            }
        }
        object->SetPosition(position.x, position.y, position.z);
        object->SetRotationAngle(degrees);
        object->SetCastsShadow(true);
        manager->AddObject(object);
        return object;
    }

    void PutLight(const Vector3& at)
    {
        light = at;
        Managers::lightManager->GetLight(1)->SetPosition(at.x, at.y, at.z, 1);
    }

    // One frame at `now` milliseconds, the stencil cleared with colour and
    // depth as frames start.
    Pixels Frame(Mode mode, const View& view, unsigned now = 0)
    {
        glViewport(0, 0, SIZE, SIZE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(view.fovy, 1.0, 1.0, 1500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Managers::camera->Set(view.eye.x, view.eye.y, view.eye.z, view.centre.x, view.centre.y, view.centre.z, view.up.x,
                              view.up.y, view.up.z);
        Managers::camera->Apply();
        Managers::lightManager->EnableLight(1);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        Managers::graphicsCore->SetShadowsEnabled(mode != NO_SHADOWS);
        Managers::graphicsCore->SetShadowMapping(mode == MAPPING);
        Managers::graphicsCore->SetStencilTwoSide(mode != TWO_PASS);
        manager->Render(now);
        glFinish();
        return GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    }

    // What each pixel must show: -1 not the ground in the open (the caster
    // itself, or too near an edge to tell), 0 lit ground, 1 shadowed ground.
    std::vector<int> Expected(const View& view, const std::vector<Triangle>& caster) const
    {
        GLdouble modelview[16], projection[16];
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(view.fovy, 1.0, 1.0, 1500.0);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(view.eye.x, view.eye.y, view.eye.z, view.centre.x, view.centre.y, view.centre.z, view.up.x, view.up.y,
                  view.up.z);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glPopMatrix();
        const GLint viewport[4] = {0, 0, SIZE, SIZE};
        // The ground point under window point (wx, wy), if the ray meets it.
        auto classify = [&](double wx, double wy) {
            double x0, y0, z0, x1, y1, z1;
            gluUnProject(wx, wy, 0.0, modelview, projection, viewport, &x0, &y0, &z0);
            gluUnProject(wx, wy, 1.0, modelview, projection, viewport, &x1, &y1, &z1);
            if (y1 >= y0)
                return -1;
            const double s = y0 / (y0 - y1);
            const Vector3 ground(static_cast<float>(x0 + s * (x1 - x0)), 0.0f, static_cast<float>(z0 + s * (z1 - z0)));
            if (SegmentHitsAny(view.eye, ground, caster))
                return -1;
            return SegmentHitsAny(ground, light, caster) ? 1 : 0;
        };
        std::vector<int> centres(static_cast<size_t>(SIZE * SIZE));
        for (int row = 0; row < SIZE; ++row)
            for (int column = 0; column < SIZE; ++column)
                centres[static_cast<size_t>(row * SIZE + column)] = classify(column + 0.5, SIZE - row - 0.5);
        // A pixel next to one of another kind is too near an edge to tell.
        std::vector<int> expected(centres);
        for (int row = 0; row < SIZE; ++row)
            for (int column = 0; column < SIZE; ++column)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int r = std::clamp(row + dy, 0, SIZE - 1), c = std::clamp(column + dx, 0, SIZE - 1);
                        if (centres[static_cast<size_t>(r * SIZE + c)] != centres[static_cast<size_t>(row * SIZE + column)])
                            expected[static_cast<size_t>(row * SIZE + column)] = -1;
                    }
        return expected;
    }

    // Every open ground pixel is halved exactly where it must be shadowed
    // and unchanged elsewhere; returns how many are shadowed.
    int ExpectOutline(const Pixels& plain, const Pixels& shadowed, const std::vector<int>& expected)
    {
        int wrong = 0, dark = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] < 0)
                continue;
            dark += expected[i];
            const bool right = expected[i] ? Halved(plain[i], shadowed[i]) : Same(plain[i], shadowed[i]);
            if (!right && ++wrong <= 10)
                ADD_FAILURE() << "pixel " << i % SIZE << ", " << i / SIZE << (expected[i] ? " not shadowed" : " shadowed");
        }
        EXPECT_EQ(wrong, 0);
        return dark;
    }

    inline static std::optional<TestManagers> managers;
    std::optional<TestManagers> objects; // the scene of one test
    GameObject3DManager* manager = nullptr;
    Vector3 light{-30, 40, 0};
};

} // namespace

// Turned and moved casters of every kind cast their own outline, in both
// ways of counting. The boxes stand left of the light, so that their face
// turned to it points away from the origin; they are drawn once unturned.
// The MD2 triangle is halfway between its frames at 100 ms.
TEST_F(ShadowOutlineTest, OffOriginTurnedCastersThrowTheirOutline)
{
    struct Case {
        GameObjectKind kind;
        Vector3 position;
        float degrees;
        Vector3 light;
        float t;
    };
    const Case cases[] = {{KIND_XML_MODEL, {4, 3, -5}, 35, {-20, 25, 8}, 0},
                          {KIND_3DS, {-10, 3, 4}, 30, {-3, 14, 2}, 0},
                          {KIND_MD2, {3, 4, 2}, 60, {-6, 20, -10}, 0.5f}};
    for (const Case& c : cases) {
        for (Mode mode : {TWO_SIDED, TWO_PASS}) {
            SCOPED_TRACE(std::string(c.kind == KIND_XML_MODEL ? "XML" : c.kind == KIND_MD2 ? "MD2" : "3DS") + ", "
                         + Name(mode));
            TearDown();
            SetUp();
            PutLight(c.light);
            GameObject3D* caster = AddCaster(c.kind, c.position, 0);
            Frame(mode, TOP, 0);
            caster->SetRotationAngle(c.degrees);
            const Pixels plain = Frame(NO_SHADOWS, TOP, 0);
            // Drawn once more at 0 before the frame that is looked at.
            Frame(mode, TOP, 0);
            const Pixels shadowed = Frame(mode, TOP, c.kind == KIND_MD2 ? 100 : 0);
            const std::vector<int> expected = Expected(TOP, WorldTriangles(*caster, c.t));
            EXPECT_GT(ExpectOutline(c.kind == KIND_MD2 ? Frame(NO_SHADOWS, TOP, 100) : plain, shadowed, expected), 300);
        }
    }
}

// From inside the L's volume the ground shows the shadow where it is, in
// both ways of counting; so it does with the near plane cutting the volume.
TEST_F(ShadowOutlineTest, CameraInsideAVolumeSeesTheShadowWhereItIs)
{
    PutLight({-30, 40, 0});
    GameObject3D* caster = AddCaster(KIND_XML_MODEL, {-3, 3, -3}, 0);
    // Half a unit under the x arm; and just outside the arm's volume, so
    // close that the near plane cuts it.
    const View inside{{2, 2.5f, -2}, {2, 0, -2}, {0, 0, -1}, 100};
    const View grazing{{2, 2.5f, -0.5f}, {2, 0, -3}, {0, 1, 0}, 90};
    for (const auto& [name, view] : {std::pair<const char*, View>("inside", inside), {"grazing", grazing}})
        for (Mode mode : {TWO_SIDED, TWO_PASS}) {
            SCOPED_TRACE(std::string(name) + ", " + Name(mode));
            const Pixels plain = Frame(NO_SHADOWS, view);
            const Pixels shadowed = Frame(mode, view);
            EXPECT_GT(ExpectOutline(plain, shadowed, Expected(view, WorldTriangles(*caster, 0))), 2000);
        }
}

// A caster just outside the view, lit from low on its far side, throws its
// shadow into the view: with volumes exactly, with the shadow map as a
// darkening of the ground there.
TEST_F(ShadowOutlineTest, CasterJustOutsideTheViewCastsIntoIt)
{
    struct Case {
        GameObjectKind kind;
        Vector3 position;
        float degrees;
    };
    const Case cases[] = {{KIND_XML_MODEL, {-24, 3, -3}, 0}, {KIND_3DS, {-21, 3, 0}, 0}, {KIND_MD2, {-19, 3, 0}, 90}};
    for (const Case& c : cases)
        for (Mode mode : {TWO_SIDED, MAPPING}) {
            SCOPED_TRACE(std::string(c.kind == KIND_XML_MODEL ? "XML" : c.kind == KIND_MD2 ? "MD2" : "3DS") + ", "
                         + Name(mode));
            TearDown();
            SetUp();
            PutLight({-40, 12, 0});
            GameObject3D* caster = AddCaster(c.kind, c.position, c.degrees);
            // An MD2 volume is first built by the second frame.
            Frame(mode, TOP);
            const Pixels shadowed = Frame(mode, TOP);
            EXPECT_FALSE(caster->IsInFrustum() && mode != MAPPING) << "the caster is in view";
            caster->SetCastsShadow(false);
            const Pixels plain = Frame(mode, TOP);
            const std::vector<int> expected = Expected(TOP, WorldTriangles(*caster, 0));
            if (mode != MAPPING) {
                EXPECT_GT(ExpectOutline(plain, shadowed, expected), 300);
                continue;
            }
            int inShadow = 0, darker = 0;
            for (size_t i = 0; i < expected.size(); ++i) {
                if (expected[i] != 1)
                    continue;
                ++inShadow;
                darker += shadowed[i].r + 10 < plain[i].r;
            }
            EXPECT_GT(inShadow, 300);
            EXPECT_GT(darker, inShadow * 8 / 10);
        }
}
