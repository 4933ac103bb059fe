// Each example program's last frame against its stored picture: the program
// runs as a user would start it, with a fixed number of frames and a fixed
// frame time (so each run draws the same), saves its back buffer and that
// file is compared with tests/data/pictures/<name>.png.
//
// One line in the table below adds an example. tests/data/pictures/
// make_references.sh NAME stores a new picture on purpose; the test never does.
#include "PictureCompare.h"
#include "Process.h"
#include "XWindow.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// As the demo's picture test: a colour rounded a step or two apart on another
// CPU passes, a light, a blend or a text out of place does not.
const PictureTolerance TOLERANCE{4, 0.0001};

struct ExamplePicture {
    const char* name; // of the reference picture, and of the test
    const char* program;
    std::vector<std::string> arguments;
    PictureTolerance tolerance = TOLERANCE;
};

const ExamplePicture EXAMPLES[] = {
    {"fly", "example_fly", {}},
    {"gui", "example_gui", {}},
    {"viewer_md2", "example_viewer", {"Data/Md2/flag.md2"}},
    {"viewer_3ds", "example_viewer", {"Data/3ds/boxes.3ds"}},
    {"shadows_none", "example_shadows", {"--mode", "none"}},
    {"shadows_volumes", "example_shadows", {"--mode", "volumes"}},
    {"shadows_twopass", "example_shadows", {"--mode", "twopass"}},
    {"shadows_mapping", "example_shadows", {"--mode", "mapping"}},
    {"particles", "example_particles", {}},
    // Every effect well under way.
    {"effects", "example_effects", {"--seek", "3"}},
    // The second page: the rockets' sparks spread, debris down and smoking.
    {"effects_world", "example_effects", {"--page", "2", "--seek", "2.9"}},
    // The third page: a fountain of sparks computed in the vertex program
    // (a tenth of the million the page shows by default, to keep it quick).
    {"effects_sparks", "example_effects", {"--page", "3", "--sparks", "100000", "--seek", "3"}},
};

void PrintTo(const ExamplePicture& example, std::ostream* out)
{
    *out << example.name;
}

class ExamplePictures : public ::testing::TestWithParam<ExamplePicture> {};

} // namespace

TEST_P(ExamplePictures, TheLastOfFixedFramesLooksAsStored)
{
    const ExamplePicture& example = GetParam();
    const fs::path shot =
        fs::temp_directory_path() / ("morva-" + std::string(example.name) + "-" + std::to_string(getpid()) + ".png");
    std::vector<std::string> argv = {std::string(MORVA_EXAMPLE_DIR) + "/" + example.program};
    argv.insert(argv.end(), example.arguments.begin(), example.arguments.end());
    for (const char* option : {"--frames", "5", "--frame-time", "40", "--screenshot"})
        argv.push_back(option);
    argv.push_back(shot.string());

    // The pointer rests in the same place for every run (the GUI draws it).
    XWindow::MovePointer(700, 500);
    ProcessResult result = RunProcess(argv, MORVA_SOURCE_DIR, nullptr, 60.0, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(MatchesReferencePicture(example.name, shot.string(), example.tolerance));
    fs::remove(shot);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePictures, ::testing::ValuesIn(EXAMPLES),
                         [](const ::testing::TestParamInfo<ExamplePicture>& info) { return info.param.name; });
