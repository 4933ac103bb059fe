// Parses generated XML inputs with our XML reader and, on the same bytes,
// with pugixml and tinyxml2: a 20 MB file in the engine's model format and
// three configuration files of 50-150 KB (a DOCTYPE, comments, namespaces,
// text-heavy and attribute-heavy elements), and files of real text as other
// programs write them (XmlTextGenerator.h): a translation catalogue and a
// settings file with about a quarter of their bytes in characters of several
// bytes, each also with those bytes replaced by ASCII. Reports MB/s and, for
// our reader, the peak of the memory it allocates during a parse as a
// multiple of the input size (counter "peak_x_file"). Ends with a table of our MB/s against
// pugixml's per input (medians when run with repetitions). On a busy
// machine, repeat and interleave the entries for steady figures:
//   BENCHMARK_REPETITIONS=7 BENCHMARK_ENABLE_RANDOM_INTERLEAVING=true ./run bench XmlParse
#include "models/XmlFile.h"
#include "models/xml/XmlParser.h"
#include "XmlTextGenerator.h"

#include <benchmark/benchmark.h>
#if MORVA_BENCH_XML_REFERENCES
#include <pugixml.hpp>
#include <tinyxml2.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

// Every operator new in this program is counted, so the peak of what a parse
// allocates can be read around it.
static size_t liveBytes = 0;
// The highest liveBytes reached since a benchmark last set it to liveBytes. ReportPeak subtracts
// that starting level, so only growth during the benchmark counts.
static size_t peakBytes = 0;

// The replacements pair malloc with free, which GCC cannot see across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    // malloc may return null for a zero size, so zero is raised to one byte; a null result then
    // can only mean failure, which new must report by throwing.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts malloc_usable_size rather than the requested size, because delete gets no size. This
    // way the same figure is added here and subtracted there, and malloc's rounding is included.
    liveBytes += malloc_usable_size(p);
    // The peak is checked on every allocation, so short-lived buffers freed within a parse still
    // show in it.
    if (liveBytes > peakBytes)
        peakBytes = liveBytes;
    return p;
}
// Array allocations go through the scalar form, so they are counted the same way.
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept
{
    // Deleting null does nothing, as the language requires, and leaves the counter untouched.
    if (!p)
        return;
    // Subtracts the usable size of this block, the same figure new added for it, so liveBytes
    // returns to its earlier level once everything is freed.
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
// The sized forms ignore the size they are given and use the unsized delete, keeping the
// subtraction based on usable size like the addition.
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

// A model like the engine's exporter writes: materials, then objects with
// their position, orientation, vertices (15 numeric attributes) and faces.
std::string MakeModel(size_t targetBytes)
{
    // The header declares 8 objects and 4 materials, matching the two loops below.
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MorvaModelFormat>\n";
    const int objects = 8;
    const int materials = 4;
    out += "\t<model name=\"benchmark\" numsubobjects=\"" + std::to_string(objects) + "\" nummaterials=\"" +
           std::to_string(materials) + "\">\n";
    // snprintf cuts lines at 512 bytes; the longest line written, a vertex, is about half that.
    char line[512];
    for (int m = 0; m < materials; ++m) {
        std::snprintf(line, sizeof line, "\t\t<material name=\"material%d\" opacity=\"1.000000\">\n", m);
        out += line;
        for (const char* kind : {"ambient", "diffuse", "specular"}) {
            // The red value varies per material: m = 3 gives 3 * 1111 = 3333, printed as 0.003333.
            std::snprintf(line, sizeof line, "\t\t\t<%s r=\"0.%06d\" g=\"0.500000\" b=\"0.250000\" a=\"1.000000\"/>\n",
                          kind, m * 1111);
            out += line;
        }
        std::snprintf(line, sizeof line, "\t\t\t<texture colormap=\"Data/Textures/material%d.png\"/>\n", m);
        out += line;
        out += "\t\t</material>\n";
    }
    // With the 20 MiB target, each of the 8 objects aims at 20971520 / 8 = 2621440 bytes of
    // vertices and faces.
    const size_t perObject = targetBytes / objects;
    unsigned seed = 12345;
    // Keeps 24 bits of the state and divides by 2^24, giving values in [0, 1). The vertex formats
    // scale these to -100..100 for positions and leave them as they are for texture coordinates
    // and colours.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFFFF) / 0x1000000;
    };
    for (int o = 0; o < objects; ++o) {
        const size_t start = out.size();
        std::string vertices, faces;
        int count = 0;
        // Stops about 400 bytes short of the object's share, which leaves room for its opening
        // tag, position, orientation and closing tag, so the eight objects together come close to
        // the target.
        while (vertices.size() + faces.size() < perObject - 400) {
            std::snprintf(line, sizeof line,
                          "\t\t\t<vertex x=\"%.6f\" y=\"%.6f\" z=\"%.6f\" u0=\"%.6f\" v0=\"%.6f\" u1=\"%.6f\" "
                          "v1=\"%.6f\" u2=\"0.000000\" v2=\"0.000000\" u3=\"0.000000\" v3=\"0.000000\" "
                          "r=\"1.000000\" g=\"%.6f\" b=\"%.6f\" a=\"1.000000\"/>\n",
                          next() * 200 - 100, next() * 200 - 100, next() * 200 - 100, next(), next(), next(), next(),
                          next(), next());
            vertices += line;
            // Even counts write a four-index face and odd counts a three-index face. The material
            // index cycles 0, 1, 2, 3.
            if (count % 2 == 0)
                std::snprintf(line, sizeof line, "\t\t\t<face a=\"%d\" b=\"%d\" c=\"%d\" d=\"%d\" materialindex=\"%d\"/>\n",
                              count, count + 1, count + 2, count + 3, count % materials);
            else
                std::snprintf(line, sizeof line, "\t\t\t<face a=\"%d\" b=\"%d\" c=\"%d\" materialindex=\"%d\"/>\n",
                              count, count + 1, count + 2, count % materials);
            faces += line;
            ++count;
        }
        // numvertices and numfaces both equal count, since each pass of the loop adds one vertex
        // and one face. The header is written only now because it needs the final count.
        std::snprintf(line, sizeof line, "\t\t<object name=\"object%d\" numvertices=\"%d\" numfaces=\"%d\">\n", o,
                      count, count);
        out += line;
        out += "\t\t\t<position x=\"1.000000\" y=\"2.000000\" z=\"3.000000\"/>\n";
        out += "\t\t\t<orientation angle=\"90.000000\" x=\"0.000000\" y=\"1.000000\" z=\"0.000000\"/>\n";
        // All vertices come before all faces within an object, as in the exporter's format
        // described above; that is why they are built in separate strings.
        out += vertices;
        out += faces;
        out += "\t\t</object>\n";
        (void)start;
    }
    out += "\t</model>\n</MorvaModelFormat>\n";
    return out;
}

