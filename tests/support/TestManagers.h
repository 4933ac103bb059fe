#pragma once

#include <initializer_list>
#include <string>

// The entries of the manager registry, in the Engine's creation order.
enum ManagerSlot {
    MANAGER_GRAPHICS_CORE,
    MANAGER_TEXTURE_MANAGER,
    MANAGER_WINDOW_MANAGER,
    MANAGER_EVENT_MANAGER,
    MANAGER_UTILS,
    MANAGER_SOUND_MANAGER,
    MANAGER_SHADER_MANAGER,
    MANAGER_CAMERA,
    MANAGER_CAMERA_MANAGER,
    MANAGER_FONT_MANAGER,
    MANAGER_LOGGER,
    MANAGER_LIGHT_MANAGER,
    MANAGER_GAME_OBJECT_3D_MANAGER,
    MANAGER_COUNT
};

// Puts the managers a test needs into the registry the way the Engine does,
// and takes them out again:
//
//     TestManagers managers{MANAGER_UTILS, MANAGER_CAMERA};
//
// creates each named manager with its default constructor, in the Engine's
// creation order, and publishes it in its registry entry. The destructor
// deletes them in the Engine's shutdown order and sets each entry back to
// null. A suite that shares managers keeps one in a static
// std::optional<TestManagers>, emplaced in SetUpTestSuite and reset in
// TearDownTestSuite.
//
// Mistakes fail the running test (or suite) with the entry's name instead of
// crashing a later one: naming an entry that is already filled (that manager
// is left alone and nothing is created for it), and finding at the end an
// entry that no longer points at the manager made for it (that manager is
// deleted all the same). The test program's main also checks after every
// test that each filled entry belongs to a live TestManagers
// (ClearLeftovers).
class TestManagers {
public:
    explicit TestManagers(std::initializer_list<ManagerSlot> slots);
    ~TestManagers();
    TestManagers(const TestManagers&) = delete;
    TestManagers& operator=(const TestManagers&) = delete;

    // Whether this helper created and published the manager of `slot`.
    bool Holds(ManagerSlot slot) const { return slot >= 0 && slot < MANAGER_COUNT && objects[slot] != nullptr; }

    // The class name of the manager of `slot`, as "Managers::utils (Utils)".
    static std::string SlotName(ManagerSlot slot);

    // Names every registry entry that is filled but not with a manager a live
    // TestManagers published there, one "Managers::x (X)" per line, and sets
    // those entries to null without deleting anything (their owner is
    // unknown). Empty when the registry is in order.
    static std::string ClearLeftovers();

private:
    void* objects[MANAGER_COUNT] = {};
};

// Fails the running test by the name of the registry entry at `entry`
// (ScopedManager's end, when the entry no longer holds its object).
void ReportScopedEntryChanged(const void* entry);

// Publishes an object of the test's own in a registry entry for as long as it
// lives, and then puts back what the entry held before, whoever made that:
//
//     FontManager marked;
//     ScopedManager fonts{Managers::fontManager, &marked};
//
// Declared after what it replaces (an Engine, a TestManagers), so it ends
// first and the owner deletes its own manager, never the test's. The object
// may be null, to run a stretch of a test without that manager. Finding at
// the end that the entry no longer holds the object fails the running test by
// the entry's name; the previous manager is put back all the same. Meant for
// one test's scope: the check after each test names an entry still replaced.
template <class T>
class ScopedManager {
public:
    ScopedManager(T*& entry, T* object) : entry(entry), object(object), previous(entry) { entry = object; }
    ~ScopedManager()
    {
        if (entry != object)
            ReportScopedEntryChanged(&entry);
        entry = previous;
    }
    ScopedManager(const ScopedManager&) = delete;
    ScopedManager& operator=(const ScopedManager&) = delete;

private:
    T*& entry;
    T* const object;
    T* const previous;
};
