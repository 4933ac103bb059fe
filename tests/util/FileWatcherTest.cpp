#include "FreshFolder.h"
#include "util/FileWatcher.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Allocations through new and new[] are counted while HeapWatch::counting
// is set.
#include "HeapWatch.h"

namespace fs = std::filesystem;

namespace {

class FileWatcherTest : public FreshFolderTest {
protected:
    FileWatcherTest() : FreshFolderTest("morva-filewatcher-") {}
};

FileStatus StatusOf(const std::string& path)
{
    FileStatus status;
    ReadFileStatus(path.c_str(), status);
    return status;
}

// Gives `path` the modification time of `model`, to the nanosecond.
void CopyTime(const std::string& model, const std::string& path)
{
    const FileStatus from = StatusOf(model);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(from.modifiedSeconds);
    times[1].tv_nsec = long(from.modifiedNanoseconds);
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

const char* Name(FileChange change)
{
    switch (change) {
    case FILE_UNCHANGED: return "unchanged";
    case FILE_CHANGED: return "changed";
    case FILE_DELETED: return "deleted";
    }
    return "?";
}

} // namespace

TEST_F(FileWatcherTest, SeesWritesRenamesAndDeletionOnceUntilTheFileReturns)
{
    const std::string path = PathOf("effect.txt");
    const std::string temporary = PathOf("effect.txt.tmp");
    const std::string late = PathOf("late.txt");
    Write(path, "one");
    FileWatcher watcher;
    ASSERT_EQ(watcher.Add(path), 0u);
    ASSERT_EQ(watcher.Add(late), 1u); // missing when added

    struct Step {
        const char* what;
        std::function<void()> act;
        FileChange change;
        FileChange lateChange;
    } steps[] = {
        {"nothing happened", [] {}, FILE_UNCHANGED, FILE_UNCHANGED},
        {"rewritten longer", [&] { Write(path, "three"); }, FILE_CHANGED, FILE_UNCHANGED},
        {"left alone", [] {}, FILE_UNCHANGED, FILE_UNCHANGED},
        // Same size and, copied over, the same time: only the inode tells.
        {"a temporary renamed over it",
            [&] {
                Write(temporary, "THREE");
                CopyTime(path, temporary);
                ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
            },
            FILE_CHANGED, FILE_UNCHANGED},
        {"deleted", [&] { std::remove(path.c_str()); }, FILE_DELETED, FILE_UNCHANGED},
        {"still deleted", [] {}, FILE_UNCHANGED, FILE_UNCHANGED},
        {"written again, the missing one appears", [&] { Write(path, "four"); Write(late, "x"); },
            FILE_CHANGED, FILE_CHANGED},
        {"left alone again", [] {}, FILE_UNCHANGED, FILE_UNCHANGED},
    };
    int64_t now = 1000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(watcher.Poll(now));
        EXPECT_STREQ(Name(watcher.Change(0)), Name(step.change));
        EXPECT_STREQ(Name(watcher.Change(1)), Name(step.lateChange));
        now += 250;
    }
}

TEST_F(FileWatcherTest, SameSizeRewriteWithinTheSecondIsSeenByTheNanoseconds)
{
    // The file system stamps times from a clock that moves in ticks of a few
    // milliseconds: rewrite until the time has moved (waiting for the file
    // system, nothing else), and start over should the second roll over.
    const std::string path = PathOf("same.txt");
    FileStatus before, after;
    FileChange change = FILE_UNCHANGED;
    for (int attempt = 0; attempt < 5; ++attempt) {
        Write(path, "aaaa");
        FileWatcher watcher;
        watcher.Add(path);
        before = StatusOf(path);
        after = before;
        // Fields compared one by one here, not by the watcher's comparison.
        for (int tries = 0; tries < 1000 && after.modifiedSeconds == before.modifiedSeconds
             && after.modifiedNanoseconds == before.modifiedNanoseconds;
             ++tries) {
            const timespec wait = {0, 1000000};
            nanosleep(&wait, nullptr);
            Write(path, "bbbb");
            after = StatusOf(path);
        }
        watcher.Poll(0);
        change = watcher.Change(0);
        if (after.modifiedSeconds == before.modifiedSeconds)
            break;
    }
    ASSERT_EQ(after.modifiedSeconds, before.modifiedSeconds);
    ASSERT_EQ(after.size, before.size);
    ASSERT_EQ(after.inode, before.inode);
    ASSERT_NE(after.modifiedNanoseconds, before.modifiedNanoseconds)
        << "this file system keeps no sub-second times";
    EXPECT_EQ(change, FILE_CHANGED);
}

TEST_F(FileWatcherTest, StatsOncePerFileAtEachCheckAndNothingBetween)
{
    // Many files, status from a table, every call counted.
    std::map<std::string, FileStatus> table;
    int calls = 0;
    FileWatcher watcher(250, [&](const char* path, FileStatus& status) {
        ++calls;
        auto found = table.find(path);
        if (found == table.end())
            return false;
        status = found->second;
        return true;
    });
    const int COUNT = 300;
    std::vector<std::string> paths;
    for (int i = 0; i < COUNT; ++i) {
        paths.push_back("file" + std::to_string(i));
        FileStatus status;
        status.exists = true;
        status.size = i;
        status.inode = uint64_t(i + 1);
        table[paths.back()] = status;
        ASSERT_EQ(watcher.Add(paths.back()), size_t(i));
    }
    EXPECT_EQ(calls, COUNT);

    // One file changes, one goes; only they are reported.
    table["file17"].modifiedNanoseconds = 5;
    table.erase("file200");
    calls = 0;
    HeapWatch::allocations = 0;
    HeapWatch::counting = true;
    const bool checked = watcher.Poll(10000);
    HeapWatch::counting = false;
    EXPECT_EQ(HeapWatch::allocations.load(), 0);
    ASSERT_TRUE(checked);
    EXPECT_EQ(calls, COUNT);
    for (int i = 0; i < COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(watcher.Change(size_t(i)), i == 17 ? FILE_CHANGED : i == 200 ? FILE_DELETED : FILE_UNCHANGED);
    }

    // Within the interval: no status call, and nothing to report (the change
    // above was told by its check).
    table["file3"].size = 1000;
    calls = 0;
    for (int64_t now : {10000, 10001, 10100, 10249}) {
        SCOPED_TRACE(now);
        EXPECT_FALSE(watcher.Poll(now));
        EXPECT_EQ(watcher.Change(3), FILE_UNCHANGED);
        EXPECT_EQ(watcher.Change(17), FILE_UNCHANGED);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(watcher.Poll(10250));
    EXPECT_EQ(calls, COUNT);
    EXPECT_EQ(watcher.Change(3), FILE_CHANGED);
    EXPECT_EQ(watcher.Change(200), FILE_UNCHANGED); // told once

    // A time before the last check (a clock set back) checks at once and
    // restarts the interval from there.
    calls = 0;
    EXPECT_TRUE(watcher.Poll(50));
    EXPECT_FALSE(watcher.Poll(299));
    EXPECT_TRUE(watcher.Poll(300));
    EXPECT_EQ(calls, 2 * COUNT);
    EXPECT_EQ(watcher.Change(size_t(COUNT)), FILE_UNCHANGED); // out of range
}
