#pragma once

#include "../util/FileReloader.h"
#include "Effect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EffectManager;

// What a followed effect does when its file brings a new version.
enum EffectReloadMode {
    RELOAD_RESTART,  // starts from the beginning (with its prewarm)
    RELOAD_CARRY_ON, // runs on at the time the old version had reached
};

// Effects loaded from files that follow their files (live reload). Each
// effect is made once, by Add, and stays the same object at the same address
// for the follower's life: the program keeps the reference Add's index gives
// and hands it to an EffectManager. A frame calls Poll with the time; through
// one FileReloader for all the files that costs one status call per file at
// most every interval, nothing in between and no allocation while nothing
// changed.
//
// When a file changes and reads well, its effect is assigned the new version
// in place: the position the program gave it is kept, and by the mode it is
// restarted or sought to the time the old one had reached. The manager given
// to SetManager is told (its renderer for the effect is made anew, so Poll
// needs the GL context current then).
//
// A save that does not read keeps the running effect; Error gives the
// reader's message ("<file>:<line>:<column>: <what>"), printed once on
// standard error, until a good version comes. A deleted file keeps its
// effect running and says so once (FileReloader's line).
class EffectFileFollower {
public:
    // The interval in milliseconds, and a stand-in for the status call, as
    // for the FileReloader.
    explicit EffectFileFollower(int64_t intervalMilliseconds = 250,
                                FileWatcher::StatusFunction statusFunction = ReadFileStatus);
    EffectFileFollower(const EffectFileFollower&) = delete;
    EffectFileFollower& operator=(const EffectFileFollower&) = delete;

    // Reads `path` and makes its effect; returns its index (0, 1, ... in the
    // order of adding). When the first version does not read, the effect is
    // empty (no layers) and Error says why; it is filled when the file is
    // mended.
    size_t Add(const std::string& path);

    // Checks the files when the interval has passed and replaces the effects
    // whose files changed and read well. Returns how many were replaced.
    int Poll(int64_t nowMilliseconds);

    // The manager to tell when an effect is replaced (null: none). It must
    // outlive the follower or be unset first.
    void SetManager(EffectManager* effectManager) { manager = effectManager; }
    void SetMode(EffectReloadMode reloadMode) { mode = reloadMode; }
    EffectReloadMode Mode() const { return mode; }

    size_t Count() const { return effects.size(); }
    Effect& GetEffect(size_t index) { return *effects[index].effect; }
    const Effect& GetEffect(size_t index) const { return *effects[index].effect; }
    const std::string& Path(size_t index) const { return reloader.Watcher().Path(index); }
    // Why the running effect is not the file's current version: the reader's
    // "<file>:<line>:<column>: <what>", or why the file could not be read;
    // "" when it is.
    const std::string& Error(size_t index) const;
    // Whether the file is gone (its last effect still running).
    bool Deleted(size_t index) const { return reloader.Deleted(index); }
    // Versions taken for file `index` after the first.
    int ReloadCount(size_t index) const { return effects[index].reloads; }

private:
    struct Followed {
        std::unique_ptr<Effect> effect;
        std::string readError; // the reader's message for the last version
        int reloads = 0;
    };

    // The reloader's load function for file `index`.
    std::string Load(size_t index, const std::vector<uint8_t>& bytes);

    FileReloader reloader;
    std::vector<Followed> effects;
    EffectManager* manager = nullptr;
    EffectReloadMode mode = RELOAD_RESTART;
};