// Built once, on the first call. It is shared by Inputs, ModelFile and MorvaParseXmlFile, so the
// 20971520-byte target (20u << 20) is generated only once.
const std::string& Model()
{
    static const std::string model = MakeModel(20u << 20);
    return model;
}

// Deterministic words and numbers for the configuration files.
class Words {
public:
    const char* Next()
    {
        static const char* const words[] = {
            "render", "window", "texture", "shadow", "quality", "the", "of", "and", "when", "light", "camera",
            "frame", "buffer", "particle", "emitter", "volume", "music", "sound", "mouse", "keyboard", "speed",
            "filter", "linear", "default", "value", "is", "used", "for", "each", "a", "map", "model", "scene",
            "draw", "near", "far", "plane", "size", "colour", "alpha"};
        // Each call consumes one number; the word is chosen by the number modulo the 40 entries.
        return words[Number() % (sizeof words / sizeof words[0])];
    }
    std::string Sentence(int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i) {
            // About one gap in nine becomes a comma, a newline and three tabs instead of a space,
            // so text spans several lines.
            if (i)
                out += (Number() % 9 == 0) ? ",\n\t\t\t" : " ";
            out += Next();
        }
        return out;
    }
    unsigned Number()
    {
        // Each Words object starts from seed 777, so the three configuration files repeat the same
        // stream from its start and differ only through target size and textShare.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    }

private:
    unsigned seed = 777;
};

