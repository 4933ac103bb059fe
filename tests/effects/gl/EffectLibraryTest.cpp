// Every effect of the library in Data/Effects, read from its file, run to a
// fixed time where it looks typical and drawn over a dark ground by a camera
// framing it, compared with its reference picture library_<name>.png (the
// README's contact sheet is made from these pictures).
#include "GlWindow.h"
#include "PictureCompare.h"
#include "effects/Effect.h"
#include "effects/EffectFile.h"
#include "effects/EffectRenderer.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <gtest/gtest.h>
#include <string>

namespace {

const int WIDTH = 256;
const int HEIGHT = 192;
const double FIELD_OF_VIEW = 40.0; // degrees, upright
const float SKY[3] = {0.04f, 0.045f, 0.06f};
const float GROUND[3] = {0.13f, 0.12f, 0.11f};

struct LibraryEffect {
    const char* name;
    float seconds; // where it is drawn: a moment that shows what it is
};

const LibraryEffect LIBRARY[] = {
    {"fire", 2.0f},      {"smoke", 5.0f},     {"sparks", 2.0f},      {"fountain", 3.0f},
    {"vortex", 3.0f},    {"snow", 6.0f},      {"explosion", 0.3f},   {"rain", 3.0f},
    {"fireworks", 1.8f}, {"mist", 5.0f},      {"dust", 0.8f},        {"magic_trail", 3.0f},
    {"portal", 3.0f},
};

void PrintTo(const LibraryEffect& effect, std::ostream* out)
{
    *out << effect.name;
}

class EffectLibraryTest : public ::testing::TestWithParam<LibraryEffect> {
protected:
    static void SetUpTestSuite() { GlWindow::Open(WIDTH, HEIGHT); }
};

// The camera a little above the effect's box, looking down at its middle
// from the front (+z), far enough back for the box's front face, the ground
// under it included, to fill the picture with a margin.
void FrameBox(EffectBox box, const Vector3& position)
{
    if (box.empty)
        box.min = box.max = position, box.empty = false;
    // What falls below the ground is hidden by it: the box starts there.
    box.min.y = position.y;
    box.max.y = std::max(box.max.y, position.y + 0.5f);
    Vector3 middle((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
    double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
    double halfHeight = std::tan(FIELD_OF_VIEW / 2 * 3.14159265358979 / 180.0);
    double halfWidth = halfHeight * WIDTH / HEIGHT;
    double distance = std::max(0.55 * dy / halfHeight, 0.5 * dx / halfWidth) + dz / 2;
    distance = std::max(distance, 2.0);
    const double downward = 12.0 * 3.14159265358979 / 180.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, double(WIDTH) / HEIGHT, 0.1, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(middle.x, middle.y + distance * std::sin(downward), middle.z + distance * std::cos(downward),
              middle.x, middle.y, middle.z, 0, 1, 0);
}

void DrawGround(const Vector3& at)
{
    glColor3f(GROUND[0], GROUND[1], GROUND[2]);
    glBegin(GL_QUADS);
    glVertex3f(at.x - 60, at.y, at.z - 60);
    glVertex3f(at.x - 60, at.y, at.z + 60);
    glVertex3f(at.x + 60, at.y, at.z + 60);
    glVertex3f(at.x + 60, at.y, at.z - 60);
    glEnd();
    glColor3f(1, 1, 1);
}

TEST_P(EffectLibraryTest, LooksAsItsReferencePicture)
{
    const LibraryEffect& shipped = GetParam();
    const std::string fileName = std::string("Data/Effects/") + shipped.name + ".xml";
    EffectSettings settings;
    std::string error;
    ASSERT_TRUE(ReadEffectFile(fileName, settings, error)) << error;
    Effect effect(settings);
    effect.Seek(shipped.seconds);
    ASSERT_GT(effect.ParticleCount(), 0);

    glClearColor(SKY[0], SKY[1], SKY[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    FrameBox(effect.Bounds(), settings.position);
    DrawGround(settings.position);
    EffectRenderer renderer(effect);
    renderer.CopySceneDepth();
    renderer.Draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    EXPECT_TRUE(MatchesReferencePicture(std::string("library_") + shipped.name, WIDTH, HEIGHT,
                                        GlWindow::ReadPixels(0, 0, WIDTH, HEIGHT), PictureTolerance{8, 0.003}));
}

// A file added to Data/Effects gets its picture too.
TEST(EffectLibrary, EveryShippedFileHasAPicture)
{
    for (const auto& entry : std::filesystem::directory_iterator("Data/Effects")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        const std::string name = entry.path().stem().string();
        EXPECT_TRUE(std::any_of(std::begin(LIBRARY), std::end(LIBRARY),
                                [&](const LibraryEffect& shipped) { return name == shipped.name; }))
            << name << " is not in LIBRARY";
    }
}

INSTANTIATE_TEST_SUITE_P(Library, EffectLibraryTest, ::testing::ValuesIn(LIBRARY),
                         [](const ::testing::TestParamInfo<LibraryEffect>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
