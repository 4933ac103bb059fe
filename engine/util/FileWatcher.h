#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a file's status says about its content: a save through a temporary
// file and a rename gives a new inode, an in-place rewrite a new modification
// time (to the nanosecond where the file system keeps them) or size.
struct FileStatus {
    bool exists = false;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
};

bool operator==(const FileStatus& a, const FileStatus& b);
bool operator!=(const FileStatus& a, const FileStatus& b);

// Fills `status` from one stat call. Returns false, with `status` reset to a
// missing file, when the path cannot be stat'ed (missing, no permission, a
// missing folder on the way).
bool ReadFileStatus(const char* path, FileStatus& status);

enum FileChange {
    FILE_UNCHANGED,
    FILE_CHANGED, // written, replaced by a rename, or there again after a deletion
    FILE_DELETED, // reported once; the next report for the path is its return
};

// Watches any number of files for live reload. A frame calls Poll with the
// time; at most once per interval that costs one status call per file, and
// between checks nothing. The watcher only says what changed: reading the file
// and keeping the old result when the new one is broken is the caller's.
//
// A change is reported by the first check that sees it, even when the file is
// still being written then: its size or time moves again before the next check,
// which reports it once more, so a caller that keeps its old result on a broken
// read ends up with the finished file one interval later.
class FileWatcher {
public:
    using StatusFunction = std::function<bool(const char* path, FileStatus& status)>;

    // The interval is in milliseconds. `statusFunction` stands in for
    // ReadFileStatus (tests count or fake the calls with it).
    explicit FileWatcher(int64_t intervalMilliseconds = 250, StatusFunction statusFunction = ReadFileStatus);

    // Watches `path` from its status now and returns its index (0, 1, ... in
    // the order of adding). Add a file before reading it, so that a save
    // landing between the read and the Add is seen by the next check. A file
    // missing now is reported as changed when it appears.
    size_t Add(const std::string& path);

    // Checks every file when the interval has passed since the last check
    // (the first Poll always checks; a time earlier than the last check counts
    // as due, so a clock set back cannot stop the checks). Returns whether it
    // checked. `nowMilliseconds` is any steadily rising count.
    bool Poll(int64_t nowMilliseconds);

    // What the last Poll found for file `index`: FILE_UNCHANGED when that
    // Poll did not check or `index` is out of range.
    FileChange Change(size_t index) const;

    size_t Count() const { return files.size(); }
    const std::string& Path(size_t index) const { return files[index].path; }
    int64_t Interval() const { return interval; }

private:
    struct Watched {
        std::string path;
        FileStatus status; // as last seen
        FileChange change = FILE_UNCHANGED;
    };

    int64_t interval;
    StatusFunction readStatus;
    std::vector<Watched> files;
    bool checkedBefore = false;
    bool checkedLastPoll = false;
    int64_t lastCheck = 0;
};
