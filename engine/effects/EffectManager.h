#pragma once

#include "../scene/Frustum.h"
#include "../scene/Vector3.h"
#include "Effect.h"
#include "EffectRenderer.h"

#include <memory>
#include <vector>

class Camera;

// Updates and draws a program's effects with one call each. The program owns
// the effects and keeps each alive, where it is, while it is added; the manager owns a
// renderer for each (made by Add, so Add needs a current GL context and
// allocates; Update and Draw never do). Remove and the manager's end delete
// renderers and their textures: do them while the GL context is current.
//
// Each frame, after the camera is applied:
//
//     effects.Update(frameSeconds, camera.GetFrustum());
//     effects.Draw(camera);
class EffectManager {
public:
    EffectManager() = default;
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Adds `effect` (once: adding it again changes nothing).
    void Add(Effect& effect);
    // Takes `effect` out and deletes its renderer; an effect not added
    // changes nothing.
    void Remove(const Effect& effect);
    int Count() const { return static_cast<int>(entries.size()); }
    // Makes `effect`'s renderer anew, in its place among the others: call it
    // whenever an added effect was assigned a new one (its layers, their
    // capacities and textures may all differ), before the next Draw. Needs
    // a current GL context and allocates; an effect not added changes
    // nothing.
    void Replaced(const Effect& effect);

    // Updates every effect by `frameSeconds`, telling each whether its box
    // (an empty box counts as seen, so an effect can spawn) is in `frustum`.
    void Update(float frameSeconds, const Frustum& frustum);

    // Draws the effects whose boxes are in the camera's frustum: the additive
    // layers of all of them first, then the layers blended by alpha, effect
    // by effect from the farthest box centre to the nearest. When one of
    // them has soft layers, the scene's depth is copied first, once for all.
    void Draw(const Camera& camera);
    // The same with the frustum and the eye given.
    void Draw(const Frustum& frustum, const Vector3& eye);

    // GL draw calls made by all renderers now held.
    int DrawCallCount() const;

private:
    struct Entry {
        Effect* effect;
        std::unique_ptr<EffectRenderer> renderer;
    };

    std::vector<Entry> entries;
    // The scene's depth for soft layers, copied by Draw.
    EffectSceneDepth sceneDepth;
    // Draw's scratch: the effects in view and their squared distances.
    std::vector<int> order;
    std::vector<float> distances;
};
