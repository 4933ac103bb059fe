#pragma once

#include "FileWatcher.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Keeps what was loaded from files in step with the files: each file has a
// load function, handed the whole file when it is added and again after every
// change the FileWatcher sees. The function returns "" when it took the bytes,
// or one line saying why not, and then keeps what it had: a broken save leaves
// the last good version running until the file is mended, a deleted file
// leaves it running for good.
//
// Console lines, one each time the state of a file moves: on standard error
// the reason a version was not taken (it could not be read, or the load
// function's line after "\"<path>\": ") and "\"<path>\" was deleted; keeping
// what was loaded from it" (once); on standard output "reloaded \"<path>\""
// when a good version follows a broken or deleted one.
class FileReloader {
public:
    using LoadFunction = std::function<std::string(const std::vector<uint8_t>& bytes)>;

    // As for the FileWatcher: the interval in milliseconds, and a stand-in for
    // the status call.
    explicit FileReloader(int64_t intervalMilliseconds = 250,
        FileWatcher::StatusFunction statusFunction = ReadFileStatus);

    // Watches `path` and loads it at once; returns its index (0, 1, ... in the
    // order of adding). A first version that cannot be read or is not taken
    // counts as broken: Error says why, and the file is tried again when it
    // changes.
    size_t Add(const std::string& path, LoadFunction load);

    // Checks the files when the watcher's interval has passed and reloads
    // those that changed. Returns how many new versions were taken.
    int Poll(int64_t nowMilliseconds);

    // Why the file's current version is not the one loaded ("" when it is);
    // the text of the console line, for a screen to show until it clears.
    const std::string& Error(size_t index) const;
    // Whether the file is gone (its last loaded version still in use).
    bool Deleted(size_t index) const;

    size_t Count() const { return files.size(); }
    const FileWatcher& Watcher() const { return watcher; }

private:
    struct Loaded {
        LoadFunction load;
        std::string error;
        bool deleted = false;
    };

    bool Load(size_t index);

    FileWatcher watcher;
    std::vector<Loaded> files;
    std::vector<uint8_t> bytes; // one buffer for every read
};
