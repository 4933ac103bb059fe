#pragma once

#include "util/FileWatcher.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

// Each test works in a fresh folder of its own under the temporary folder,
// named by `prefix` and the process, removed after the test.
class FreshFolderTest : public ::testing::Test {
protected:
    explicit FreshFolderTest(const char* prefix) : prefix(prefix) {}
    void SetUp() override
    {
        directory = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::string PathOf(const char* name) const { return (directory / name).string(); }

    std::string prefix;
    std::filesystem::path directory;
};

// Writes `text` as the whole of the file at `path`.
inline void Write(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Writes `text` over `path` so that its status differs from before: a file
// system with coarse times may need a moment before a same-size rewrite looks
// new, and that is the only wait here.
inline void Rewrite(const std::string& path, const std::string& text)
{
    FileStatus before, after;
    ReadFileStatus(path.c_str(), before);
    for (int attempt = 0; attempt < 2000; ++attempt) {
        Write(path, text);
        ReadFileStatus(path.c_str(), after);
        if (after != before)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the status of " << path << " never changed";
}
