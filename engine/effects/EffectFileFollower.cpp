/*
 * Keeps one Effect per followed file and puts each new version of the file into it as the
 * FileReloader hands over the bytes through Load. The slot index links the two: Add grows the
 * vector before registering the callback that captures that index. A good read overwrites the
 * effect object in place, so any references held elsewhere stay valid. Error picks between the
 * reloader's text and the reader's message.
 */
#include "effects/EffectFileFollower.h"

#include "effects/EffectFile.h"
#include "effects/EffectManager.h"

#include <utility>

EffectFileFollower::EffectFileFollower(int64_t intervalMilliseconds, FileWatcher::StatusFunction statusFunction)
    : reloader(intervalMilliseconds, std::move(statusFunction))
{
}

size_t EffectFileFollower::Add(const std::string& path)
{
    // The slot must exist before reloader.Add, because Add calls Load at once with this index.
    const size_t index = effects.size();
    effects.emplace_back();
    // The reloader loads the first version at once, through Load.
    reloader.Add(path, [this, index](const std::vector<uint8_t>& bytes) { return Load(index, bytes); });
    Followed& followed = effects[index];
    // When the first version fails to read, Load creates no effect; an empty one here keeps
    // GetEffect from dereferencing null.
    if (!followed.effect)
        followed.effect = std::make_unique<Effect>(EffectSettings());
    return index;
}

std::string EffectFileFollower::Load(size_t index, const std::vector<uint8_t>& bytes)
{
    Followed& followed = effects[index];
    const std::string text(bytes.begin(), bytes.end());
    EffectSettings settings;
    if (!ReadEffectText(text, Path(index), settings, followed.readError))
        return followed.readError;
    followed.readError.clear();
    if (!followed.effect) {
        followed.effect = std::make_unique<Effect>(settings);
        return std::string();
    }
    Effect& effect = *followed.effect;
    // Read before the old version is overwritten below.
    const Vector3 position = effect.Position();
    const double seconds = effect.Seconds();
    // Assignment rather than a new object, so the effect keeps the address that the program and
    // the manager already hold.
    effect = Effect(settings);
    effect.SetPosition(position);
    if (mode == RELOAD_CARRY_ON)
        effect.Seek(static_cast<float>(seconds));
    else
        effect.Restart(); // the prewarm again, from the kept position
    ++followed.reloads;
    if (manager)
        manager->Replaced(effect);
    return std::string();
}

int EffectFileFollower::Poll(int64_t nowMilliseconds)
{
    return reloader.Poll(nowMilliseconds);
}

const std::string& EffectFileFollower::Error(size_t index) const
{
    const std::string& error = reloader.Error(index);
    // The reloader's text says the path before the reader's message, which
    // already begins with it.
    const std::string& readError = effects[index].readError;
    // Example: if the reloader's text is "p: p:3:1: bad" and the reader's is "p:3:1: bad", the
    // first ends with the second, so the shorter text is returned.
    if (!readError.empty() && error.size() >= readError.size() &&
        error.compare(error.size() - readError.size(), readError.size(), readError) == 0)
        return readError;
    return error;
}