// A settings file as tools write them: declaration, DOCTYPE, comments and
// namespaced elements. textShare (0..1) is the part of the sections that hold
// paragraphs of text rather than controls with many attributes.
std::string MakeConfig(size_t targetBytes, double textShare)
{
    Words words;
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!DOCTYPE configuration SYSTEM \"configuration.dtd\">\n"
                      "<!-- Settings of the engine and its tools. Edit with care: every value is read at start. -->\n"
                      "<configuration xmlns=\"urn:morva:settings\" xmlns:ui=\"urn:morva:ui\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"3\">\n";
    char line[512];
    // Whole sections are added until the size reaches the target, so the output exceeds it by up
    // to one section.
    for (int section = 0; out.size() < targetBytes; ++section) {
        out += "\t<!-- " + words.Sentence(8) + " -->\n";
        std::snprintf(line, sizeof line, "\t<ui:section name=\"section%d\" enabled=\"true\" order=\"%d\">\n", section,
                      section * 10);
        out += line;
        // Compares a number from 0 to 999 against textShare * 1000. With 0.9, values below 900
        // pass, making about nine sections in ten text sections.
        const bool text = (words.Number() % 1000) < textShare * 1000;
        // Every section holds exactly 12 items, either all text pairs or all controls.
        for (int item = 0; item < 12; ++item) {
            if (text) {
                out += "\t\t<description xml:lang=\"en\">" + words.Sentence(20 + words.Number() % 60);
                // Items 0, 4 and 8 of a text section add an escaped ampersand and five words.
                out += (item % 4 == 0) ? " &amp; " + words.Sentence(5) : std::string();
                out += "</description>\n";
                std::snprintf(line, sizeof line, "\t\t<setting key=\"%s.%s\">%u</setting>\n", words.Next(),
                              words.Next(), words.Number() % 5000);
                out += line;
            } else {
                std::snprintf(line, sizeof line,
                              "\t\t<ui:control id=\"control%d_%d\" ui:type=\"%s\" x=\"%u\" y=\"%u\" width=\"%u\" "
                              "height=\"%u\" min=\"0\" max=\"%u\" value=\"%u\" xsi:nil=\"false\" tooltip=\"%s %s %s\"/>\n",
                              section, item, words.Next(), words.Number() % 1024, words.Number() % 768,
                              words.Number() % 400, words.Number() % 40, words.Number() % 1000,
                              words.Number() % 100, words.Next(), words.Next(), words.Next());
                out += line;
            }
        }
        out += "\t</ui:section>\n";
    }
    out += "</configuration>\n";
    return out;
}

// name labels the benchmarks and the summary row. firstTag is the root element our parser is asked
// for, and text is the whole document.
struct Input {
    const char* name;
    const char* firstTag;
    std::string text;
};

const std::vector<Input>& Inputs()
{
    // The vector is a function-local static, so the Input addresses handed to RegisterBenchmark
    // stay valid until the program ends. Each ASCII twin is built from a new generator with the
    // same seed as its UTF-8 original, so the two differ only in bytes above 127.
    static const std::vector<Input> inputs = {
        {"model_20MB", "MorvaModelFormat", Model()},
        {"config_text_60KB", "configuration", MakeConfig(60 << 10, 0.9)},
        {"config_attributes_100KB", "configuration", MakeConfig(100 << 10, 0.1)},
        {"config_mixed_146KB", "configuration", MakeConfig(146 << 10, 0.5)},
        {"translations_utf8_256KB", "catalogue", XmlTextGenerator(31).Translations(256 << 10)},
        {"translations_ascii_256KB", "catalogue",
         XmlTextGenerator::ToAscii(XmlTextGenerator(31).Translations(256 << 10))},
        {"settings_utf8_128KB", "settings", XmlTextGenerator(47).Settings(128 << 10)},
        {"settings_ascii_128KB", "settings", XmlTextGenerator::ToAscii(XmlTextGenerator(47).Settings(128 << 10))},
    };
    return inputs;
}

// Writes the model to a temporary file, removed again by the destructor.
struct ModelFile {
    // The process id in the name keeps two concurrent runs from writing the same file.
    std::string path = "/tmp/morva-bench-model-" + std::to_string(getpid()) + ".xml";
    ModelFile()
    {
        // If the file cannot be opened, nothing is written, and the parse in MorvaParseXmlFile
        // then reports an error and skips the benchmark.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            std::fwrite(Model().data(), 1, Model().size(), file);
            std::fclose(file);
        }
    }
    ~ModelFile() { std::remove(path.c_str()); }
};

void ReportPeak(benchmark::State& state, size_t before, size_t inputBytes)
{
    // Growth above the starting level, divided by input size. For example, a peak 60 MB above the
    // start while parsing a 20 MB input gives 3.0.
    state.counters["peak_x_file"] = static_cast<double>(peakBytes - before) / inputBytes;
}

