/*
 * Tests ReadFileBytes. On success it must read the whole file in binary, replace the vector's old
 * content and leave the message alone. On each failure it must give a message saying why and empty
 * the vector.
 */
#include "util/FileBytes.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string TempPath(const char* name)
{
    // The process id keeps copies of this test running in parallel processes from sharing files.
    return "/tmp/morva-filebytes-" + std::to_string(getpid()) + "-" + name;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failing ASSERT here leaves only Write, not the test that called it.
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) // an empty vector's data() may be null, which fwrite must not get
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

} // namespace

TEST(FileBytes, ReadsTheWholeFileInBinary)
{
    // Longer than one read chunk, with zero bytes, CR LF and 0x1a in it.
    std::vector<uint8_t> content(200001);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 7 + i / 256);
    content[10] = 0;
    content[11] = '\r';
    content[12] = '\n';
    content[13] = 0x1a;
    const std::string path = TempPath("content");
    Write(path, content);
    // Preset bytes and message show that success replaces the one and leaves the other as it was.
    std::vector<uint8_t> bytes = {9, 9, 9};
    std::string message = "untouched";
    EXPECT_TRUE(ReadFileBytes(path.c_str(), bytes, message));
    EXPECT_EQ(bytes, content);
    EXPECT_EQ(message, "untouched");

    const std::string empty = TempPath("empty");
    Write(empty, {});
    // The same vector, still holding the large content, must come back empty from an empty file.
    EXPECT_TRUE(ReadFileBytes(empty.c_str(), bytes, message));
    EXPECT_TRUE(bytes.empty());
    std::remove(path.c_str());
    std::remove(empty.c_str());
}

TEST(FileBytes, FailuresSayWhyAndLeaveNoBytes)
{
    struct Case {
        const char* what;
        const char* path;
        std::string message;
    } cases[] = {
        {"missing", "/tmp/morva-no-such-file", "cannot open \"/tmp/morva-no-such-file\": No such file or directory"},
        {"directory", "/tmp", "\"/tmp\" is a directory"},
        {"no name", nullptr, "no file name given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so that an empty vector afterwards proves the failure cleared it.
        std::vector<uint8_t> bytes = {1, 2, 3};
        std::string message;
        EXPECT_FALSE(ReadFileBytes(c.path, bytes, message));
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(FileBytes, ReadErrorIsReported)
{
    // Offset 0 of a process's own memory is never mapped: opening works,
    // reading fails.
    std::vector<uint8_t> bytes;
    std::string message;
    EXPECT_FALSE(ReadFileBytes("/proc/self/mem", bytes, message));
    EXPECT_EQ(message.rfind("read error in \"/proc/self/mem\": ", 0), 0u) << message;
}
