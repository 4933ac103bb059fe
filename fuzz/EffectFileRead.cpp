// Feeds arbitrary bytes to the effect file reader as the file
// Data/Effects/fuzz.xml (so that the seeds' textures are found), then writes
// every effect it accepts, reads that back and writes it again: the second
// read must succeed and the two written texts must be the same.
#include "effects/EffectFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A file in Data/Effects/ of the source tree: found from this file's own
// path (which the build may give relative to the build folder), else from
// the current folder.
std::string FuzzFileName()
{
    const std::string source = __FILE__;
    const size_t slash = source.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : source.substr(0, slash);
    std::error_code error;
    if (std::filesystem::is_directory(folder + "/../Data/Effects/Textures", error))
        return folder + "/../Data/Effects/fuzz.xml";
    return "Data/Effects/fuzz.xml";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string fileName = FuzzFileName();
    const std::string text(reinterpret_cast<const char*>(data), size);
    EffectSettings settings;
    std::string error;
    if (!ReadEffectText(text, fileName, settings, error)) {
        if (error.compare(0, fileName.size(), fileName) != 0)
            std::abort();
        return 0;
    }
    const std::string written = EffectToText(settings, fileName);
    EffectSettings again;
    if (!ReadEffectText(written, fileName, again, error))
        std::abort();
    if (EffectToText(again, fileName) != written)
        std::abort();
    return 0;
}
