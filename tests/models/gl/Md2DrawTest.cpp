// MD2 objects drawn and read back: interpolation between key frames, the
// skin, lighting by the per-vertex normals and the bounding box.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "ModelDrawFixture.h"
#include "core/Managers.h"
#include "models/Md2Object.h"
#include "scene/Camera.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "util/Utils.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const int SIZE = 256;

std::string Data(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/md2/" + name;
}

class Md2DrawTest : public ModelDrawFixture<SIZE> {
protected:
    void SetUp() override
    {
        // Looking down -z from (0, 0, 10): one unit at the origin is about 31
        // pixels.
        LookDownZ();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
    }

    static std::unique_ptr<GameObject3D> Load(const std::string& model, const std::string& skin = "")
    {
        CaptureOutput quiet;
        auto object = std::make_unique<GameObject3D>();
        object->LoadMd2Object(Data(model).c_str(), skin.empty() ? nullptr : skin.c_str());
        return object;
    }

    // The mean column of the pixels that pass `test`, and how many do.
    static std::pair<double, int> Centroid(bool (*test)(const GlWindow::Rgba&))
    {
        std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
        double sum = 0;
        int count = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (test(pixels[i])) {
                sum += static_cast<double>(i % SIZE);
                ++count;
            }
        return {count ? sum / count : -1.0, count};
    }
};

bool White(const GlWindow::Rgba& p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

bool Red(const GlWindow::Rgba& p)
{
    return p.r > 200 && p.g < 40 && p.b < 40;
}

bool Blue(const GlWindow::Rgba& p)
{
    return p.b > 200 && p.r < 40 && p.g < 40;
}

bool Orange(const GlWindow::Rgba& p)
{
    return p.r > 200 && p.g > 30 && p.g < 80 && p.b < 50;
}

} // namespace

TEST_F(Md2DrawTest, AFrameBetweenKeyFramesLiesBetweenThem)
{
    // move.md2: the triangle centred at x = -2 in frame 0 and x = +2 in frame
    // 1; 200 ms a frame. One unit is 256 / (2 * 10 * tan 22.5°) pixels. The
    // first draw, however late, starts the clock at frame 0; a draw long after
    // the last (the model was out of view) shows the next frame, no further.
    const double unit = SIZE / (20.0 * std::tan(22.5 * M_PI / 180.0));
    const float start = 5000.0f;
    struct Case {
        float after; // ms after the first draw; < 0: no second draw
        double x;
    };
    for (const Case& c : {Case{-1.0f, -2.0}, Case{50.0f, -1.0}, Case{100.0f, 0.0}, Case{150.0f, 1.0},
                          Case{1000.0f, 2.0}}) {
        SCOPED_TRACE(c.after);
        std::unique_ptr<GameObject3D> object = Load("move.md2");
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->GetMd2()->Draw(false, start);
        if (c.after >= 0.0f) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            object->GetMd2()->Draw(false, start + c.after);
        }
        auto [column, count] = Centroid(White);
        EXPECT_NEAR(count, unit * unit * 2, 150);
        EXPECT_NEAR(column, SIZE / 2.0 + c.x * unit, 2.0);
        EXPECT_EQ(Centroid(Lit).second, count);
    }
}

TEST_F(Md2DrawTest, TheSkinTexturesTheFramesAndNoSkinBindsTextureZero)
{
    std::unique_ptr<GameObject3D> skinned = Load("single.md2", Data("red.png"));
    ASSERT_NE(skinned->GetMd2()->texture, 0u);
    EXPECT_EQ(skinned->GetMd2()->model.materials[0].textureId, 1);
    skinned->GetMd2()->Draw(true, 0.0f);
    const int red = Centroid(Red).second;
    EXPECT_GT(red, 1500);
    EXPECT_EQ(Centroid(Lit).second, red);

    // Geometry only: white, and the texture state left as it was.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    skinned->GetMd2()->Draw(false, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(Centroid(White).second, red);

    std::unique_ptr<GameObject3D> bare = Load("single.md2");
    EXPECT_EQ(bare->GetMd2()->texture, 0u);
    glBindTexture(GL_TEXTURE_2D, skinned->GetMd2()->texture);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bare->GetMd2()->Draw(true, 0.0f);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(Centroid(White).second, red);
    glDisable(GL_TEXTURE_2D);
}

// square.md2's top edge takes the skin's top row: red above, blue below in
// every picture format, as the picture shows.
TEST_F(Md2DrawTest, TheSkinIsDrawnTheRightWayUpInEveryFormat)
{
    for (const char* format : {"png", "tga", "gif", "jpg", "bmp", "pcx", "dds"}) {
        SCOPED_TRACE(format);
        std::unique_ptr<GameObject3D> object =
            Load("square.md2", std::string(MORVA_TEST_DATA) + "/textures/halves." + format);
        ASSERT_NE(object->GetMd2()->texture, 0u);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->GetMd2()->Draw(true, 0.0f);
        glDisable(GL_TEXTURE_2D);
        // The square spans about 31 pixels each way from the middle.
        const int above = Count(Red, 100, 100, 56, 20), below = Count(Red, 100, 136, 56, 20);
        EXPECT_GT(above, 56 * 20 * 9 / 10);
        EXPECT_EQ(below, 0);
        EXPECT_GT(Count(Blue, 100, 136, 56, 20), 56 * 20 * 9 / 10);
    }
}

