/*
 * Compiles GLSL sources into ARB shader objects and links them into program objects. A failed
 * compile or link deletes what it made and returns 0, and linking deletes the shader objects
 * whether or not it succeeds, so the caller owns only a returned program.
 */
#include "EffectShader.h"

#include <initializer_list>

GLhandleARB CompileEffectShader(GLenum kind, const char* source)
{
    GLhandleARB shader = glCreateShaderObjectARB(kind);
    glShaderSourceARB(shader, 1, &source, nullptr);
    glCompileShaderARB(shader);
    GLint compiled = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (compiled)
        return shader;
    glDeleteObjectARB(shader);
    return 0;
}

GLhandleARB LinkEffectProgram(GLhandleARB vertex, GLhandleARB fragment, const EffectAttributeBinding* bindings,
                              int bindingCount)
{
    GLhandleARB program = glCreateProgramObjectARB();
    for (GLhandleARB shader : {vertex, fragment})
        if (shader != 0)
            glAttachObjectARB(program, shader);
    // Attribute locations take effect only at link time, so they are bound before
    // glLinkProgramARB.
    for (int b = 0; b < bindingCount; ++b)
        glBindAttribLocationARB(program, bindings[b].location, bindings[b].name);
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    for (GLhandleARB shader : {vertex, fragment})
        if (shader != 0)
            glDeleteObjectARB(shader);
    if (linked)
        return program;
    glDeleteObjectARB(program);
    return 0;
}
