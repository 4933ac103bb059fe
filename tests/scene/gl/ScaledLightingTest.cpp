// The scene's light falls on a model scaled by its placement as on the same
// face drawn at its own size: GL scales normals by the inverse of the model's
// scale, and the render passes must keep them at unit length.
#include "CaptureOutput.h"
#include "Chunks3ds.h"
#include "GlWindow.h"
#include "ModelDrawFixture.h"
#include "scene/GameObject3D.h"
#include "scene/GameObject3DManager.h"
#include "scene/Light.h"

#include <GL/glew.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace chunks3ds;
namespace fs = std::filesystem;

namespace {

const int SIZE = 128;

class ScaledLightingTest : public ModelDrawFixture<SIZE> {
protected:
    void TearDown() override { fs::remove(path); }

    // One frame through the manager of a square of side 2 x half around the
    // origin facing the camera, scaled by (sx, sy, sz), lit by a light of
    // half brightness at (0, 0, 10).
    std::vector<GlWindow::Rgba> Draw(float half, float sx, float sy, float sz)
    {
        {
            std::ofstream out(path, std::ios::binary);
            out << File({"", Object("s", {-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0},
                                    {0, 1, 2, 2, 3, 0}, {})});
        }
        auto* object = new GameObject3D();
        {
            CaptureOutput quiet;
            object->Load3dsObject("", path.c_str(), false);
        }
        object->SetScale(sx, sy, sz);
        GameObject3DManager manager;
        manager.AddObject(object);

        LookDownZ();
        const float position[4] = {0, 0, 10, 1}, diffuse[4] = {0.5f, 0.5f, 0.5f, 1}, none[4] = {0, 0, 0, 1};
        Light light(position, diffuse, none, none);
        light.Enable();
        manager.Render(0);
        glDisable(GL_LIGHTING);
        return GlWindow::ReadPixels(0, 0, SIZE, SIZE);
    }

    fs::path path = fs::temp_directory_path() / ("morva-scaledlight-" + std::to_string(::getpid()) + ".3ds");
};

} // namespace

TEST_F(ScaledLightingTest, AScaledFaceIsLitAsTheSameFaceAtItsOwnSize)
{
    const std::vector<GlWindow::Rgba> reference = Draw(1.0f, 1, 1, 1);
    // The global ambient 0.2 and the diffuse 0.5 almost head-on: not
    // saturated, so a darker or brighter face shows.
    const GlWindow::Rgba centre = reference[SIZE / 2 * SIZE + SIZE / 2];
    EXPECT_NEAR(centre.r, 0.7 * 255, 4);

    struct Case {
        const char* what;
        float half, sx, sy, sz;
    };
    // The same face in the world each time.
    const Case cases[] = {
        {"15 times a square of 1/15 the size", 1.0f / 15, 15, 15, 15},
        {"stretched in depth only", 1.0f, 1, 1, 15},
        {"shrunk to a tenth of a square 10 times the size", 10.0f, 0.1f, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<GlWindow::Rgba> drawn = Draw(c.half, c.sx, c.sy, c.sz);
        int differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            differing += std::abs(drawn[i].r - reference[i].r) > 2 || std::abs(drawn[i].g - reference[i].g) > 2
                         || std::abs(drawn[i].b - reference[i].b) > 2;
        // A few edge pixels may round the other way.
        EXPECT_LE(differing, SIZE / 2);
        const GlWindow::Rgba p = drawn[SIZE / 2 * SIZE + SIZE / 2];
        EXPECT_NEAR(p.r, centre.r, 2) << "centre";
    }
}

TEST_F(ScaledLightingTest, RenderLeavesNormalizingAsItFoundIt)
{
    for (bool before : {false, true}) {
        if (before)
            glEnable(GL_NORMALIZE);
        Draw(1.0f, 3, 3, 3);
        EXPECT_EQ(glIsEnabled(GL_NORMALIZE) == GL_TRUE, before);
        glDisable(GL_NORMALIZE);
    }
}
