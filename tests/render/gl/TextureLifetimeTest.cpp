// The GL textures behind Texture objects: made by a load, kept while the
// Texture and its owners live, deleted with them and by a reload, and never
// taken from a picture still in use.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "TestManagers.h"
#include "TexturedWindow.h"
#include "core/Managers.h"
#include "gui/Animation.h"
#include "gui/PushButton.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const int SIZE = 128;

std::string Fixture(const std::string& name)
{
    return std::string(MORVA_TEST_DATA) + "/" + name;
}

// Runs `load` without its "Loading Texture" lines.
template <typename Load>
void Quietly(Load load)
{
    CaptureOutput quiet;
    load();
}

class TextureLifetimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenTexturedWindow(managers, SIZE, SIZE);
    }
    static void TearDownTestSuite()
    {
        managers.reset();
    }

    // The colour of pixel (x, y) after drawing `texture` at (0, 0) on black.
    static GlWindow::Rgba DrawnAt(const Texture& texture, int x, int y)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Managers::graphicsCore->Begin2D();
        glLoadIdentity();
        texture.Draw(0, 0, 1, 0, 1, 1, 1, 1);
        Managers::graphicsCore->End2D();
        glGetError();
        return GlWindow::ReadPixel(x, y);
    }

    inline static std::optional<TestManagers> managers;
};

} // namespace

TEST_F(TextureLifetimeTest, AReloadReplacesTheGlTextureAndTheLastOneGoesWithTheTexture)
{
    GLuint first = 0, second = 0;
    {
        Texture texture;
        Quietly([&] { texture.Load(Fixture("textures/sprite64x32.png")); }); // left half red, right half blue
        first = texture.GetTextureName();
        ASSERT_TRUE(glIsTexture(first));
        EXPECT_GT(DrawnAt(texture, 40, 5).b, 200);

        Quietly([&] { texture.Load(Fixture("gui/cursor.png")); }); // cyan 8 x 8
        second = texture.GetTextureName();
        EXPECT_NE(second, first);
        EXPECT_FALSE(glIsTexture(first)) << "the replaced picture's texture is deleted";
        EXPECT_EQ(texture.GetWidth(), 8.0f);
        GlWindow::Rgba cyan = DrawnAt(texture, 4, 4);
        EXPECT_TRUE(cyan.r == 0 && cyan.g == 255 && cyan.b == 255);

        // A picture that cannot be loaded leaves the texture as it was.
        Quietly([&] { texture.Load(Fixture("gui/missing.png")); });
        EXPECT_EQ(texture.GetTextureName(), second);
        EXPECT_TRUE(glIsTexture(second));
        EXPECT_EQ(DrawnAt(texture, 4, 4).g, 255);
    }
    EXPECT_FALSE(glIsTexture(second)) << "deleted with its Texture";
}

TEST_F(TextureLifetimeTest, DeletingOneTextureLeavesEveryOtherOneDrawn)
{
    auto doomed = std::make_unique<Texture>();
    Texture kept, later;
    Quietly([&] {
        doomed->Load(Fixture("gui/altcursor.png"));
        kept.Load(Fixture("gui/cursor.png"));
    });
    doomed.reset();
    // A new texture may get the freed name; the kept one is not touched.
    Quietly([&] { later.Load(Fixture("textures/sprite64x32.png")); });
    ASSERT_TRUE(glIsTexture(kept.GetTextureName()));
    GlWindow::Rgba cyan = DrawnAt(kept, 4, 4);
    EXPECT_TRUE(cyan.r == 0 && cyan.g == 255 && cyan.b == 255);
    EXPECT_GT(DrawnAt(later, 5, 5).r, 200);
}

TEST_F(TextureLifetimeTest, AWindowTakesTheTexturesOfItsPicturesAndButtonsWithIt)
{
    std::unique_ptr<Window> window;
    Quietly([&] {
        window = std::make_unique<Window>(0, 0, 128, 128, Fixture("gui/grey128.png"), false, 1.0f, 15, 1, false);
        window->AddPicture(Fixture("gui/blue100x40.png"), 4, 4, 1.0f);
        window->AddTexture(new Texture(Fixture("gui/cursor.png")));
        window->AddPushButton(Fixture("gui/push"), 2, 10, 60, 1);
        window->AddToggleButton(Fixture("gui/normal"), 1, Fixture("gui/toggled"), 1, 50, 60, 2);
    });

    std::vector<GLuint> names;
    for (int i = 0; i < window->GetPictureCount(); ++i)
        names.push_back(window->GetPicture(i)->GetTextureName());
    for (int i = 0; i < 2; ++i)
        names.push_back(window->GetPushButton(0)->GetFrame(i)->GetTextureName());
    names.push_back(window->GetToggleButton(0)->GetNormalAnimation().GetFrame(0)->GetTextureName());
    names.push_back(window->GetToggleButton(0)->GetToggledAnimation().GetFrame(0)->GetTextureName());
    ASSERT_EQ(names.size(), 7u);
    for (GLuint name : names)
        ASSERT_TRUE(glIsTexture(name)) << name;

    window.reset();
    for (GLuint name : names)
        EXPECT_FALSE(glIsTexture(name)) << name;
}
