/*
 * Creates, publishes and deletes engine managers through a table of per-class operations, so the
 * loops handle each registry entry by slot alone. The constructor creates the wanted managers in
 * slot order and records each both in the helper and in the file-wide published array; the
 * destructor deletes them in the table's shutdown order and clears the array. ClearLeftovers
 * compares the registry with that array to find entries no live helper filled.
 */
#include "TestManagers.h"

#include "core/Managers.h"
#include "gui/WindowManager.h"
#include "input/EventManager.h"
#include "render/FontManager.h"
#include "render/GraphicsCore.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "scene/Camera.h"
#include "scene/CameraManager.h"
#include "scene/GameObject3DManager.h"
#include "scene/LightManager.h"
#include "sound/SoundManager.h"
#include "util/Logger.h"
#include "util/Utils.h"

#include <gtest/gtest.h>

namespace {

// What the helper does with one registry entry, whatever its class.
struct SlotOperations {
    ManagerSlot slot;
    const char* name;
    // The entry's address, by which ReportScopedEntryChanged finds the name.
    const void* entry;
    // Get reads and Set writes the entry; Create and Delete make and destroy an object of its
    // class, all through void* so one table holds every class.
    void* (*Get)();
    void (*Set)(void*);
    void* (*Create)();
    void (*Delete)(void*);
};

// The entry's address is a template argument, so the lambdas capture nothing and convert to plain
// function pointers.
template <class T, T** entry>
SlotOperations Operations(ManagerSlot slot, const char* name)
{
    return {slot,
            name,
            entry,
            []() -> void* { return *entry; },
            [](void* object) { *entry = static_cast<T*>(object); },
            []() -> void* { return new T(); },
            [](void* object) { delete static_cast<T*>(object); }};
}

// In the order the Engine's Shutdown deletes the managers.
const SlotOperations SHUTDOWN_ORDER[MANAGER_COUNT] = {
    Operations<GraphicsCore, &Managers::graphicsCore>(MANAGER_GRAPHICS_CORE, "Managers::graphicsCore (GraphicsCore)"),
    Operations<FontManager, &Managers::fontManager>(MANAGER_FONT_MANAGER, "Managers::fontManager (FontManager)"),
    Operations<Utils, &Managers::utils>(MANAGER_UTILS, "Managers::utils (Utils)"),
    Operations<TextureManager, &Managers::textureManager>(MANAGER_TEXTURE_MANAGER,
                                                          "Managers::textureManager (TextureManager)"),
    Operations<WindowManager, &Managers::windowManager>(MANAGER_WINDOW_MANAGER,
                                                        "Managers::windowManager (WindowManager)"),
    Operations<EventManager, &Managers::eventManager>(MANAGER_EVENT_MANAGER, "Managers::eventManager (EventManager)"),
    Operations<SoundManager, &Managers::soundManager>(MANAGER_SOUND_MANAGER, "Managers::soundManager (SoundManager)"),
    Operations<ShaderManager, &Managers::shaderManager>(MANAGER_SHADER_MANAGER,
                                                        "Managers::shaderManager (ShaderManager)"),
    Operations<Camera, &Managers::camera>(MANAGER_CAMERA, "Managers::camera (Camera)"),
    Operations<CameraManager, &Managers::cameraManager>(MANAGER_CAMERA_MANAGER,
                                                        "Managers::cameraManager (CameraManager)"),
    Operations<Logger, &Managers::logger>(MANAGER_LOGGER, "Managers::logger (Logger)"),
    Operations<LightManager, &Managers::lightManager>(MANAGER_LIGHT_MANAGER, "Managers::lightManager (LightManager)"),
    Operations<GameObject3DManager, &Managers::gameObject3DManager>(
        MANAGER_GAME_OBJECT_3D_MANAGER, "Managers::gameObject3DManager (GameObject3DManager)"),
};

const SlotOperations& OperationsOf(ManagerSlot slot)
{
    for (const SlotOperations& operations : SHUTDOWN_ORDER)
        if (operations.slot == slot)
            return operations;
    return SHUTDOWN_ORDER[0]; // not reached: every slot is in the table
}

// The manager each live TestManagers published, by slot; null where none.
void* published[MANAGER_COUNT] = {};

} // namespace

TestManagers::TestManagers(std::initializer_list<ManagerSlot> slots)
{
    bool wanted[MANAGER_COUNT] = {};
    for (ManagerSlot slot : slots)
        if (slot >= 0 && slot < MANAGER_COUNT)
            wanted[slot] = true;
    // The Engine's creation order is the order of the slots.
    for (int index = 0; index < MANAGER_COUNT; ++index) {
        if (!wanted[index])
            continue;
        const SlotOperations& operations = OperationsOf(static_cast<ManagerSlot>(index));
        // A filled entry is not overwritten: objects stays null for that slot, so the destructor
        // leaves that manager alone.
        if (operations.Get()) {
            ADD_FAILURE() << operations.name
                          << " is already filled; TestManagers leaves it as it is and creates none.";
            continue;
        }
        objects[index] = operations.Create();
        operations.Set(objects[index]);
        // published is shared by all live helpers; a second helper naming the same slot finds it
        // filled and creates nothing.
        published[index] = objects[index];
    }
}

TestManagers::~TestManagers()
{
    for (const SlotOperations& operations : SHUTDOWN_ORDER) {
        void* object = objects[operations.slot];
        if (!object)
            continue;
        const bool inPlace = operations.Get() == object;
        if (!inPlace)
            ADD_FAILURE() << operations.name
                          << " no longer points at the manager TestManagers made for it; that manager is "
                             "deleted all the same.";
        // Cleared even when the entry changed, so published never keeps the address of a deleted
        // object.
        published[operations.slot] = nullptr;
        operations.Delete(object);
        // Only an entry still holding this object is reset; one that was refilled keeps its new
        // manager.
        if (inPlace)
            operations.Set(nullptr);
    }
}

std::string TestManagers::SlotName(ManagerSlot slot)
{
    if (slot < 0 || slot >= MANAGER_COUNT)
        return "no manager";
    return OperationsOf(slot).name;
}

std::string TestManagers::ClearLeftovers()
{
    std::string names;
    for (int index = 0; index < MANAGER_COUNT; ++index) {
        const SlotOperations& operations = OperationsOf(static_cast<ManagerSlot>(index));
        void* object = operations.Get();
        // Only TestManagers fills published, so an object placed by a ScopedManager or other code
        // counts as a leftover.
        if (object && object != published[index]) {
            names += operations.name;
            names += "\n";
            operations.Set(nullptr);
        }
    }
    return names;
}

void ReportScopedEntryChanged(const void* entry)
{
    std::string name = "a registry entry";
    for (const SlotOperations& operations : SHUTDOWN_ORDER)
        if (operations.entry == entry)
            name = operations.name;
    ADD_FAILURE() << name
                  << " no longer points at the object ScopedManager published there; the previous manager is put "
                     "back all the same.";
}
