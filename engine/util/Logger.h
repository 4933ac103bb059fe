#pragma once

#include <cstdio>
#include <string>

// Writes "Morva_Engine.log" in the working directory: a banner and
// "Logger started..." on creation, "Logger stopped..." on deletion, and
// whatever is written in between, flushed at once.
class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Appends text as it stands (never as a format); with echo also prints it
    // on stdout followed by a line break. Without a file only the echo happens.
    void Write(const std::string& text, bool echo);

    bool HasFile() const { return file != nullptr; }

private:
    std::string fileName = "Morva_Engine.log";
    std::FILE* file = nullptr;
};
