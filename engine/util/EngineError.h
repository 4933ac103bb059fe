#pragma once

#include <stdexcept>
#include <string>

// A fatal start-up error (event subsystem, SDL video start, video mode, or a
// run that SDL has been shut down under). It is never caught inside the engine:
// the program entry prints its text on stderr and ends with a non-zero status.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& text) : std::runtime_error(text) {}
};
