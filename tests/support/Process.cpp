/*
 * Runs a child with fork and execv, sends its stdout and stderr to temporary files that are read
 * back and removed once it ends, and polls every 20 ms for its end until a deadline, after which
 * it is killed. Shell runs a command line through std::system.
 */
#include "Process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

static std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                         const std::function<void(int pid)>& whileRunning, double timeoutSeconds,
                         const std::vector<std::string>& environment)
{
    char outName[] = "/tmp/morva-out-XXXXXX";
    char errName[] = "/tmp/morva-err-XXXXXX";
    int outFile = mkstemp(outName);
    int errFile = mkstemp(errName);

    pid_t pid = fork();
    if (pid == 0) {
        // The program goes with the test that started it, even a crashed one.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Stdin comes from /dev/null, so a program that reads input sees end of file rather than
        // the test's terminal.
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(outFile, 1);
        dup2(errFile, 2);
        // Changed only in the child after fork, so the test's own environment stays as it was.
        for (const std::string& entry : environment) {
            size_t equals = entry.find('=');
            if (equals == std::string::npos)
                unsetenv(entry.c_str());
            else
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        // Exit codes 126 for a failed chdir and 127 for a failed execv reach the parent as
        // ordinary exit statuses.
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(outFile);
    close(errFile);

    ProcessResult result;
    if (whileRunning)
        whileRunning(pid);

    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            // Reaps the killed child; its status then reports a signal, so exitStatus becomes -1.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outName);
    result.err = ReadFile(errName);
    std::remove(outName);
    std::remove(errName);
    return result;
}

int Shell(const std::string& command)
{
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
