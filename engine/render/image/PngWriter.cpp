#include "render/image/PngWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Where libpng's error callback leaves its text before it jumps back.
struct WriteState {
    std::FILE* file = nullptr;
    std::string error;
};

// The jump skips the destructors of this frame and the caller's: no
// std::string may be alive here or in the write callbacks when it happens.
void OnPngError(png_structp png, png_const_charp text)
{
    WriteState* state = static_cast<WriteState*>(png_get_error_ptr(png));
    if (state->error.empty())
        state->error = text;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    WriteState* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, state->file) != length) {
        state->error = std::string("write error (") + std::strerror(errno) + ")";
        png_error(png, "write error");
    }
}

void FlushBytes(png_structp png)
{
    WriteState* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (std::fflush(state->file) != 0) {
        state->error = std::string("write error (") + std::strerror(errno) + ")";
        png_error(png, "write error");
    }
}

// Owns the write and info structs; libpng frees both in one call.
class PngWriteStructs {
public:
    explicit PngWriteStructs(WriteState& state)
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngWriteStructs() { png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr); }
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// The one place libpng may jump back to: its error callback cannot return, so
// it longjmps here. Nothing in this frame has a destructor; everything that
// must be freed is owned by the caller.
bool WriteRows(png_structp png, png_infop info, int width, int height, int colorType, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool WritePng(const std::string& fileName, int width, int height, int components, const uint8_t* pixels,
              std::string& message)
{
    auto fail = [&](const std::string& reason) {
        message = fileName + ": " + reason;
        return false;
    };
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000)
        return fail("cannot write a picture of " + std::to_string(width) + " x " + std::to_string(height)
                    + " pixels");
    if (components != 3 && components != 4)
        return fail("cannot write " + std::to_string(components) + " components per pixel (3 or 4 only)");
    if (!pixels)
        return fail("no pixels to write");

    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(fileName.c_str(), "wb"));
    if (!file)
        return fail(std::string("cannot open the file for writing (") + std::strerror(errno) + ")");
    // A failed write must not leave half a file, but only a file this call
    // made is removed: never a device or a pipe it was given.
    auto discard = [&](const std::string& reason) {
        file.reset();
        struct stat status;
        if (stat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            std::remove(fileName.c_str());
        return fail(reason);
    };

    WriteState state;
    state.file = file.get();
    PngWriteStructs structs(state);
    if (!structs.png || !structs.info)
        return discard("out of memory for the PNG writer");
    png_set_write_fn(structs.png, &state, WriteBytes, FlushBytes);

    const size_t stride = static_cast<size_t>(width) * components;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixels + y * stride);
    int colorType = components == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    if (!WriteRows(structs.png, structs.info, width, height, colorType, rows.data()))
        return discard(state.error.empty() ? "the PNG writer failed" : state.error);

    // Buffered bytes reach the file only now: a full disk shows up here.
    if (std::fflush(file.get()) != 0)
        return discard(std::string("write error (") + std::strerror(errno) + ")");
    if (std::fclose(file.release()) != 0)
        return discard(std::string("write error (") + std::strerror(errno) + ")");
    return true;
}
