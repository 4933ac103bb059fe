#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs a program to its end with stdin closed, in a given working directory,
// and collects its stdout, stderr and exit status. While it runs, `whileRunning`
// is called with the child's process id (for example to send it input); the
// child is killed when it outlives `timeoutSeconds`.
struct ProcessResult {
    int exitStatus = -1;    // exit code, or -1 when killed by a signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// `environment` entries are "NAME=value" to set a variable or "NAME" to remove it.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                         const std::function<void(int pid)>& whileRunning = nullptr,
                         double timeoutSeconds = 30.0,
                         const std::vector<std::string>& environment = {});

// Runs a shell command line and returns its exit status.
int Shell(const std::string& command);
