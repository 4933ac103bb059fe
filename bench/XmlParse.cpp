// Parses a generated 20 MB file in the engine's model format with our XML
// reader and, on the same bytes, with pugixml and tinyxml2. Reports MB/s and,
// for our reader, the peak of the memory it allocates during a parse as a
// multiple of the file size (counter "peak_x_file").
#include "models/XmlFile.h"
#include "models/xml/XmlParser.h"

#include <benchmark/benchmark.h>
#if MORVA_BENCH_XML_REFERENCES
#include <pugixml.hpp>
#include <tinyxml2.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <unistd.h>

// Every operator new in this program is counted, so the peak of what a parse
// allocates can be read around it.
static size_t liveBytes = 0;
static size_t peakBytes = 0;

// The replacements pair malloc with free, which GCC cannot see across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    liveBytes += malloc_usable_size(p);
    if (liveBytes > peakBytes)
        peakBytes = liveBytes;
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

// A model like the engine's exporter writes: materials, then objects with
// their position, orientation, vertices (15 numeric attributes) and faces.
std::string MakeModel(size_t targetBytes)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MorvaModelFormat>\n";
    const int objects = 8;
    const int materials = 4;
    out += "\t<model name=\"benchmark\" numsubobjects=\"" + std::to_string(objects) + "\" nummaterials=\"" +
           std::to_string(materials) + "\">\n";
    char line[512];
    for (int m = 0; m < materials; ++m) {
        std::snprintf(line, sizeof line, "\t\t<material name=\"material%d\" opacity=\"1.000000\">\n", m);
        out += line;
        for (const char* kind : {"ambient", "diffuse", "specular"}) {
            std::snprintf(line, sizeof line, "\t\t\t<%s r=\"0.%06d\" g=\"0.500000\" b=\"0.250000\" a=\"1.000000\"/>\n",
                          kind, m * 1111);
            out += line;
        }
        std::snprintf(line, sizeof line, "\t\t\t<texture colormap=\"Data/Textures/material%d.png\"/>\n", m);
        out += line;
        out += "\t\t</material>\n";
    }
    const size_t perObject = targetBytes / objects;
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFFFF) / 0x1000000;
    };
    for (int o = 0; o < objects; ++o) {
        const size_t start = out.size();
        std::string vertices, faces;
        int count = 0;
        while (vertices.size() + faces.size() < perObject - 400) {
            std::snprintf(line, sizeof line,
                          "\t\t\t<vertex x=\"%.6f\" y=\"%.6f\" z=\"%.6f\" u0=\"%.6f\" v0=\"%.6f\" u1=\"%.6f\" "
                          "v1=\"%.6f\" u2=\"0.000000\" v2=\"0.000000\" u3=\"0.000000\" v3=\"0.000000\" "
                          "r=\"1.000000\" g=\"%.6f\" b=\"%.6f\" a=\"1.000000\"/>\n",
                          next() * 200 - 100, next() * 200 - 100, next() * 200 - 100, next(), next(), next(), next(),
                          next(), next());
            vertices += line;
            if (count % 2 == 0)
                std::snprintf(line, sizeof line, "\t\t\t<face a=\"%d\" b=\"%d\" c=\"%d\" d=\"%d\" materialindex=\"%d\"/>\n",
                              count, count + 1, count + 2, count + 3, count % materials);
            else
                std::snprintf(line, sizeof line, "\t\t\t<face a=\"%d\" b=\"%d\" c=\"%d\" materialindex=\"%d\"/>\n",
                              count, count + 1, count + 2, count % materials);
            faces += line;
            ++count;
        }
        std::snprintf(line, sizeof line, "\t\t<object name=\"object%d\" numvertices=\"%d\" numfaces=\"%d\">\n", o,
                      count, count);
        out += line;
        out += "\t\t\t<position x=\"1.000000\" y=\"2.000000\" z=\"3.000000\"/>\n";
        out += "\t\t\t<orientation angle=\"90.000000\" x=\"0.000000\" y=\"1.000000\" z=\"0.000000\"/>\n";
        out += vertices;
        out += faces;
        out += "\t\t</object>\n";
        (void)start;
    }
    out += "\t</model>\n</MorvaModelFormat>\n";
    return out;
}

const std::string& Model()
{
    static const std::string model = MakeModel(20u << 20);
    return model;
}

// Writes the model to a temporary file, removed again by the destructor.
struct ModelFile {
    std::string path = "/tmp/morva-bench-model-" + std::to_string(getpid()) + ".xml";
    ModelFile()
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            std::fwrite(Model().data(), 1, Model().size(), file);
            std::fclose(file);
        }
    }
    ~ModelFile() { std::remove(path.c_str()); }
};

void ReportPeak(benchmark::State& state, size_t before)
{
    state.counters["peak_x_file"] = static_cast<double>(peakBytes - before) / Model().size();
}

void BM_MorvaParseXmlText(benchmark::State& state)
{
    const std::string& text = Model();
    size_t before = liveBytes;
    peakBytes = liveBytes;
    for (auto _ : state) {
        XmlParseResult result;
        XmlNode root = ParseXmlText(text.c_str(), "MorvaModelFormat", &result);
        if (result.error != XML_NO_ERROR || ChildCount(ChildByName(root, "model")) != 12)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    ReportPeak(state, before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MorvaParseXmlText)->Unit(benchmark::kMillisecond);

void BM_MorvaParseXmlFile(benchmark::State& state)
{
    const ModelFile file;
    const char* path = file.path.c_str();
    size_t before = liveBytes;
    peakBytes = liveBytes;
    for (auto _ : state) {
        XmlParseResult result;
        XmlNode root = ParseXmlFile(path, "MorvaModelFormat", &result);
        if (result.error != XML_NO_ERROR)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    ReportPeak(state, before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Model().size()));
}
BENCHMARK(BM_MorvaParseXmlFile)->Unit(benchmark::kMillisecond);

#if MORVA_BENCH_XML_REFERENCES
void BM_Pugixml(benchmark::State& state)
{
    const std::string& text = Model();
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

void BM_Tinyxml2(benchmark::State& state)
{
    const std::string& text = Model();
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Tinyxml2)->Unit(benchmark::kMillisecond);
#endif

} // namespace
