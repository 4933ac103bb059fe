// The built-in programs compiled and linked by the real driver.
#include "CaptureOutput.h"
#include "GlWindow.h"
#include "StartupText.h"
#include "util/StartupFailure.h"
#include "render/ShaderManager.h"

#include <GL/glew.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;


TEST(ShaderManagerTest, AllThirteenProgramsLinkWithTheirConsoleLines)
{
    // A GL context has to exist before any program is compiled.
    GlWindow::Open(64, 64);
    // The default capture is standard output; err takes standard error on its own.
    CaptureOutput out;
    CaptureOutput err(CaptureOutput::STDERR);
    ShaderManager shaders;
    shaders.LoadBuiltinShaders();
    EXPECT_EQ(err.Finish(), "") << "compile or link errors";
    EXPECT_EQ(out.Finish(), BuiltinShaderText());

    ASSERT_EQ(shaders.GetCount(), 13);
    for (int i = 0; i < 13; ++i) {
        Shader* shader = shaders.GetShader(i);
        ASSERT_NE(shader, nullptr);
        GLint linked = 0;
        glGetObjectParameterivARB(shader->GetProgram(), GL_OBJECT_LINK_STATUS_ARB, &linked);
        EXPECT_TRUE(linked) << "program " << i;
    }
    EXPECT_EQ(shaders.GetShader(13), nullptr);
    EXPECT_EQ(shaders.GetShader(-1), nullptr);

    // The uniforms the engine sets are there.
    GLhandleARB simple = shaders.GetShader(SHADER_SIMPLE_TEXTURE)->GetProgram();
    EXPECT_GE(glGetUniformLocationARB(simple, "colors"), 0);
    GLhandleARB pcf = shaders.GetShader(SHADER_SHADOW_MAPPING_PCF)->GetProgram();
    EXPECT_GE(glGetUniformLocationARB(pcf, "shadowMap"), 0);
    EXPECT_NE(std::string(shaders.GetShader(12)->GetFragmentSource()).find("shadowMap"), std::string::npos);

    // Bind makes a program current; Unbind goes back to fixed function.
    shaders.GetShader(SHADER_SHADOW_MAPPING_PCF)->Bind();
    // glUniform writes to the current program, so Bind has to come before SetUniformInt.
    shaders.GetShader(SHADER_SHADOW_MAPPING_PCF)->SetUniformInt("shadowMap", 1);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLhandleARB>(current), pcf);
    GLint unit = -1;
    // The unit is read back from the program itself, not from whatever the wrapper may have
    // stored.
    glGetUniformivARB(pcf, glGetUniformLocationARB(pcf, "shadowMap"), &unit);
    EXPECT_EQ(unit, 1);
    Shader::Unbind();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

namespace {

// Loads the programs from a copy of the sources without the fragment file of
// program 1; returns what went wrong, empty when all is as it should be.
std::string LoadWithoutOneSource()
{
    // The process id in the name, and the removal of any earlier copy, keep files left over from
    // another run out of the copied folder.
    fs::path directory = fs::temp_directory_path() / ("morva-shaders-" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory / "shaders");
    // Every shader source is copied except color.frag, which program 1 needs.
    for (const auto& entry : fs::directory_iterator(fs::path(MORVA_SOURCE_DIR) / "shaders"))
        if (entry.path().filename() != "color.frag")
            fs::copy_file(entry.path(), directory / "shaders" / entry.path().filename());

    GlWindow::Open(64, 64);
    // The working directory moves so that the relative "shaders/..." paths resolve to the copy;
    // the expected message prints the name that way.
    fs::current_path(directory);
    CaptureOutput out;
    CaptureOutput err(CaptureOutput::STDERR);
    ShaderManager shaders;
    shaders.LoadBuiltinShaders();
    std::string errors = err.Finish();
    std::string text = out.Finish();
    fs::remove_all(directory);

    // The text must match the program's console output character for character, the empty line
    // before the failure included; the next loading line shows that loading went on after the
    // failure.
    if (text.find("Loading simple color shader...\n\nCannot Load fragment shader: shaders/color.frag\n"
                  "Loading color eith texture shader...\n") == std::string::npos)
        return "console text: " + text;
    if (!StartupFailure::SdlWasQuit())
        return "SDL was not shut down";
    // The programs after it are not compiled without a GL context.
    if (!errors.empty())
        return "errors after SDL was shut down: " + errors;
    // Program 1 keeps its slot with program handle 0, so the count stays 13 and no later index
    // moves down.
    if (shaders.GetCount() != 13 || shaders.GetShader(1)->GetProgram() != 0)
        return "program 1 should be kept empty in its place";
    const char* source = shaders.GetShader(2)->GetVertexSource();
    if (!source || !std::strstr(source, "vertex colour (particles)"))
        return "program 2 is not the colour-with-texture program";
    return "";
}

} // namespace

// In a program of its own: the shutdown of SDL takes the window with it.
TEST(ShaderManagerDeathTest, AMissingSourceKeepsTheIndicesAndShutsSdlDown)
{
    // The threadsafe style runs the test binary again for the death test, so the child opens its
    // own window and its SDL shutdown cannot harm the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child without running destructors. The exit code is 0 only when no problem
    // was found; the empty pattern accepts any standard error output, and the problem's text is
    // printed there.
    EXPECT_EXIT(
        {
            std::string problem = LoadWithoutOneSource();
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::_Exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ShaderManagerTest, AFailedLinkNamesBothFiles)
{
    GlWindow::Open(64, 64);
    fs::path directory = fs::temp_directory_path() / ("morva-link-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    // Both compile; the vertex shader has no main, so the program cannot link.
    const std::string vertex = (directory / "nomain.vert").string();
    const std::string fragment = (directory / "plain.frag").string();
    // This source compiles but has no main, so the failure has to come at link time.
    std::ofstream(vertex) << "#version 120\nvec4 Place() { return gl_Vertex; }\n";
    std::ofstream(fragment) << "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";

    CaptureOutput err(CaptureOutput::STDERR);
    Shader shader;
    shader.LoadFiles(fragment.c_str(), vertex.c_str());
    std::string text = err.Finish();
    fs::remove_all(directory);

    GLint linked = 1;
    glGetObjectParameterivARB(shader.GetProgram(), GL_OBJECT_LINK_STATUS_ARB, &linked);
    EXPECT_FALSE(linked);
    EXPECT_EQ(text.find("Shader compilation failed"), std::string::npos) << text;
    // rfind with position 0 only finds a match at the very start, so standard error has to begin
    // with this line.
    EXPECT_EQ(text.rfind("Shader program link failed: " + vertex + " and " + fragment + "\n", 0), 0u) << text;
}

TEST(ShaderManagerTest, ReadTextFile)
{
    // A null name, a missing file and a file of zero length all give nullptr.
    EXPECT_EQ(ReadTextFile(nullptr), nullptr);
    EXPECT_EQ(ReadTextFile("no/such/file"), nullptr);
    fs::path empty = fs::temp_directory_path() / ("morva-empty-" + std::to_string(::getpid()));
    { std::ofstream touch(empty); }
    EXPECT_EQ(ReadTextFile(empty.c_str()), nullptr);
    fs::remove(empty);
    // The result owns its text, which is read through get().
    auto text = ReadTextFile((std::string(MORVA_SOURCE_DIR) + "/shaders/color.frag").c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get()).substr(0, 12), "#version 120");
}