TEST_F(Md2DrawTest, FramesAreLitOnTheSideTheirNormalsPointTo)
{
    PutLight(0, 0, 10);
    // Global ambient 0.2 alone, or with the full diffuse light.
    struct Case {
        float angle;
        int brightness;
    };
    for (const Case& c : {Case{0.0f, 255}, Case{180.0f, 51}}) {
        SCOPED_TRACE(c.angle);
        std::unique_ptr<GameObject3D> object = Load("single.md2");
        object->SetRotationAngle(c.angle);
        glEnable(GL_LIGHTING);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->Draw(false);
        glDisable(GL_LIGHTING);
        GlWindow::Rgba p = GlWindow::ReadPixel(SIZE / 2, SIZE / 2 + 10);
        EXPECT_NEAR(p.r, c.brightness, 4);
        EXPECT_EQ(p.r, p.b);
    }
}

// turn.md2 faces the viewer in frame 0 and is turned 60 degrees in frame 1:
// under a light from the viewer's direction its brightness follows the
// frame's normals, turning as the frame moves on.
TEST_F(Md2DrawTest, TheNormalsFollowTheAnimation)
{
    const float towardsViewer[4] = {0, 0, 1, 0}, grey[4] = {0.6f, 0.6f, 0.6f, 1}, none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glEnable(GL_LIGHT0);
    // The global ambient 0.2 (51) plus the diffuse 0.6 (153) by the cosine.
    struct Case {
        float after; // ms after the first draw at 1000
        double cosine; // of the angle between the normal and the light
    };
    for (const Case& c : {Case{0.0f, 1.0}, Case{100.0f, std::cos(M_PI / 6)}, Case{200.0f, 0.5}}) {
        SCOPED_TRACE(c.after);
        std::unique_ptr<GameObject3D> object = Load("turn.md2");
        object->GetMd2()->Draw(false, 1000.0f);
        glEnable(GL_LIGHTING);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object->GetMd2()->Draw(false, 1000.0f + c.after);
        glDisable(GL_LIGHTING);
        const GlWindow::Rgba p = GlWindow::ReadPixel(SIZE / 2, SIZE / 2 + 10);
        EXPECT_NEAR(p.r, 51 + 153 * c.cosine, 6);
    }
    glDisable(GL_LIGHT0);
}

TEST_F(Md2DrawTest, TheBoundingBoxIsTheCurrentFramesInOrange)
{
    // single.md2 spans x and y in [-1, 1] at z = 0; moved one unit right.
    std::unique_ptr<GameObject3D> object = Load("single.md2");
    object->SetPosition(1, 0, 0);
    object->DrawBoundingBox();
    const double unit = SIZE / (20.0 * std::tan(22.5 * M_PI / 180.0));
    std::vector<GlWindow::Rgba> pixels = GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    auto orangeNear = [&](double x, double y) {
        const int column = static_cast<int>(SIZE / 2.0 + x * unit), row = static_cast<int>(SIZE / 2.0 - y * unit);
        for (int r = row - 2; r <= row + 2; ++r)
            for (int k = column - 2; k <= column + 2; ++k)
                if (r >= 0 && r < SIZE && k >= 0 && k < SIZE && Orange(pixels[static_cast<size_t>(r * SIZE + k)]))
                    return true;
        return false;
    };
    EXPECT_TRUE(orangeNear(0, 0)) << "left edge";
    EXPECT_TRUE(orangeNear(2, 0)) << "right edge";
    EXPECT_TRUE(orangeNear(1, 1)) << "top edge";
    EXPECT_TRUE(orangeNear(1, -1)) << "bottom edge";
    EXPECT_FALSE(orangeNear(1, 0)) << "inside";

    // An empty model (as a failed load leaves it) draws nothing at all.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Md2Object empty;
    empty.Draw(true, 500.0f);
    EXPECT_EQ(Centroid(Lit).second, 0);
}

TEST_F(Md2DrawTest, ManagerCountsPolygonsAndCullsAnObjectNeverMovedByItsModelBox)
{
    // The view spans x from about 0.66 to 8.9 at z = 0: single.md2 (x from -1
    // to 1) reaches into it though its origin lies outside.
    glLoadIdentity();
    Managers::camera->Set(4.8f, 0, 10, 4.8f, 0, 0, 0, 1, 0);
    Managers::camera->Apply();
    GameObject3DManager manager;
    GameObject3D* edge = Load("single.md2").release();
    GameObject3D* away = Load("animated.md2").release();
    away->SetPosition(-20, 0, 0);
    manager.AddObject(edge);
    manager.AddObject(away);
    EXPECT_EQ(manager.GetPolygonCount(), 5u);

    manager.Render();
    glDisable(GL_LIGHTING);
    EXPECT_TRUE(edge->IsInFrustum());
    EXPECT_FALSE(away->IsInFrustum());
    auto [column, count] = Centroid(Lit);
    EXPECT_GT(count, 50);
    EXPECT_LT(column, 12.0) << "only the triangle's right tip, at the left edge";
}

TEST_F(Md2DrawTest, TheManagerAnimatesToTheTimeItIsGiven)
{
    // As AFrameBetweenKeyFramesLiesBetweenThem, through the manager's pass.
    const double unit = SIZE / (20.0 * std::tan(22.5 * M_PI / 180.0));
    for (const auto& [now, x] : {std::pair<unsigned, double>{50, -1.0}, {150, 1.0}}) {
        SCOPED_TRACE(now);
        GameObject3DManager manager;
        manager.AddObject(Load("move.md2").release());
        manager.Render(1000);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager.Render(1000 + now);
        glDisable(GL_LIGHTING);
        EXPECT_NEAR(Centroid(Lit).first, SIZE / 2.0 + x * unit, 2.0);
    }
}