void MorvaParseXmlText(benchmark::State& state, const Input* input)
{
    const std::string& text = input->text;
    // Taken before the loop, so the inputs and anything allocated earlier are excluded from the
    // peak.
    size_t before = liveBytes;
    peakBytes = liveBytes;
    for (auto _ : state) {
        // Result and tree are declared inside the loop, so each iteration parses from nothing and
        // the previous tree goes out of scope first.
        XmlParseResult result;
        XmlNode root = ParseXmlText(text.c_str(), input->firstTag, &result);
        // A parse that returns no error but an empty root is also treated as a failure.
        if (result.error != XML_NO_ERROR || IsEmpty(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    ReportPeak(state, before, text.size());
    // Sets the bytes_per_second counter that SummaryReporter reads to fill the summary table.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void MorvaParseXmlFile(benchmark::State& state)
{
    // The file is written before the timed loop and removed when the function returns, so writing
    // it is never timed.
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
    // The file holds exactly the model's bytes, so its size in memory serves as the input size.
    ReportPeak(state, before, Model().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Model().size()));
}

#if MORVA_BENCH_XML_REFERENCES
void Pugixml(benchmark::State& state, const Input* input)
{
    const std::string& text = input->text;
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer takes the length, so the text needs no terminator. A new document per
        // iteration makes each parse start empty.
        if (!document.load_buffer(text.data(), text.size()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Tinyxml2(benchmark::State& state, const Input* input)
{
    const std::string& text = input->text;
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        // Parse is also given the length; as with pugixml, the document is rebuilt each iteration.
        if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
#endif

// The console report as usual, keeping each benchmark's MB/s (the median
// when repetitions are asked for) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The console output is unchanged; this only reads the runs as they go by.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions, the runs include aggregates such as mean and standard deviation.
            // Only the median aggregate is kept, along with plain runs.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            auto bytes = run.counters.find("bytes_per_second");
            if (bytes == run.counters.end())
                continue;
            // function_name is the registered name, such as "Morva/config_text_60KB", which
            // PrintSummary rebuilds to look entries up.
            std::string name = run.run_name.function_name;
            Entry& entry = rates[name];
            // A median always replaces the entry. A plain run fills it only while it holds no
            // median, so without repetitions the last plain run wins.
            if (median || !entry.median)
                entry = Entry{bytes->second.value / 1e6, median};
        }
    }

    void PrintSummary() const
    {
        std::printf("\n%-26s %12s %12s %8s %10s\n", "input", "ours MB/s", "pugixml MB/s", "ratio", "non-ASCII");
        for (const Input& input : Inputs()) {
            auto ours = rates.find(std::string("Morva/") + input.name);
            auto peer = rates.find(std::string("Pugixml/") + input.name);
            // Inputs missing either side are left out; for example, when
            // MORVA_BENCH_XML_REFERENCES is off there are no Pugixml entries and only the header
            // is printed.
            if (ours == rates.end() || peer == rates.end())
                continue;
            // A ratio above 1 means our reader was faster. The last column shows how much of the
            // input is non-ASCII, so each UTF-8 row can be compared with its ASCII twin.
            std::printf("%-26s %12.1f %12.1f %8.2f %9.0f%%\n", input.name, ours->second.megabytesPerSecond,
                        peer->second.megabytesPerSecond,
                        ours->second.megabytesPerSecond / peer->second.megabytesPerSecond,
                        100 * XmlTextGenerator::NonAsciiShare(input.text));
        }
    }

private:
    struct Entry {
        double megabytesPerSecond = 0;
        bool median = false;
    };
    // Keyed by registered benchmark name; it holds one entry per benchmark that reported a byte
    // rate.
    std::map<std::string, Entry> rates;
};

} // namespace

int main(int argc, char** argv)
{
    for (const Input& input : Inputs()) {
        const std::string suffix = std::string("/") + input.name;
        // Only the 20 MB model exceeds 1 MiB; its times are shown in milliseconds, and the others
        // keep the library's default unit.
        const bool big = input.text.size() > (1u << 20);
        // The extra argument is bound into the benchmark, so each registration parses its own
        // input.
        auto* ours = benchmark::RegisterBenchmark(("Morva" + suffix).c_str(), MorvaParseXmlText, &input);
        if (big)
            ours->Unit(benchmark::kMillisecond);
#if MORVA_BENCH_XML_REFERENCES
        auto* pugi = benchmark::RegisterBenchmark(("Pugixml" + suffix).c_str(), Pugixml, &input);
        auto* tiny = benchmark::RegisterBenchmark(("Tinyxml2" + suffix).c_str(), Tinyxml2, &input);
        if (big) {
            pugi->Unit(benchmark::kMillisecond);
            tiny->Unit(benchmark::kMillisecond);
        }
#endif
    }
    // The file-based parse is registered once, outside the loop, because only the model is read
    // from disk.
    benchmark::RegisterBenchmark("MorvaParseXmlFile/model_20MB", MorvaParseXmlFile)->Unit(benchmark::kMillisecond);

    // Registration comes first so that the library's filter flags apply to all benchmarks. Any
    // argument it does not recognise ends the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    // The custom reporter takes the place of the default console reporter. The summary is printed
    // only after every selected benchmark has run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
