/*
 * Tests Logger's file and its echo. The file starts with a banner and takes written text exactly
 * as given. It ends with a stop line when the logger is destroyed. Text marked for echo also goes
 * to stdout with a newline.
 */
#include "CaptureOutput.h"
#include "util/Logger.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh working directory, where the log file goes.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory is saved first so that TearDown can return to it. The folder is
        // emptied in case an earlier run with the same process id left one behind.
        previous = fs::current_path();
        directory = fs::temp_directory_path() / ("morva-logger-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        fs::current_path(directory);
    }
    void TearDown() override
    {
        // Leaving the folder before removing it keeps the process out of a deleted directory.
        fs::current_path(previous);
        fs::remove_all(directory);
    }
    std::string Log() const
    {
        std::ifstream in(directory / "Morva_Engine.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path previous;
    fs::path directory;
};

} // namespace

TEST_F(LoggerTest, WritesBannerTextAndStopLineUnformatted)
{
    CaptureOutput out;
    {
        // Destroyed at the end of this block, which writes the stop line checked below.
        Logger logger;
        EXPECT_EQ(Log(), "Morva Engine Logger\nLogger started...\n");
        logger.Write("50% of %s %n done", true);
        logger.Write("quiet", false);
        EXPECT_EQ(Log(), "Morva Engine Logger\nLogger started...\n50% of %s %n donequiet");
    }
    EXPECT_EQ(out.Finish(), "50% of %s %n done\n");
    EXPECT_EQ(Log(), "Morva Engine Logger\nLogger started...\n50% of %s %n donequietLogger stopped...\n");
}

TEST_F(LoggerTest, WithoutAFileOnlyEchoes)
{
    // A folder where the file should be makes the file impossible to create.
    fs::create_directory(directory / "Morva_Engine.log");
    CaptureOutput out;
    {
        Logger logger;
        EXPECT_FALSE(logger.HasFile());
        logger.Write("echoed", true);
        logger.Write("lost", false);
    }
    EXPECT_EQ(out.Finish(), "Cannot create log file!\nechoed\n");
}
