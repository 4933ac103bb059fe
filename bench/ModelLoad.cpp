// Loading a generated engine XML model of 200,000 faces, against the bare
// XML parse of the same file. Reports the peak memory of each in its own
// process run (run one benchmark at a time with --benchmark_filter for a
// clean peak figure).
#include "models/EngineModel.h"
#include "models/XmlFile.h"
#include "models/xml/XmlNode.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int FACES = 200000;
const int OBJECTS = 4;

// A file name that is removed again when the program ends.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// Four sub-objects of quads over a grid, with every attribute a real file has.
const std::string& ModelFile()
{
    static TemporaryFile file;
    std::string& path = file.path;
    if (!path.empty())
        return path;
    path = (std::filesystem::temp_directory_path() / ("morva-bench-model-" + std::to_string(::getpid()) + ".xml"))
               .string();
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<MorvaModelFormat>\n<model name=\"bench\" numsubobjects=\"" << OBJECTS
        << "\" nummaterials=\"1\">\n<material name=\"m\" opacity=\"1\"><ambient r=\"1\" g=\"1\" b=\"1\" a=\"1\"/>"
           "<diffuse r=\"1\" g=\"1\" b=\"1\" a=\"1\"/><specular r=\"1\" g=\"1\" b=\"1\" a=\"1\"/></material>\n";
    const int facesPerObject = FACES / OBJECTS;
    const int side = 224; // side * side >= facesPerObject
    const int vertices = (side + 1) * (side + 1);
    char line[320];
    for (int o = 0; o < OBJECTS; ++o) {
        out << "<object name=\"part" << o << "\" numvertices=\"" << vertices << "\" numfaces=\"" << facesPerObject
            << "\">\n<position x=\"0\" y=\"0\" z=\"0\"/><orientation angle=\"0\" x=\"0\" y=\"1\" z=\"0\"/>\n";
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i) {
                std::snprintf(line, sizeof line,
                              "<vertex x=\"%.3f\" y=\"%.3f\" z=\"%.3f\" u0=\"%.4f\" v0=\"%.4f\" u1=\"0\" v1=\"0\" "
                              "u2=\"0\" v2=\"0\" u3=\"0\" v3=\"0\" r=\"0.5\" g=\"0.6\" b=\"0.7\" a=\"1\"/>\n",
                              i * 1.5, (i * j % 7) * 0.25, j * 1.5, i / 16.0, j / 16.0);
                out << line;
            }
        for (int f = 0; f < facesPerObject; ++f) {
            int i = f % side, j = f / side;
            int a = j * (side + 1) + i;
            std::snprintf(line, sizeof line, "<face a=\"%d\" b=\"%d\" c=\"%d\" d=\"%d\" materialindex=\"0\"/>\n", a,
                          a + side + 1, a + side + 2, a + 1);
            out << line;
        }
        out << "</object>\n";
    }
    out << "</model>\n</MorvaModelFormat>\n";
    return path;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_BareParse(benchmark::State& state)
{
    const std::string& file = ModelFile();
    for (auto _ : state) {
        XmlNode root = ParseXmlFile(file.c_str(), "MorvaModelFormat");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(file));
    state.counters["file_MB"] = std::filesystem::file_size(file) / 1e6;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadEngineModel(benchmark::State& state)
{
    const std::string& file = ModelFile();
    // The loader prints one line per sub-object: keep it off the report.
    std::fflush(stdout);
    int console = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state) {
        EngineModel model;
        model.LoadEngineModel(file.c_str());
        benchmark::DoNotOptimize(model.subObjects.data());
    }
    std::fflush(stdout);
    dup2(console, 1);
    close(console);
    close(null);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(file));
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LoadEngineModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
