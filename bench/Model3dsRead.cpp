// Reading a generated 3DS file of 60,000 faces in four objects from memory:
// the engine's reader (alone, and with the per-corner expansion the upload
// needs) against libassimp reading the same bytes without post-processing.
// The upload into vertex buffer objects is timed apart, in a window, when a
// display is there.
#include "core/Managers.h"
#include "input/EventManager.h"
#include "models/Object3ds.h"
#include "models/mesh/Model3dsReader.h"
#include "render/GraphicsCore.h"

#include <SDL/SDL.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int OBJECTS = 4;
const int COLUMNS = 100, ROWS = 75; // 2 * 100 * 75 = 15,000 faces an object

// Writes the value little-endian, low byte first; for example 0x1234 gives the bytes 0x34 then
// 0x12.
std::string U16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string U32(uint32_t v)
{
    // Low half first, so all four bytes come out little-endian, the order the chunk lengths and
    // counts are read in.
    return U16(static_cast<uint16_t>(v & 0xFFFF)) + U16(static_cast<uint16_t>(v >> 16));
}

std::string F32(float f)
{
    uint32_t bits;
    // Copies the float's four bytes into an integer, so the same little-endian writer emits its
    // exact bit pattern.
    std::memcpy(&bits, &f, 4);
    return U32(bits);
}

std::string Chunk(uint16_t id, const std::string& body)
{
    // The length counts the 6-byte header (2 for the id, 4 for the length) as well as the body, so
    // an empty body gives 6.
    return U16(id) + U32(static_cast<uint32_t>(body.size() + 6)) + body;
}

// Four grids of quads, each with vertices, faces in one material group and
// texture coordinates; one textured material.
const std::vector<uint8_t>& File()
{
    // Built on the first call only; every later call and every benchmark gets the same cached
    // bytes.
    static std::vector<uint8_t> bytes;
    if (!bytes.empty())
        return bytes;
    std::string editor = Chunk(0x3D3E, U32(3));
    editor += Chunk(0xAFFF, Chunk(0xA000, std::string("grid") + '\0')
                                + Chunk(0xA020, Chunk(0x0011, "\x80\x80\x80"))
                                + Chunk(0xA200, Chunk(0xA300, std::string("grid.bmp") + '\0')));
    for (int o = 0; o < OBJECTS; ++o) {
        // 101 * 76 = 7,676 vertices and 15,000 faces an object, both below 65,536, so the 16-bit
        // counts and indices hold.
        const int vertices = (COLUMNS + 1) * (ROWS + 1), faces = 2 * COLUMNS * ROWS;
        std::string points = U16(static_cast<uint16_t>(vertices)), uv = U16(static_cast<uint16_t>(vertices));
        for (int j = 0; j <= ROWS; ++j)
            for (int i = 0; i <= COLUMNS; ++i) {
                // Each object is shifted 200 units along x so the four grids do not overlap; the
                // (i * j) % 7 term gives uneven heights.
                points += F32(i * 1.5f + o * 200.0f) + F32(static_cast<float>((i * j) % 7) * 0.25f) + F32(j * 1.5f);
                uv += F32(i / 16.0f) + F32(j / 16.0f);
            }
        std::string list = U16(static_cast<uint16_t>(faces));
        for (int j = 0; j < ROWS; ++j)
            for (int i = 0; i < COLUMNS; ++i) {
                // Corners of quad (i, j) in rows of COLUMNS + 1 vertices; for i = 0, j = 0 they
                // are a = 0, b = 1, c = 102, d = 101.
                const uint16_t a = static_cast<uint16_t>(j * (COLUMNS + 1) + i), b = static_cast<uint16_t>(a + 1),
                               c = static_cast<uint16_t>(a + COLUMNS + 2), d = static_cast<uint16_t>(a + COLUMNS + 1);
                // Two triangles, a-b-c and a-c-d, each followed by a fourth word, 7.
                list += U16(a) + U16(b) + U16(c) + U16(7) + U16(a) + U16(c) + U16(d) + U16(7);
            }
        // The group names the one material and lists every face index from 0 to 14,999, so all
        // faces share that material.
        std::string group = std::string("grid") + '\0' + U16(static_cast<uint16_t>(faces));
        for (int f = 0; f < faces; ++f)
            group += U16(static_cast<uint16_t>(f));
        // The group chunk goes after the face entries, inside the face list's body.
        list += Chunk(0x4130, group);
        editor += Chunk(0x4000, "part" + std::to_string(o) + '\0'
                                    + Chunk(0x4100, Chunk(0x4110, points) + Chunk(0x4120, list) + Chunk(0x4140, uv)));
    }
    // Everything nests inside one outermost chunk, whose length covers the whole file.
    const std::string file = Chunk(0x4D4D, Chunk(0x0002, U32(3)) + Chunk(0x3D3D, editor));
    bytes.assign(file.begin(), file.end());
    return bytes;
}

