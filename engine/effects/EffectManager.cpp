/*
 * Pairs each added effect with its renderer, updates every effect with whether its box is in view,
 * and draws the visible ones in two passes: additive layers in entry order, then blended layers
 * sorted far to near. Draw reuses the `order` and `distances` scratch that Add sizes, so drawing
 * never grows them.
 */
#include "effects/EffectManager.h"

#include "scene/Camera.h"

#include <algorithm>

namespace {

// An empty box counts as seen, so an effect with no particles yet can still spawn.
bool Seen(const EffectBox& box, const Frustum& frustum)
{
    return box.empty || frustum.BoxVisibility(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
                                              box.max.z) != Frustum::BOX_OUTSIDE;
}

} // namespace

void EffectManager::Add(Effect& effect)
{
    // Effects are matched by address, so adding the same one again returns here.
    for (const Entry& entry : entries)
        if (entry.effect == &effect)
            return;
    entries.push_back(Entry{&effect, std::make_unique<EffectRenderer>(effect)});
    // Remove only shrinks `entries`, so the scratch stays at least as long and Draw never resizes
    // it.
    order.resize(entries.size());
    distances.resize(entries.size());
}

void EffectManager::Remove(const Effect& effect)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&effect](const Entry& entry) { return entry.effect == &effect; }),
                  entries.end());
}

void EffectManager::Replaced(const Effect& effect)
{
    for (Entry& entry : entries)
        if (entry.effect == &effect)
            entry.renderer = std::make_unique<EffectRenderer>(*entry.effect);
}

void EffectManager::Update(float frameSeconds, const Frustum& frustum)
{
    for (Entry& entry : entries)
        entry.effect->Update(frameSeconds, Seen(entry.effect->Bounds(), frustum));
}

void EffectManager::Draw(const Camera& camera)
{
    Draw(camera.GetFrustum(), camera.GetPosition());
}

void EffectManager::Draw(const Frustum& frustum, const Vector3& eye)
{
    int shown = 0;
    bool soft = false;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const EffectBox& box = entries[i].effect->Bounds();
        // An empty box has no particles to draw.
        if (box.empty || !Seen(box, frustum))
            continue;
        Vector3 toCentre = (box.min + box.max) * 0.5f - eye;
        // Squared distance is enough for ordering and needs no square root.
        distances[i] = Dot(toCentre, toCentre);
        order[shown++] = i;
        soft = soft || entries[i].renderer->DrawsSoft();
    }
    if (soft)
        sceneDepth.Copy();
    for (int k = 0; k < shown; ++k)
        entries[order[k]].renderer->Draw(LAYERS_ADDITIVE, sceneDepth);
    const std::vector<float>& distance = distances;
    // Farthest first; equal distances fall back to the entry index, so ties keep one fixed order.
    std::sort(order.begin(), order.begin() + shown, [&distance](int a, int b) {
        return distance[a] > distance[b] || (!(distance[b] > distance[a]) && a < b);
    });
    for (int k = 0; k < shown; ++k)
        entries[order[k]].renderer->Draw(LAYERS_BLENDED, sceneDepth);
}

int EffectManager::DrawCallCount() const
{
    int count = 0;
    for (const Entry& entry : entries)
        count += entry.renderer->DrawCallCount();
    return count;
}
