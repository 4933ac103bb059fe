/*
 * Unit tests of CameraManager with Camera2D objects. An empty manager ignores moves, selections
 * and a null camera. Each added camera becomes current, and an index past the end leaves the
 * selection as it was. Moves change only the current camera, and the manager returns the same
 * camera pointers it was given.
 */
#include "scene/CameraManager.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraManager, StartsEmptyAndMovesNothing)
{
    CameraManager manager;
    EXPECT_EQ(0u, manager.GetCount());
    EXPECT_EQ(nullptr, manager.GetCurrent());
    EXPECT_EQ(nullptr, manager.GetCamera(0));
    manager.MoveRight(5);
    manager.MoveBy(1, 2);
    manager.SelectCamera(0);
    // A null camera is not added.
    manager.AddCamera(nullptr);
    EXPECT_EQ(0u, manager.GetCount());
    EXPECT_EQ(nullptr, manager.GetCurrent());
}

TEST(CameraManager, AddedCameraBecomesCurrentAndSelectionIsBounded)
{
    CameraManager manager;
    Camera2D* first = new Camera2D(1, 2);
    Camera2D* second = new Camera2D(3, 4);
    manager.AddCamera(first);
    EXPECT_EQ(first, manager.GetCurrent());
    manager.AddCamera(second);
    EXPECT_EQ(2u, manager.GetCount());
    EXPECT_EQ(1u, manager.GetCurrentIndex());
    EXPECT_EQ(second, manager.GetCurrent());

    manager.SelectCamera(0);
    EXPECT_EQ(first, manager.GetCurrent());
    // Index 2 is past the end of two cameras, so the first stays current.
    manager.SelectCamera(2);
    EXPECT_EQ(first, manager.GetCurrent());
    EXPECT_EQ(second, manager.GetCamera(1));
    EXPECT_EQ(first, manager.GetCamera(2));
}

TEST(CameraManager, MovesShiftTheCurrentCameraOnly)
{
    CameraManager manager;
    Camera2D* other = new Camera2D(0, 0);
    manager.AddCamera(other);
    manager.AddCamera(new Camera2D(10, 20));
    manager.MoveRight(3);
    manager.MoveLeft(1);
    manager.MoveUp(5);
    manager.MoveDown(2);
    manager.MoveBy(-0.5f, 0.25f);
    // x = 10 + 3 - 1 - 0.5 = 11.5 and y = 20 + 5 - 2 + 0.25 = 23.25, so MoveUp raises y and
    // MoveDown lowers it.
    EXPECT_EQ(11.5f, manager.GetCurrent()->GetX());
    EXPECT_EQ(23.25f, manager.GetCurrent()->GetY());
    EXPECT_EQ(0.0f, other->GetX());
    EXPECT_EQ(0.0f, other->GetY());
    // The first camera is changed through the caller's own pointer, and the manager then reports
    // the new x, since it holds the same object.
    other->Set(7, 8);
    manager.SelectCamera(0);
    EXPECT_EQ(7.0f, manager.GetCurrent()->GetX());
}

} // namespace
