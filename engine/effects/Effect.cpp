#include "Effect.h"

#include <algorithm>
#include <cmath>

namespace {

const double LONGEST_FRAME = 3600.0;
const int MAX_STEPS_PER_SECOND = 100000;

}

// Seconds to whole ticks, nearest; negative and not-a-number give 0, so that
// an odd frame time can neither run the clock back nor overflow it.
std::int64_t Effect::ToTicks(double seconds) const
{
    if (!(seconds > 0.0))
        return 0;
    return std::llround(std::min(seconds, LONGEST_FRAME) * settings.stepsPerSecond * TICKS_PER_STEP);
}

Effect::Effect(const EffectSettings& given) : settings(given)
{
    if (settings.stepsPerSecond < 1)
        settings.stepsPerSecond = 60;
    // More steps than this could overflow the step count of a long run.
    settings.stepsPerSecond = std::min(settings.stepsPerSecond, MAX_STEPS_PER_SECOND);
    settings.catchUpSeconds = std::isfinite(settings.catchUpSeconds) ? settings.catchUpSeconds : 0.0f;
    EffectSubEmitters::Prepare(settings.layers);
    subEmitters = EffectSubEmitters(settings.layers);
    std::vector<bool> startedByEvents(settings.layers.size(), false);
    for (const LayerSettings& parent : settings.layers)
        for (const EffectSubEmitter& link : parent.subEmitters)
            startedByEvents[static_cast<std::size_t>(link.childLayer)] = true;
    layers.reserve(settings.layers.size());
    for (std::size_t i = 0; i < settings.layers.size(); ++i)
        layers.emplace_back(settings.layers[i], settings.seed, static_cast<int>(i), settings.stepsPerSecond,
                            startedByEvents[i]);
    // A child that takes its parent's colour has a start colour of its own
    // for each particle, whatever its own colour range.
    for (const LayerSettings& parent : settings.layers)
        for (const EffectSubEmitter& link : parent.subEmitters)
            if (link.color != SUB_COLOR_OWN)
                layers[static_cast<std::size_t>(link.childLayer)].KeepColorPerParticle();
    // The layers keep their own copies; the effect's would only be stale.
    settings.layers.clear();
    settings.layers.shrink_to_fit();
    Restart();
}

void Effect::Reset()
{
    for (EffectLayer& layer : layers)
        layer.Reset();
    subEmitters.Reset();
    bounds = EffectBox();
    ticks = 0;
    steps = 0;
    owedTicks = 0;
}

void Effect::Restart()
{
    Reset();
    Advance(ToTicks(settings.prewarmSeconds));
}

void Effect::Seek(float seconds)
{
    Reset();
    Advance(ToTicks(seconds));
}

void Effect::Stop()
{
    for (EffectLayer& layer : layers)
        layer.Stop();
}

bool Effect::IsFinished() const
{
    return subEmitters.IsFinished(layers, steps, settings.stepsPerSecond);
}

int Effect::ParticleCount() const
{
    int count = 0;
    for (const EffectLayer& layer : layers)
        count += layer.ParticleCount();
    return count;
}

float Effect::BlendFactor() const
{
    return static_cast<float>(ticks % TICKS_PER_STEP) / TICKS_PER_STEP;
}

void Effect::Update(float frameSeconds, bool visible)
{
    std::int64_t frame = ToTicks(frameSeconds);
    if (settings.culling == CULLING_PAUSE_WHEN_HIDDEN) {
        if (!visible) {
            owedTicks = std::min(owedTicks + frame, ToTicks(LONGEST_FRAME));
            return;
        }
        frame += std::min(owedTicks, ToTicks(settings.catchUpSeconds));
        owedTicks = 0;
    }
    Advance(frame);
}

void Effect::Advance(std::int64_t add)
{
    ticks += add;
    const std::int64_t due = ticks / TICKS_PER_STEP;
    if (due == steps)
        return;
    while (steps < due) {
        ++steps;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            layers[i].BeginStep(steps, settings.stepsPerSecond, settings.position);
            subEmitters.Feed(static_cast<int>(i), layers);
            layers[i].FinishStep(settings.stepsPerSecond);
        }
    }
    bounds = EffectBox();
    for (const EffectLayer& layer : layers)
        bounds.Add(layer.Bounds());
}
