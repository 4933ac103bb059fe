/*
 * Reads GLSL source files and builds ARB shader programs from them. LoadFiles reads both texts
 * into the object's zero-terminated buffers, and stops and shuts SDL down when either is missing.
 * Otherwise it creates, compiles and links the two shader objects, and ReportFailure prints the GL
 * information log for any stage that fails. A failed compile does not stop the link, so a broken
 * source prints both its compile log and the link log.
 */
#include "render/Shader.h"

#include "util/StartupFailure.h"
#include "util/FileBytes.h"

#include <SDL/SDL.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

std::unique_ptr<char[]> ReadTextFile(const char* fileName)
{
    std::vector<uint8_t> bytes;
    std::string message;
    if (!ReadFileBytes(fileName, bytes, message) || bytes.empty())
        return nullptr;
    // One byte more than the file, so the text ends in a zero: glShaderSourceARB gets no lengths
    // and reads each string up to its terminator.
    std::unique_ptr<char[]> text(new char[bytes.size() + 1]);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    text[bytes.size()] = '\0';
    return text;
}

// Prints the information log of a shader or program object that failed.
static void ReportFailure(GLhandleARB object, const char* what, const std::string& fileNames)
{
    GLint length = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // The reported length counts the terminating zero, and printing through c_str stops there. A
    // length of 0 leaves the string empty and skips the fetch.
    std::string log(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        glGetInfoLogARB(object, length, nullptr, &log[0]);
    std::cerr << what << " failed: " << fileNames << "\n" << log.c_str() << std::endl;
}

static void Compile(GLhandleARB object, const char* fileName)
{
    glCompileShaderARB(object);
    GLint compiled = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (!compiled)
        ReportFailure(object, "Shader compilation", fileName);
}

void Shader::LoadFiles(const char* fragmentFile, const char* vertexFile)
{
    vertexSource = ReadTextFile(vertexFile);
    if (!vertexSource)
        std::cout << "\nCannot Load vertex shader: " << (vertexFile ? vertexFile : "") << std::endl;
    fragmentSource = ReadTextFile(fragmentFile);
    if (!fragmentSource)
        std::cout << "\nCannot Load fragment shader: " << (fragmentFile ? fragmentFile : "") << std::endl;
    // Both files are read before this check, so a missing pair prints both messages before SDL
    // goes down.
    if (!vertexSource || !fragmentSource) {
        StartupFailure::QuitSdl();
        return;
    }
    // A missing source of an earlier program shut SDL down and the GL
    // context with it: there is nothing to compile on.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;

    GLhandleARB vertexObject = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    GLhandleARB fragmentObject = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    const GLcharARB* vertexText = vertexSource.get();
    const GLcharARB* fragmentText = fragmentSource.get();
    glShaderSourceARB(vertexObject, 1, &vertexText, nullptr);
    glShaderSourceARB(fragmentObject, 1, &fragmentText, nullptr);
    Compile(vertexObject, vertexFile);
    Compile(fragmentObject, fragmentFile);
    program = glCreateProgramObjectARB();
    glAttachObjectARB(program, vertexObject);
    glAttachObjectARB(program, fragmentObject);
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked)
        ReportFailure(program, "Shader program link", std::string(vertexFile) + " and " + fragmentFile);
}

void Shader::SetUniformInt(const char* name, int value) const
{
    // A name the program does not use gives location -1, which GL ignores without an error, so the
    // call then sets nothing.
    glUniform1iARB(glGetUniformLocationARB(program, name), value);
}
