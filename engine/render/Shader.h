#pragma once

#include <GL/glew.h>
#include <memory>

// One GLSL program made of a vertex and a fragment source file, through the
// ARB shader-object interface. The source texts stay with the program.
class Shader {
public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Reads both files, compiles and links. A missing or empty file prints its
    // message and shuts SDL down (StartupFailure::QuitSdl); no program is made then,
    // nor for any program loaded after SDL is down: only the texts are read.
    // Compile and link failures print the GL information log on stderr, a
    // link failure with the names of both files.
    void LoadFiles(const char* fragmentFile, const char* vertexFile);

    void Bind() const { glUseProgramObjectARB(program); }
    // Back to the fixed-function pipeline; touches no field.
    static void Unbind() { glUseProgramObjectARB(0); }
    GLhandleARB GetProgram() const { return program; }
    // The program must be current.
    void SetUniformInt(const char* name, int value) const;

    const char* GetFragmentSource() const { return fragmentSource.get(); }
    const char* GetVertexSource() const { return vertexSource.get(); }

private:
    std::unique_ptr<char[]> fragmentSource;
    std::unique_ptr<char[]> vertexSource;
    GLhandleARB program = 0;
};

// The whole file as zero-terminated text; null when the name is null, the file
// cannot be read (missing, a directory, a read error) or it is empty.
std::unique_ptr<char[]> ReadTextFile(const char* fileName);
