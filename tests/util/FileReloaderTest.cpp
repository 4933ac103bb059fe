/*
 * Tests FileReloader with a loader that accepts only text starting with "good:". Each Poll is
 * given its time in milliseconds, so the tests choose when a check is due instead of waiting. The
 * output and errors of each check are captured and compared line by line. A failing load or a
 * deletion must keep the last good result and be reported once on stderr. A later good load must
 * clear the error and print a reload line on stdout.
 */
#include "CaptureOutput.h"
#include "FreshFolder.h"
#include "util/FileReloader.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileReloaderTest : public FreshFolderTest {
protected:
    FileReloaderTest() : FreshFolderTest("morva-filereloader-") {}
};

// Takes files that read "good:<name>" and keeps the name; refuses the rest.
FileReloader::LoadFunction Loader(std::string& current)
{
    // The loader holds `current` by reference, so `current` must outlive the reloader that calls
    // it. An empty returned string means success; any other text is reported after the quoted
    // path, as `broken` below shows.
    return [&current](const std::vector<uint8_t>& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        if (text.compare(0, 5, "good:") != 0)
            return std::string("not good");
        current = text.substr(5);
        return std::string();
    };
}

} // namespace

TEST_F(FileReloaderTest, KeepsTheLastGoodVersionThroughBrokenSavesAndDeletion)
{
    const std::string path = PathOf("effect.txt");
    const std::string temporary = PathOf("effect.txt.tmp");
    Write(path, "good:one");
    std::string current;
    FileReloader reloader;
    ASSERT_EQ(reloader.Add(path, Loader(current)), 0u);
    EXPECT_EQ(current, "one");
    EXPECT_EQ(reloader.Error(0), "");

    const std::string broken = "\"" + path + "\": not good";
    const std::string deleted = "\"" + path + "\" was deleted; keeping what was loaded from it";
    const std::string reloaded = "reloaded \"" + path + "\"";
    struct Step {
        const char* what;
        std::function<void()> act;
        int64_t after; // milliseconds since the previous poll
        int taken;
        std::string current;
        std::string error;
        bool deleted;
        std::string errorLines;
        std::string outputLines;
    } steps[] = {
        {"first check, nothing new", [] {}, 0, 0, "one", "", false, "", ""},
        {"saved through a temporary and a rename",
            [&] {
                Write(temporary, "good:two");
                std::rename(temporary.c_str(), path.c_str());
            },
            250, 1, "two", "", false, "", ""},
        {"a broken save", [&] { Write(path, "bad"); }, 250, 0, "two", broken, false, broken + "\n", ""},
        {"still broken: the error stays, said once", [] {}, 250, 0, "two", broken, false, "", ""},
        {"mended, but within the interval", [&] { Write(path, "good:three"); }, 249, 0, "two", broken, false, "", ""},
        {"the interval is over", [] {}, 1, 1, "three", "", false, "", reloaded + "\n"},
        {"deleted", [&] { std::remove(path.c_str()); }, 250, 0, "three", deleted, true, deleted + "\n", ""},
        {"still deleted, said once", [] {}, 250, 0, "three", deleted, true, "", ""},
        {"back again", [&] { Write(path, "good:four"); }, 250, 1, "four", "", false, "", reloaded + "\n"},
    };
    // The steps expect checks at least 250 ms apart. The polls fall at 5000, 5250, 5500, 5750,
    // 5999 and 6000. The mended file is not read at 5999, only 249 ms after the check at 5750, but
    // it is read at 6000.
    int64_t now = 5000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        now += step.after;
        // Capturing starts after the step's action, so only what Poll prints is compared.
        CaptureOutput errors(CaptureOutput::STDERR);
        CaptureOutput output(CaptureOutput::STDOUT);
        EXPECT_EQ(reloader.Poll(now), step.taken);
        EXPECT_EQ(output.Finish(), step.outputLines);
        EXPECT_EQ(errors.Finish(), step.errorLines);
        EXPECT_EQ(current, step.current);
        EXPECT_EQ(reloader.Error(0), step.error);
        EXPECT_EQ(reloader.Deleted(0), step.deleted);
    }
}

TEST_F(FileReloaderTest, AFirstVersionMissingOrBrokenIsLoadedWhenItArrives)
{
    const std::string missing = PathOf("missing.txt");
    const std::string bad = PathOf("bad.txt");
    Write(bad, "bad");
    std::string fromMissing = "none", fromBad = "none";
    FileReloader reloader;
    // Add loads each file at once and reports each failure on stderr right away.
    CaptureOutput errors(CaptureOutput::STDERR);
    reloader.Add(missing, Loader(fromMissing));
    reloader.Add(bad, Loader(fromBad));
    const std::string cannotOpen = "cannot open \"" + missing + "\": No such file or directory";
    EXPECT_EQ(errors.Finish(), cannotOpen + "\n\"" + bad + "\": not good\n");
    EXPECT_EQ(reloader.Error(0), cannotOpen);
    EXPECT_FALSE(reloader.Deleted(0));
    EXPECT_EQ(fromMissing, "none");
    EXPECT_EQ(fromBad, "none");

    Write(missing, "good:arrived");
    Write(bad, "good:mended");
    CaptureOutput output(CaptureOutput::STDOUT);
    EXPECT_EQ(reloader.Poll(0), 2);
    EXPECT_EQ(output.Finish(), "reloaded \"" + missing + "\"\nreloaded \"" + bad + "\"\n");
    EXPECT_EQ(fromMissing, "arrived");
    EXPECT_EQ(fromBad, "mended");
    EXPECT_EQ(reloader.Error(0), "");
    EXPECT_EQ(reloader.Error(1), "");
    EXPECT_EQ(reloader.Error(2), ""); // out of range
    EXPECT_FALSE(reloader.Deleted(2));
}

TEST_F(FileReloaderTest, ASaveLandingWhileTheFirstVersionLoadsIsLoadedNext)
{
    const std::string path = PathOf("racing.txt");
    Write(path, "good:first");
    std::string current;
    // A copy of the plain loader, which the wrapper calls after its one-time rewrite.
    const FileReloader::LoadFunction keep = Loader(current);
    bool saved = false;
    FileReloader reloader;
    reloader.Add(path, [&](const std::vector<uint8_t>& bytes) {
        if (!saved) { // the editor saves just after the read
            saved = true;
            Write(path, "good:second");
        }
        return keep(bytes);
    });
    EXPECT_EQ(current, "first");
    // The second save came after the first version was read, so the next check must see the file
    // as changed and load it.
    EXPECT_EQ(reloader.Poll(0), 1);
    EXPECT_EQ(current, "second");
}
