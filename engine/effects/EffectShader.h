#pragma once

#include <GL/glew.h>

// The shader object of `kind` (GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB)
// compiled from `source`; 0, with nothing left behind, when it does not
// compile.
GLhandleARB CompileEffectShader(GLenum kind, const char* source);

// An attribute location bound before a program is linked.
struct EffectAttributeBinding {
    GLuint location;
    const char* name;
};

// A program of the compiled shaders `vertex` and `fragment` (either may be 0
// for none) with `bindings` bound, linked; 0 when it does not link. The
// shader objects are deleted either way (a program keeps those attached to
// it).
GLhandleARB LinkEffectProgram(GLhandleARB vertex, GLhandleARB fragment, const EffectAttributeBinding* bindings = nullptr,
                              int bindingCount = 0);
