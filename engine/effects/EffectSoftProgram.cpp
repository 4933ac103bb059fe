/*
 * Builds the soft-particle fragment program and sets its uniforms for each draw. The constructor
 * compiles and links the fragment part alone, then looks up its uniform locations with Find.
 * SetUniforms is static, so it serves any current program linked with this fragment part, the
 * sprite program included. It reads the viewport and texture size from an EffectSceneDepth, so
 * that object's Copy must have run first.
 */
#include "effects/EffectSoftProgram.h"

#include "effects/EffectShader.h"

#include "effects/EffectSceneDepth.h"

// A fragment behind the scene gets a negative difference and a fade of 0, and one lying
// fadeDistance or more in front is left whole; with fadeDistance 2, a fragment 0.5 units in front
// fades to 0.25.
const char* const EffectSoftProgram::SOURCE = R"(#version 110
uniform sampler2D picture;
uniform sampler2D sceneDepth;
// 1 when unit 0 textures, 0 when the colour stands alone.
uniform float textured;
// 1 when the colour fades with the alpha (premultiplied blending; additive
// blending scales the colour by the alpha itself).
uniform float fadeColour;
uniform float fadeDistance;
// The window position of the depth texture's first texel and one over its
// size in texels.
uniform vec2 depthOrigin;
uniform vec2 depthScale;
// glDepthRange's near and far.
uniform vec2 depthRange;
// The projection's terms for the distance along the view of a normalised
// depth d: (d * a + b) / (d * c + e) with (a, b, c, e) = (P33, -P32, P23,
// -P22) of the projection P (P23: row 2, column 3, counted from 0).
uniform vec4 distanceTerms;

float Distance(float windowDepth)
{
    float d = (2.0 * windowDepth - depthRange.x - depthRange.y) / (depthRange.y - depthRange.x);
    return (d * distanceTerms.x + distanceTerms.y) / (d * distanceTerms.z + distanceTerms.w);
}

void main()
{
    vec4 colour = gl_Color;
    if (textured > 0.5)
        colour *= texture2D(picture, gl_TexCoord[0].st);
    float scene = texture2D(sceneDepth, (gl_FragCoord.xy - depthOrigin) * depthScale).r;
    float fade = clamp((Distance(scene) - Distance(gl_FragCoord.z)) / fadeDistance, 0.0, 1.0);
    colour.a *= fade;
    if (fadeColour > 0.5)
        colour.rgb *= fade;
    gl_FragColor = colour;
}
)";

EffectSoftProgram::EffectSoftProgram(const char* source)
{
    // Without a source or the fragment-shader extensions no GL call is made and program stays 0,
    // so Ready reports false.
    if (source == nullptr || !GLEW_ARB_shader_objects || !GLEW_ARB_fragment_shader)
        return;
    GLhandleARB shader = CompileEffectShader(GL_FRAGMENT_SHADER_ARB, source);
    if (shader != 0)
        program = LinkEffectProgram(0, shader);
    if (program != 0)
        uniforms = Find(program);
}

// A name the program lacks, or one the linker dropped, gives -1, and GL ignores glUniform calls at
// -1, so a program without some of these uniforms still works.
EffectSoftProgram::Uniforms EffectSoftProgram::Find(GLhandleARB program)
{
    Uniforms at;
    at.picture = glGetUniformLocationARB(program, "picture");
    at.sceneDepth = glGetUniformLocationARB(program, "sceneDepth");
    at.textured = glGetUniformLocationARB(program, "textured");
    at.fadeColour = glGetUniformLocationARB(program, "fadeColour");
    at.fadeDistance = glGetUniformLocationARB(program, "fadeDistance");
    at.depthOrigin = glGetUniformLocationARB(program, "depthOrigin");
    at.depthScale = glGetUniformLocationARB(program, "depthScale");
    at.depthRange = glGetUniformLocationARB(program, "depthRange");
    at.distanceTerms = glGetUniformLocationARB(program, "distanceTerms");
    return at;
}

EffectSoftProgram::~EffectSoftProgram()
{
    if (program != 0)
        glDeleteObjectARB(program);
}

void EffectSoftProgram::SetUniforms(const Uniforms& at, const EffectSceneDepth& depth, const float projection[16],
                                    float fadeDistance, EffectBlend blend, bool textured)
{
    GLfloat range[2] = {0.0f, 1.0f};
    glGetFloatv(GL_DEPTH_RANGE, range);
    // An equal near and far would make the shader's Distance divide by zero, so far is moved one
    // past near: {0.5, 0.5} becomes {0.5, 1.5}.
    if (!(range[1] != range[0]))
        range[1] = range[0] + 1.0f;
    const GLint* viewport = depth.Viewport();
    glUniform1iARB(at.picture, 0);
    glUniform1iARB(at.sceneDepth, DEPTH_UNIT);
    glUniform1fARB(at.textured, textured ? 1.0f : 0.0f);
    glUniform1fARB(at.fadeColour, blend == BLEND_PREMULTIPLIED ? 1.0f : 0.0f);
    glUniform1fARB(at.fadeDistance, fadeDistance);
    // Texel (0, 0) holds the viewport's lower-left pixel: with a viewport at x 100 and a texture
    // 1024 texels wide, fragment x 612.5 reads at (612.5 - 100) / 1024, about 0.5.
    glUniform2fARB(at.depthOrigin, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]));
    glUniform2fARB(at.depthScale, 1.0f / static_cast<float>(depth.TextureWidth()),
                   1.0f / static_cast<float>(depth.TextureHeight()));
    glUniform2fARB(at.depthRange, range[0], range[1]);
    // In column-major order, [10] and [14] are row 2 in columns 2 and 3, and [11] and [15] are row
    // 3. Solving the depth mapping for eye depth gives (d * [15] - [14]) / (d * [11] - [10]). For
    // a usual perspective, at d = -1 this is the near plane's distance.
    glUniform4fARB(at.distanceTerms, projection[15], -projection[14], projection[11], -projection[10]);
}
