// Decoding speed of the engine's picture readers on pictures held in memory,
// in megapixels per second (items_per_second). JPEG: 640 x 480 baseline files
// in grey and the samplings 4:4:4, 4:2:2, 4:2:0, 4:4:0 and 4:1:1, each also
// decoded by libjpeg-turbo and stb_image (when the build found them), with a
// closing summary table of the three side by side and the ratios. BMP 24-bit,
// PCX 24-bit (run-length coded) and DDS DXT1 with all levels, 2048 x 2048,
// for the other readers.
#include "render/image/BmpReader.h"
#include "render/image/DdsReader.h"
#include "render/image/JpegReader.h"
#include "render/image/PcxReader.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

#if MORVA_BENCH_REFERENCES
#include <jpeglib.h>
#include <stb_image.h>
#endif

namespace {

constexpr int kSide = 2048;

// A photograph-like picture: smooth colour gradients and waves with fine
// grain, so the JPEG files have the usual mix of flat and busy blocks.
std::vector<uint8_t> MakeRgb(int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    uint32_t state = 99;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const float grain = float(state >> 28) - 7.5f;
            const float wave = 40.0f * std::sin(x * 0.013f + std::sin(y * 0.007f) * 3.0f);
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = uint8_t(std::fmin(255.0f, std::fmax(0.0f, 90.0f + x * 0.05f + wave + grain)));
            p[1] = uint8_t(std::fmin(255.0f, std::fmax(0.0f, 120.0f + 50.0f * std::cos(y * 0.004f) + grain)));
            p[2] = uint8_t(std::fmin(255.0f, std::fmax(0.0f, 60.0f + y * 0.06f - wave * 0.5f + grain)));
        }
    }
    return rgb;
}

const std::vector<uint8_t>& Rgb()
{
    static const std::vector<uint8_t> rgb = MakeRgb(kSide, kSide);
    return rgb;
}

void Count(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

template <typename Record, typename Decoder>
void RunDecoder(benchmark::State& state, const std::vector<uint8_t>& file, Decoder decode)
{
    for (auto _ : state) {
        Record record;
        std::string message;
        if (!decode(file.data(), file.size(), "bench", record, message))
            state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(record);
    }
    Count(state);
}

std::vector<uint8_t> MakeBmp()
{
    std::vector<uint8_t> file(54, 0);
    auto put32 = [&file](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    file[26] = 1;
    file[28] = 24;
    for (size_t i = 0; i < Rgb().size(); i += 3) {
        file.push_back(Rgb()[i + 2]);
        file.push_back(Rgb()[i + 1]);
        file.push_back(Rgb()[i]);
    }
    put32(2, uint32_t(file.size()));
    return file;
}

std::vector<uint8_t> MakePcx()
{
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    file[8] = file[10] = uint8_t((kSide - 1) & 255);
    file[9] = file[11] = uint8_t((kSide - 1) >> 8);
    file[65] = 3;
    file[66] = uint8_t(kSide & 255);
    file[67] = uint8_t(kSide >> 8);
    for (int y = 0; y < kSide; ++y) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int x = 0; x < kSide;) {
                const uint8_t value = Rgb()[(size_t(y) * kSide + x) * 3 + plane];
                int run = 1;
                while (x + run < kSide && run < 63 && Rgb()[(size_t(y) * kSide + x + run) * 3 + plane] == value)
                    ++run;
                if (run > 1 || value > 191)
                    file.push_back(uint8_t(192 + run));
                file.push_back(value);
                x += run;
            }
        }
    }
    return file;
}

std::vector<uint8_t> MakeDds()
{
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    const uint32_t fields[] = {124, 0, kSide, kSide, 0, 0, 12};
    std::memcpy(&file[4], fields, sizeof fields);
    std::memcpy(&file[84], "DXT1", 4);
    size_t bytes = 0;
    for (int side = kSide; side >= 1; side /= 2)
        bytes += DdsLevelSize(PICTURE_DXT1, side, side);
    file.resize(128 + bytes, 0x5A);
    return file;
}

void BM_BmpDecode(benchmark::State& state)
{
    static const std::vector<uint8_t> file = MakeBmp();
    RunDecoder<Picture>(state, file, DecodeBmp);
}
BENCHMARK(BM_BmpDecode)->Unit(benchmark::kMillisecond);

void BM_PcxDecode(benchmark::State& state)
{
    static const std::vector<uint8_t> file = MakePcx();
    RunDecoder<Picture>(state, file, DecodePcx);
}
BENCHMARK(BM_PcxDecode)->Unit(benchmark::kMillisecond);

void BM_DdsDecode(benchmark::State& state)
{
    static const std::vector<uint8_t> file = MakeDds();
    RunDecoder<Picture>(state, file, DecodeDds);
}
BENCHMARK(BM_DdsDecode)->Unit(benchmark::kMillisecond);

#if MORVA_BENCH_REFERENCES
constexpr int kJpegWidth = 640, kJpegHeight = 480;