void BM_Read3ds(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = File();
    for (auto _ : state) {
        MeshModel model;
        Model3dsReadResult result = Read3ds(bytes.data(), bytes.size(), "bench.3ds", false, model);
        // 4 * 100 * 75 * 6 = 180,000, that is three corners for each of the 60,000 faces; a short
        // read or a wrong count is reported rather than timed.
        if (result.failed || model.drawVertexCount != OBJECTS * COLUMNS * ROWS * 6)
            state.SkipWithError("the generated file did not read");
        benchmark::DoNotOptimize(model);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Read3ds)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the object does before the upload: read, then expand every mesh.
void BM_Read3dsAndExpand(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = File();
    for (auto _ : state) {
        MeshModel model;
        Read3ds(bytes.data(), bytes.size(), "bench.3ds", false, model);
        // Every object is expanded against the model's shared material list; the arrays are
        // discarded each pass.
        for (const MeshObject& mesh : model.objects) {
            Mesh3dsArrays arrays = ExpandMesh3ds(mesh, model.materials);
            benchmark::DoNotOptimize(arrays);
        }
    }
}
BENCHMARK(BM_Read3dsAndExpand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AssimpRead3ds(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = File();
    for (auto _ : state) {
        Assimp::Importer importer;
        // Flags of 0 ask for no post-processing; the "3ds" hint names the format, since the memory
        // buffer has no file name.
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "3ds");
        if (!scene)
            state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_AssimpRead3ds)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole Load of the object in a window: read, expand, upload; the
// difference to BM_Read3dsAndExpand is the upload.
void BM_Object3dsLoadWithUpload(benchmark::State& state)
{
    // Without a DISPLAY variable no GL window can open, so the benchmark is skipped.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display for the GL window");
        return;
    }
    // The window and managers are made once per process and reused by later runs of this
    // benchmark.
    static bool open = false;
    if (!open) {
        open = true;
        SDL_Init(0);
        Managers::graphicsCore = new GraphicsCore();
        Managers::eventManager = new EventManager();
        // Console output is cut off while the graphics start, so their messages stay out of the
        // report, then restored.
        std::streambuf* console = std::cout.rdbuf(nullptr);
        Managers::graphicsCore->InitGraphics(256, 256, 24, false, false);
        std::cout.rdbuf(console);
    }
    // Load takes a path, so the bytes go to a temporary file; the process id keeps concurrent runs
    // from sharing it.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("morva-bench-3ds-" + std::to_string(::getpid()) + ".3ds")).string();
    {
        const std::vector<uint8_t>& bytes = File();
        // The block closes the stream, so the file is complete before Load reads it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        std::streambuf* console = std::cout.rdbuf(nullptr);
        Object3ds object;
        object.Load("", path.c_str(), false);
        // Waits for the GL work to finish, so the upload is inside the timed iteration.
        glFinish();
        std::cout.rdbuf(console);
    }
    // The temporary file is deleted once timing ends.
    std::remove(path.c_str());
}
BENCHMARK(BM_Object3dsLoadWithUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
