/*
 * Compares each watched file's stat result with the one last seen, at most once per interval, and
 * records per file whether it is unchanged, changed or deleted. Poll refreshes every status and
 * change together, so Change only reports what the last checking Poll found.
 */
#include "util/FileWatcher.h"

#include <sys/stat.h>
#include <utility>

bool operator==(const FileStatus& a, const FileStatus& b)
{
    // Two missing files compare equal, since a failed status leaves every field at its default.
    return a.exists == b.exists && a.modifiedSeconds == b.modifiedSeconds
        && a.modifiedNanoseconds == b.modifiedNanoseconds && a.size == b.size && a.inode == b.inode
        && a.device == b.device;
}

bool operator!=(const FileStatus& a, const FileStatus& b)
{
    return !(a == b);
}

bool ReadFileStatus(const char* path, FileStatus& status)
{
    status = FileStatus();
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return false;
    status.exists = true;
#if defined(__APPLE__)
    status.modifiedSeconds = info.st_mtimespec.tv_sec;
    status.modifiedNanoseconds = info.st_mtimespec.tv_nsec;
#else
    status.modifiedSeconds = info.st_mtim.tv_sec;
    status.modifiedNanoseconds = info.st_mtim.tv_nsec;
#endif
    status.size = info.st_size;
    status.inode = info.st_ino;
    status.device = info.st_dev;
    return true;
}

// A negative interval becomes 0, so every Poll checks; an empty status function falls back to
// ReadFileStatus.
FileWatcher::FileWatcher(int64_t intervalMilliseconds, StatusFunction statusFunction)
    : interval(intervalMilliseconds < 0 ? 0 : intervalMilliseconds)
    , readStatus(statusFunction ? std::move(statusFunction) : StatusFunction(ReadFileStatus))
{
}

size_t FileWatcher::Add(const std::string& path)
{
    Watched file;
    file.path = path;
    readStatus(path.c_str(), file.status);
    files.push_back(std::move(file));
    return files.size() - 1;
}

bool FileWatcher::Poll(int64_t nowMilliseconds)
{
    // With interval 250 and a check at 1000, a Poll at 1100 returns false, one at 1250 checks, and
    // one at 900 (clock set back) checks too.
    const bool due = !checkedBefore || nowMilliseconds < lastCheck || nowMilliseconds - lastCheck >= interval;
    checkedLastPoll = due;
    if (!due)
        return false;
    checkedBefore = true;
    lastCheck = nowMilliseconds;
    FileStatus now;
    for (Watched& file : files) {
        // The reset makes any failing status function, not only ReadFileStatus, read as a missing
        // file, so a file turning unreadable reports FILE_DELETED.
        if (!readStatus(file.path.c_str(), now))
            now = FileStatus();
        if (now == file.status)
            file.change = FILE_UNCHANGED;
        else
            file.change = now.exists ? FILE_CHANGED : FILE_DELETED;
        file.status = now;
    }
    return true;
}

FileChange FileWatcher::Change(size_t index) const
{
    if (!checkedLastPoll || index >= files.size())
        return FILE_UNCHANGED;
    return files[index].change;
}
