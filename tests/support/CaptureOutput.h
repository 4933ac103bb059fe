#pragma once

#include <string>

// Captures what the code under test writes to stdout (or stderr), through both
// the C stdio and the C++ streams, from construction until Finish.
class CaptureOutput {
public:
    enum Stream { STDOUT = 1, STDERR = 2 };
    explicit CaptureOutput(Stream stream = STDOUT);
    ~CaptureOutput();
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;

    // Stops capturing and returns everything written since construction.
    std::string Finish();

private:
    int fd;
    int saved = -1;
    std::string path;
    bool finished = false;
    std::string text;
};
