// GameObject3D forwards placement to the model object it holds.
#include "CaptureOutput.h"
#include "models/XmlModelObject.h"
#include "scene/GameObject3D.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Placement() is null until a model is loaded.
TEST(GameObject3D, WithoutAModelTheSettersOnlyMarkTheShadowDirty)
{
    GameObject3D object;
    EXPECT_EQ(object.Placement(), nullptr);
    object.SetShadowDirty(false);
    // SetPosition still marks the shadow dirty, yet the position and bounds stay at zero.
    object.SetPosition(1, 2, 3);
    EXPECT_TRUE(object.IsShadowDirty());
    EXPECT_EQ(object.GetPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(object.GetBoundsMin(), Vector3(0, 0, 0));
    EXPECT_EQ(object.GetBoundsMax(), Vector3(0, 0, 0));
}

TEST(GameObject3D, EachSetterPlacesTheHeldModelAndMarksTheShadowDirty)
{
    // The process id in the file name keeps concurrent test processes from writing the same file.
    fs::path path = fs::temp_directory_path() / ("morva-object-" + std::to_string(::getpid()) + ".xml");
    {
        std::ofstream out(path);
        // One sub-object with two vertices and no faces, so the model box spans exactly (1, 0, 2)
        // to (3, 4, 5).
        out << "<MorvaModelFormat><model name='m' numsubobjects='1' nummaterials='0'>"
               "<object name='o' numvertices='2' numfaces='0'><vertex x='1' y='0' z='2'/><vertex x='3' y='4' z='5'/>"
               "</object></model></MorvaModelFormat>";
    }
    GameObject3D object;
    {
        CaptureOutput quiet;
        object.LoadXmlModelObject(path.c_str());
    }
    // Removed before any ASSERT so a failed check that returns early cannot leave the file behind.
    fs::remove(path);
    ASSERT_EQ(object.GetKind(), KIND_XML_MODEL);
    ASSERT_NE(object.Placement(), nullptr);
    // The object returns the address of the loaded model's own placement, not a copy.
    EXPECT_EQ(object.Placement(), &object.GetXmlModel()->Placement());
    EXPECT_EQ(object.GetBoundsMin(), Vector3(1, 0, 2));
    EXPECT_EQ(object.GetBoundsMax(), Vector3(3, 4, 5));

    struct Step {
        const char* name;
        void (*apply)(GameObject3D&);
        Vector3 min, max;
    };
    // The steps build on each other: scale (2, 1, 1) stretches x 1..3 to 2..6, position adds 10 to
    // y, and the half turn maps x 2..6 to -6..-2 and z 2..5 to -5..-2.
    const Step steps[] = {
        {"scale", [](GameObject3D& o) { o.SetScale(2, 1, 1); }, {2, 0, 2}, {6, 4, 5}},
        {"position", [](GameObject3D& o) { o.SetPosition(0, 10, 0); }, {2, 10, 2}, {6, 14, 5}},
        // A half turn about y takes (x, z) to (-x, -z).
        {"turn", [](GameObject3D& o) { o.SetRotationAngle(180); }, {-6, 10, -5}, {-2, 14, -2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared before each step so every setter is shown to mark the shadow dirty on its own.
        object.SetShadowDirty(false);
        step.apply(object);
        EXPECT_TRUE(object.IsShadowDirty());
        const Vector3 got[2] = {object.GetBoundsMin(), object.GetBoundsMax()};
        const Vector3 want[2] = {step.min, step.max};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << i;
            EXPECT_NEAR(got[i].z, want[i].z, 1e-5f) << i;
        }
    }
    EXPECT_EQ(object.GetPosition(), Vector3(0, 10, 0));
    EXPECT_EQ(object.GetXmlModel()->GetRotationAngle(), 180.0f);
}
