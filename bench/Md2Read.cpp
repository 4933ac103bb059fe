// Reading a generated MD2 model of 200 frames, 400 vertices and 722 faces
// from memory with our reader and, on the same bytes, with libassimp. That
// library reads one key frame a call, so it is timed once for the first frame
// and once for all 200 frames (one call per frame, the same work our reader
// does in one call); a one-frame file compares the two like for like. The GL
// upload of the skin is timed on its own.
#include "core/Managers.h"
#include "models/mesh/Md2Reader.h"
#include "render/GraphicsCore.h"
#include "util/Utils.h"

#include <benchmark/benchmark.h>
#if MORVA_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>
#endif

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int SIDE = 20;          // vertices a side of the waving grid
const int FRAMES = 200;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, bits);
}

void Put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(static_cast<unsigned>(v) >> 8));
}

// A grid of SIDE x SIDE vertices waving over `frames` frames, in five named
// animations of 40 frames.
std::vector<uint8_t> MakeModel(int frames)
{
    const int vertices = SIDE * SIDE, faces = (SIDE - 1) * (SIDE - 1) * 2;
    const int frameSize = 40 + 4 * vertices;
    const int skinAt = 68, stAt = skinAt + 64, triAt = stAt + 4 * vertices, frameAt = triAt + 12 * faces;
    const int glAt = frameAt + frames * frameSize, end = glAt + 4;
    std::vector<uint8_t> out;
    const int header[17] = {0x32504449, 8,      256,   256,  frameSize, 1,   vertices, vertices, faces,
                            1,          frames, skinAt, stAt, triAt,    frameAt, glAt,  end};
    for (int h : header)
        Put32(out, static_cast<uint32_t>(h));
    char skin[64] = "skin.png";
    out.insert(out.end(), skin, skin + 64);
    for (int i = 0; i < vertices; ++i) {
        Put16(out, (i % SIDE) * 255 / (SIDE - 1));
        Put16(out, (i / SIDE) * 255 / (SIDE - 1));
    }
    for (int y = 0; y + 1 < SIDE; ++y)
        for (int x = 0; x + 1 < SIDE; ++x) {
            const int a = y * SIDE + x, b = a + 1, c = a + SIDE, d = c + 1;
            for (int v : {a, c, b, a, c, b})
                Put16(out, v);
            for (int v : {b, c, d, b, c, d})
                Put16(out, v);
        }
    const char* names[5] = {"stand", "run", "attack", "pain", "jump"};
    for (int f = 0; f < frames; ++f) {
        for (float s : {0.1f, 0.1f, 0.02f})
            PutFloat(out, s);
        for (float t : {-12.75f, -12.75f, 0.0f})
            PutFloat(out, t);
        char name[16] = {};
        std::snprintf(name, sizeof name, "%s%02d", names[(f / 40) % 5], f % 40 + 1);
        out.insert(out.end(), name, name + 16);
        for (int i = 0; i < vertices; ++i) {
            const int x = i % SIDE, y = i / SIDE;
            const double wave = std::sin(0.4 * x + 0.3 * y + 0.05 * f);
            out.push_back(static_cast<uint8_t>(x * 255 / (SIDE - 1)));
            out.push_back(static_cast<uint8_t>(y * 255 / (SIDE - 1)));
            out.push_back(static_cast<uint8_t>(128 + 120 * wave));
            out.push_back(0);
        }
    }
    Put32(out, 0);
    return out;
}

const std::vector<uint8_t>& Model(int frames)
{
    static const std::vector<uint8_t> many = MakeModel(FRAMES), one = MakeModel(1);
    return frames == 1 ? one : many;
}

void BM_Md2Read(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Model(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MeshModel model;
        Md2ReadResult result = ReadMd2(bytes.data(), bytes.size(), "bench.md2", "skin.png", model);
        if (!result.ok)
            state.SkipWithError(result.message.c_str());
        benchmark::DoNotOptimize(model.objects.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Md2Read)->Arg(FRAMES)->Arg(1)->Unit(benchmark::kMicrosecond);

#if MORVA_BENCH_ASSIMP
// Reads key frames [0, keyFrames) of the file, one import each.
void BM_AssimpRead(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0)), keyFrames = static_cast<int>(state.range(1));
    const std::vector<uint8_t>& bytes = Model(frames);
    Assimp::Importer importer;
    for (auto _ : state) {
        for (int k = 0; k < keyFrames; ++k) {
            importer.SetPropertyInteger(AI_CONFIG_IMPORT_MD2_KEYFRAME, k);
            const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "md2");
            if (!scene || scene->mNumMeshes != 1) {
                state.SkipWithError(importer.GetErrorString());
                break;
            }
            benchmark::DoNotOptimize(scene->mMeshes[0]->mVertices);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_AssimpRead)->Args({FRAMES, FRAMES})->Args({FRAMES, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);
#endif

// The skin's upload (decode and mipmapped texture), which loading adds to the
// read; in a window of its own.
void BM_SkinUpload(benchmark::State& state)
{
    static bool ready = false, tried = false;
    if (!tried) {
        tried = true;
        std::ostringstream sink;
        std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
        SDL_Init(0);
        Managers::graphicsCore = new GraphicsCore();
        try {
            Managers::graphicsCore->InitGraphics(256, 256, 24, false, false);
            Managers::utils = new Utils();
            ready = SDL_GetVideoSurface() != nullptr;
        } catch (const std::exception&) {
            ready = false;
        }
        std::cout.rdbuf(console);
    }
    if (!ready) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        GLuint texture = Managers::utils->LoadTexture("Data/Md2/flag.png");
        if (texture == 0)
            state.SkipWithError("Data/Md2/flag.png did not load");
        glFinish();
        glDeleteTextures(1, &texture);
    }
}
BENCHMARK(BM_SkinUpload)->Unit(benchmark::kMicrosecond);

} // namespace
