// Decoding speed of the TGA reader on a 1024 x 1024 32-bit RLE picture made
// here: bands of runs of varying length mixed with raw stretches, roughly what
// an encoder makes of a picture with flat areas and detail.
#include "render/image/TgaReader.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSize = 1024;

std::vector<uint8_t> MakeRlePicture()
{
    std::vector<uint8_t> file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 kSize & 0xff, kSize >> 8, kSize & 0xff, kSize >> 8, 32, 8};
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return uint8_t(state >> 24);
    };
    size_t left = size_t(kSize) * kSize;
    while (left > 0) {
        size_t count = std::min<size_t>(left, 1 + next() % 128);
        bool run = next() & 1;
        file.push_back(uint8_t((run ? 128 : 0) + count - 1));
        for (size_t i = 0; i < (run ? 1 : count) * 4; ++i)
            file.push_back(next());
        left -= count;
    }
    return file;
}

void BM_TgaDecodeRle32(benchmark::State& state)
{
    std::vector<uint8_t> file = MakeRlePicture();
    Picture image;
    std::string message;
    for (auto _ : state) {
        if (!DecodeTga(file.data(), file.size(), "bench.tga", image, message)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.pixels.data());
    }
    // Throughput in decoded pixel bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
    state.counters["fileBytes"] = double(file.size());
}
BENCHMARK(BM_TgaDecodeRle32)->Unit(benchmark::kMillisecond);

void BM_TgaDecodeUncompressed32(benchmark::State& state)
{
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 kSize & 0xff, kSize >> 8, kSize & 0xff, kSize >> 8, 32, 8};
    file.resize(file.size() + size_t(kSize) * kSize * 4, 0x5a);
    Picture image;
    std::string message;
    for (auto _ : state) {
        if (!DecodeTga(file.data(), file.size(), "bench.tga", image, message)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_TgaDecodeUncompressed32)->Unit(benchmark::kMillisecond);

// Reference: one plain copy of the same amount of memory into a new buffer,
// as the decoder makes a new pixel buffer for every picture.
void BM_MemoryCopy4MB(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kSize) * kSize * 4, 0x5a);
    for (auto _ : state) {
        std::vector<uint8_t> to(from);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_MemoryCopy4MB)->Unit(benchmark::kMillisecond);

} // namespace
