/*
 * Reads a whole file into a byte vector in 64 KiB steps and turns each failure into a one-line
 * reason naming the file and the system's error text; the unique_ptr with FileCloser closes the
 * file on every return.
 */
#include "util/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Reason(const char* what, const char* fileName, int error)
{
    return std::string(what) + " \"" + fileName + "\": " + std::strerror(error);
}

} // namespace

bool ReadFileBytes(const char* fileName, std::vector<uint8_t>& bytes, std::string& message)
{
    bytes.clear();
    if (!fileName) {
        message = "no file name given";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "rb"));
    if (!file) {
        message = Reason("cannot open", fileName, errno);
        return false;
    }
    // A directory opens for reading here; only reading it fails.
    struct stat status;
    if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
        message = std::string("\"") + fileName + "\" is a directory";
        return false;
    }
    // Each pass grows the buffer by one chunk and reads into its tail; a short read ends the loop,
    // and ferror below tells an error from end of file.
    constexpr size_t chunk = 1 << 16;
    size_t used = 0;
    int error = 0;
    for (;;) {
        bytes.resize(used + chunk);
        size_t got = std::fread(bytes.data() + used, 1, chunk, file.get());
        used += got;
        if (got < chunk) {
            error = errno;
            break;
        }
    }
    // Trims the unread tail: a 70000-byte file ends with used 70000 after reads of 65536 and 4464.
    bytes.resize(used);
    if (std::ferror(file.get())) {
        message = Reason("read error in", fileName, error);
        return false;
    }
    return true;
}