// The samplings of the JPEG cases: luma factors over chroma factors 1 x 1.
struct JpegSampling {
    const char* name;
    int h, v; // 0 = grey
};
const JpegSampling kSamplings[] = {{"grey", 0, 0}, {"4:4:4", 1, 1}, {"4:2:2", 2, 1},
                                   {"4:2:0", 2, 2}, {"4:4:0", 1, 2}, {"4:1:1", 4, 1}};
constexpr int kSamplingCount = int(sizeof kSamplings / sizeof kSamplings[0]);

// The baseline files of the six samplings, 640 x 480, written by libjpeg-turbo
// (the encoder behind cjpeg) at quality 90.
const std::vector<uint8_t>& JpegFile(int kind)
{
    static std::vector<uint8_t> files[kSamplingCount];
    std::vector<uint8_t>& file = files[kind];
    if (!file.empty())
        return file;
    static const std::vector<uint8_t> rgb = MakeRgb(kJpegWidth, kJpegHeight);
    const JpegSampling& sampling = kSamplings[kind];
    const bool grey = sampling.h == 0;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kJpegWidth;
    cinfo.image_height = kJpegHeight;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (!grey) {
        cinfo.comp_info[0].h_samp_factor = sampling.h;
        cinfo.comp_info[0].v_samp_factor = sampling.v;
        for (int c = 1; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(kJpegWidth) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* source = &rgb[size_t(cinfo.next_scanline) * kJpegWidth * 3];
        if (grey)
            for (int x = 0; x < kJpegWidth; ++x)
                row[x] = uint8_t((source[3 * x] * 77 + source[3 * x + 1] * 150 + source[3 * x + 2] * 29) >> 8);
        else
            std::memcpy(row.data(), source, row.size());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    file.assign(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return file;
}

// One decode of each kind; false when the decoder refused the file.
bool DecodeEngine(const std::vector<uint8_t>& file)
{
    Picture picture;
    std::string message;
    const bool ok = DecodeJpeg(file.data(), file.size(), "bench", picture, message);
    benchmark::DoNotOptimize(picture.pixels.data());
    return ok;
}

bool DecodeLibjpegTurbo(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_RGBA; // the same RGBA output as the engine's
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {&pixels[cinfo.output_scanline * stride]};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
    return true;
}

bool DecodeStbImage(const std::vector<uint8_t>& file)
{
    int w, h, n;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    return pixels != nullptr;
}

void CountJpeg(benchmark::State& state)
{
    state.SetLabel(kSamplings[state.range(0)].name);
    state.SetItemsProcessed(int64_t(state.iterations()) * kJpegWidth * kJpegHeight);
}

void BM_JpegEngine(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile(int(state.range(0)));
    for (auto _ : state)
        if (!DecodeEngine(file))
            state.SkipWithError("the engine refused the file");
    CountJpeg(state);
}

void BM_JpegLibjpegTurbo(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile(int(state.range(0)));
    std::vector<uint8_t> pixels;
    for (auto _ : state)
        DecodeLibjpegTurbo(file, pixels);
    CountJpeg(state);
}

void BM_JpegStbImage(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile(int(state.range(0)));
    for (auto _ : state)
        if (!DecodeStbImage(file))
            state.SkipWithError("stb_image refused the file");
    CountJpeg(state);
}

// CPU time of this thread in seconds: on a shared machine wall time also
// counts the time other processes took the core.
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The summary table: each iteration decodes the same file once with each
// decoder in turn, so all three see the same conditions; the counters give
// each one's megapixels per second of CPU time and the engine's speed as a
// fraction of each peer's (vs_turbo 0.9 = 90 % of libjpeg-turbo's speed).
void BM_JpegSummary(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile(int(state.range(0)));
    std::vector<uint8_t> pixels;
    double ours = 0, turbo = 0, stb = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        if (!DecodeEngine(file))
            state.SkipWithError("the engine refused the file");
        const double t1 = ThreadSeconds();
        DecodeLibjpegTurbo(file, pixels);
        const double t2 = ThreadSeconds();
        DecodeStbImage(file);
        const double t3 = ThreadSeconds();
        ours += t1 - t0;
        turbo += t2 - t1;
        stb += t3 - t2;
    }
    const double megapixels = double(state.iterations()) * kJpegWidth * kJpegHeight / 1e6;
    auto rate = [megapixels](double seconds) { return megapixels / std::max(seconds, 1e-9); };
    state.counters["ours_MPix/s"] = rate(ours);
    state.counters["turbo_MPix/s"] = rate(turbo);
    state.counters["stb_MPix/s"] = rate(stb);
    state.counters["vs_turbo"] = rate(ours) / rate(turbo);
    state.counters["vs_stb"] = rate(ours) / rate(stb);
    state.SetLabel(kSamplings[state.range(0)].name);
}

// Argument: the index in kSamplings (0 grey, 1 4:4:4, 2 4:2:2, 3 4:2:0,
// 4 4:4:0, 5 4:1:1).
BENCHMARK(BM_JpegEngine)->DenseRange(0, kSamplingCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibjpegTurbo)->DenseRange(0, kSamplingCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegStbImage)->DenseRange(0, kSamplingCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSummary)->DenseRange(0, kSamplingCount - 1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
