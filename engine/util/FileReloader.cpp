#include "util/FileReloader.h"

#include "util/FileBytes.h"

#include <iostream>
#include <utility>

FileReloader::FileReloader(int64_t intervalMilliseconds, FileWatcher::StatusFunction statusFunction)
    : watcher(intervalMilliseconds, std::move(statusFunction))
{
}

size_t FileReloader::Add(const std::string& path, LoadFunction load)
{
    // The status is taken before the read, so a save landing during the read
    // is seen by the next check.
    const size_t index = watcher.Add(path);
    Loaded file;
    file.load = std::move(load);
    files.push_back(std::move(file));
    Load(index);
    return index;
}

// Reads the file and hands it to its load function; returns whether the new
// version was taken. Prints the line for a change of state.
bool FileReloader::Load(size_t index)
{
    Loaded& file = files[index];
    const std::string& path = watcher.Path(index);
    const bool wasBroken = !file.error.empty();
    file.deleted = false;
    std::string message;
    if (!ReadFileBytes(path.c_str(), bytes, message)) {
        file.error = message;
    } else if (!file.load) {
        file.error = "\"" + path + "\": no load function";
    } else {
        message = file.load(bytes);
        file.error = message.empty() ? std::string() : "\"" + path + "\": " + message;
    }
    if (!file.error.empty()) {
        std::cerr << file.error << std::endl;
        return false;
    }
    if (wasBroken)
        std::cout << "reloaded \"" << path << "\"" << std::endl;
    return true;
}

int FileReloader::Poll(int64_t nowMilliseconds)
{
    if (!watcher.Poll(nowMilliseconds))
        return 0;
    int taken = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        switch (watcher.Change(index)) {
        case FILE_CHANGED:
            if (Load(index))
                ++taken;
            break;
        case FILE_DELETED:
            files[index].deleted = true;
            files[index].error = "\"" + watcher.Path(index) + "\" was deleted; keeping what was loaded from it";
            std::cerr << files[index].error << std::endl;
            break;
        case FILE_UNCHANGED:
            break;
        }
    }
    return taken;
}

const std::string& FileReloader::Error(size_t index) const
{
    static const std::string none;
    return index < files.size() ? files[index].error : none;
}

bool FileReloader::Deleted(size_t index) const
{
    return index < files.size() && files[index].deleted;
}
