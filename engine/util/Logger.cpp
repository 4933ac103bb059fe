/*
 * Owns one log file, opened for writing (emptying any earlier log) in the constructor and closed
 * in the destructor; each line written is flushed at once.
 */
#include "util/Logger.h"

#include <iostream>

Logger::Logger()
{
    file = std::fopen(fileName.c_str(), "w");
    if (!file) {
        std::cout << "Cannot create log file!" << std::endl;
        return;
    }
    std::fputs("Morva Engine Logger\n", file);
    std::fputs("Logger started...\n", file);
    std::fflush(file);
}

Logger::~Logger()
{
    if (!file)
        return;
    std::fputs("Logger stopped...\n", file);
    std::fflush(file);
    std::fclose(file);
}

void Logger::Write(const std::string& text, bool echo)
{
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
    }
    if (echo)
        std::cout << text << std::endl;
}
