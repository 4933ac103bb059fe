/*
 * Builds the point-sprite vertex program, optionally linked with a fragment program, and drives it
 * for each draw. The constructor checks the extensions, compiles, binds the size attribute and
 * links, then looks up the uniforms and the driver's largest aliased point size. Begin makes the
 * program current with its uniforms and the size array, and End disables the array and the
 * program, so each Begin is paired with an End.
 */
#include "effects/EffectSpriteProgram.h"

#include "effects/EffectShader.h"

namespace {

const GLuint SIZE_ATTRIBUTE = 1;

} // namespace

// For example, size 0.5, pixelsPerUnit 800 and a clip w of 4 give 100 pixels, or largestSize if
// that is smaller. The 1.0e-6 floor keeps a w of 0 from dividing by zero. The moved point has clip
// z 2 with w 1, outside the -1 to 1 volume, so it is clipped.
const char* const EffectSpriteProgram::SOURCE = R"(#version 110
// World units per vertex.
attribute float size;
// Pixels a world unit covers at a depth of one unit along the view.
uniform float pixelsPerUnit;
uniform float largestSize;
// 1: the colour lit by GL_LIGHT0 (ambient plus diffuse) with gl_Normal.
uniform float lit;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    gl_Position = gl_ProjectionMatrix * eye;
    gl_ClipVertex = eye;
    gl_FogFragCoord = abs(eye.z);
    gl_FrontColor = gl_Color;
    if (lit > 0.5) {
        vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
        vec4 light = gl_LightSource[0].position;
        vec3 toLight = normalize(light.w == 0.0 ? light.xyz : light.xyz - eye.xyz * light.w);
        vec3 shade = gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb +
                     gl_LightSource[0].diffuse.rgb * max(dot(normal, toLight), 0.0);
        gl_FrontColor = vec4(clamp(gl_Color.rgb * shade, 0.0, 1.0), gl_Color.a);
    }
    gl_TexCoord[0] = gl_MultiTexCoord0;
    // The clip w is the depth along the view that divides a quad's corners.
    gl_PointSize = clamp(size * pixelsPerUnit / max(gl_Position.w, 1.0e-6), 0.0, largestSize);
    // GL draws a point of size 0 (or less) as it likes, and none below its
    // smallest size: a particle of no size is moved out of the view.
    if (!(size > 0.0))
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
)";

EffectSpriteProgram::EffectSpriteProgram(const char* source, const char* fragmentSource)
{
    // Any missing extension, or a fragment source without fragment-shader support, leaves program
    // at 0 and Ready false.
    if (source == nullptr || !GLEW_ARB_shader_objects || !GLEW_ARB_vertex_shader || !GLEW_ARB_point_sprite ||
        (fragmentSource != nullptr && !GLEW_ARB_fragment_shader))
        return;
    GLhandleARB shader = CompileEffectShader(GL_VERTEX_SHADER_ARB, source);
    // The fragment part is compiled only when the vertex part compiled.
    GLhandleARB fragment = shader != 0 && fragmentSource != nullptr
                               ? CompileEffectShader(GL_FRAGMENT_SHADER_ARB, fragmentSource)
                               : 0;
    GLint linked = 0;
    // Linking goes ahead only when every given source compiled. Otherwise a compiled vertex shader
    // is deleted here, because LinkEffectProgram, which would delete it, is not called.
    if (shader != 0 && (fragment != 0 || fragmentSource == nullptr)) {
        // Not 0: generic attribute 0 stands for the vertex position.
        const EffectAttributeBinding size{SIZE_ATTRIBUTE, "size"};
        program = LinkEffectProgram(shader, fragment, &size, 1);
        linked = program != 0;
    } else if (shader != 0) {
        glDeleteObjectARB(shader);
    }
    if (linked)
        sizeAttribute = glGetAttribLocationARB(program, "size");
    // This also catches a linked program with no active size attribute: that program is deleted,
    // so a Ready program always has a non-negative sizeAttribute.
    if (sizeAttribute < 0) {
        if (program != 0)
            glDeleteObjectARB(program);
        program = 0;
        return;
    }
    pixelsPerUnitUniform = glGetUniformLocationARB(program, "pixelsPerUnit");
    largestSizeUniform = glGetUniformLocationARB(program, "largestSize");
    litUniform = glGetUniformLocationARB(program, "lit");
    // If the query leaves the array untouched, largestSize stays at 1 pixel.
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    largestSize = range[1];
}

EffectSpriteProgram::~EffectSpriteProgram()
{
    if (program != 0)
        glDeleteObjectARB(program);
}

void EffectSpriteProgram::Begin(float pixelsPerUnit, const float* sizes, bool lit) const
{
    glUseProgramObjectARB(program);
    glUniform1fARB(litUniform, lit ? 1.0f : 0.0f);
    glUniform1fARB(pixelsPerUnitUniform, pixelsPerUnit);
    glUniform1fARB(largestSizeUniform, largestSize);
    GLuint attribute = static_cast<GLuint>(sizeAttribute);
    // A stride of 0 reads the sizes packed one float per vertex, in the same order as the other
    // arrays.
    glVertexAttribPointerARB(attribute, 1, GL_FLOAT, GL_FALSE, 0, sizes);
    glEnableVertexAttribArrayARB(attribute);
}

void EffectSpriteProgram::End() const
{
    glDisableVertexAttribArrayARB(static_cast<GLuint>(sizeAttribute));
    glUseProgramObjectARB(0);
}
