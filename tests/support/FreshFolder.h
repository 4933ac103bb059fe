#pragma once

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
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
