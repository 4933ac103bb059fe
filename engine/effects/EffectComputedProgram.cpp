/*
 * Uploads each computed layer's birth records to a GL buffer and draws them with a vertex program
 * that works out every particle's position, size and colour from its record and the layer's step
 * count. ComputedRecordBuffer::Update keeps the buffer in step with the layer's ring of records,
 * sending only the slots written since its last upload. EffectComputedProgram compiles SOURCE
 * once, with the five attributes bound to fixed locations. Draw then updates the records, sets the
 * motion and curve uniforms and points the attributes at the interleaved BirthRecord fields. It
 * issues one point draw over the whole capacity. Curves reach the shader as flattened (time,
 * value, slope) keys.
 */
#include "effects/EffectComputedProgram.h"

#include "effects/EffectShader.h"

#include <cmath>
#include <cstddef>

namespace {

// Generic attribute locations; 0 stands for the vertex position, so the
// start point takes it and the draw provokes vertices.
const GLuint START_POINT = 0;
const GLuint START_VELOCITY = 1;
const GLuint START_LOOKS = 2;
const GLuint START_COLOR = 3;
const GLuint RANDOM_FRAME = 4;
// Sizes the binding array and the enable and disable loops, so it must equal the number of
// locations above.
const GLuint ATTRIBUTE_LOCATIONS = 5;

const char* const ATTRIBUTE_NAMES[ATTRIBUTE_LOCATIONS] = {"startPoint", "startVelocity", "startLooks", "startColor",
                                                          "randomFrame"};

// The order must match the Uniform enum, because the constructor looks each location up by its
// enum index.
const char* const UNIFORM_NAMES[] = {"stepsDone",     "blendFactor",  "stepSeconds",   "logKeep",
                                     "push",          "pixelsPerUnit", "largestSize", "premultiply",
                                     "sizeKeyCount",  "sizeKeys",      "colorKeyCount", "colorKeys",
                                     "colorSlopes",   "alphaKeyCount", "alphaKeys"};

// A curve's slope after key k, as Curve works it out.
float Slope(const Curve& curve, int k)
{
    // The last key gets slope 0, so the shader's curve holds its last value past it. Keys (0, 1)
    // and (0.5, 0) give -2 for key 0.
    if (k + 1 >= curve.KeyCount())
        return 0.0f;
    const float width = curve.Key(k + 1).time - curve.Key(k).time;
    // Written as !(width > 0) so that a NaN width also gives 0. Equal or falling times give 0 as
    // well.
    if (!(width > 0.0f))
        return 0.0f;
    const float slope = (curve.Key(k + 1).value - curve.Key(k).value) / width;
    return std::isfinite(slope) ? slope : 0.0f;
}

// A curve's keys as (time, value, slope), at most COMPUTED_MAX_KEYS.
int CurveKeys(const Curve& curve, float keys[COMPUTED_MAX_KEYS * 3])
{
    // Keys past COMPUTED_MAX_KEYS are dropped; the returned count tells the shader how many
    // entries it may read.
    const int count = curve.KeyCount() < COMPUTED_MAX_KEYS ? curve.KeyCount() : COMPUTED_MAX_KEYS;
    for (int k = 0; k < count; ++k) {
        keys[3 * k] = curve.Key(k).time;
        keys[3 * k + 1] = curve.Key(k).value;
        keys[3 * k + 2] = Slope(curve, k);
    }
    return count;
}

} // namespace

// Position is found in closed form instead of stepping. With A = e^logKeep, the velocity after m
// moves is A^m v0 + push S_m, and SumS and SumQ give the summed displacement. Grow1 and Grow2 use
// series near 0 so that small logKeep does not lose precision. With logKeep = 0, SumS(m) = m and v
// = v0 + m push. Particles outside their birth and death steps get z/w = 2, which lies beyond the
// far clip plane.
const char* const EffectComputedProgram::SOURCE = R"(#version 110
// The birth record: start point and birth step, start velocity and the
// step that removes the particle, (size, rotation, spin, 1 / life), colour.
attribute vec4 startPoint;
attribute vec4 startVelocity;
attribute vec4 startLooks;
attribute vec4 startColor;
attribute float randomFrame;

uniform float stepsDone;
uniform float blendFactor;
uniform float stepSeconds;
// The log of the velocity kept over a step, and the velocity added.
uniform float logKeep;
uniform vec3 push;
uniform float pixelsPerUnit;
uniform float largestSize;
uniform float premultiply;
// Curves: (time, value, slope) per key; colour keys (time, r, g, b) with
// their slopes.
uniform float sizeKeyCount;
uniform vec3 sizeKeys[8];
uniform float colorKeyCount;
uniform vec4 colorKeys[8];
uniform vec3 colorSlopes[8];
uniform float alphaKeyCount;
uniform vec3 alphaKeys[8];

// (e^x - 1) / x and (e^x - 1 - x) / x^2, by their series near 0.
float Grow1(float x)
{
    if (abs(x) < 0.5)
        return 1.0 + x * (1.0 / 2.0 + x * (1.0 / 6.0 + x * (1.0 / 24.0 + x * (1.0 / 120.0 + x * (1.0 / 720.0 + x / 5040.0)))));
    return (exp(x) - 1.0) / x;
}

float Grow2(float x)
{
    if (abs(x) < 0.5)
        return 0.5 + x * (1.0 / 6.0 + x * (1.0 / 24.0 + x * (1.0 / 120.0 + x * (1.0 / 720.0 + x * (1.0 / 5040.0 + x / 40320.0)))));
    return (exp(x) - 1.0 - x) / (x * x);
}

// S_m = 1 + A + ... + A^(m-1), and h (S_1 + ... + S_m).
float SumS(float m)
{
    return m * Grow1(m * logKeep) / Grow1(logKeep);
}

float SumQ(float m)
{
    float n = m + 1.0;
    float g = Grow1(logKeep);
    return stepSeconds * n * (n * Grow2(n * logKeep) - Grow2(logKeep)) / (g * g);
}

float SizeCurve(float t)
{
    if (sizeKeyCount < 0.5)
        return 1.0;
    float value = sizeKeys[0].y;
    for (int k = 0; k < 8; ++k)
        if (float(k) < sizeKeyCount && t >= sizeKeys[k].x)
            value = sizeKeys[k].y + (t - sizeKeys[k].x) * sizeKeys[k].z;
    return value;
}

vec3 ColorCurve(float t)
{
    if (colorKeyCount < 0.5)
        return vec3(1.0);
    vec3 value = colorKeys[0].yzw;
    for (int k = 0; k < 8; ++k)
        if (float(k) < colorKeyCount && t >= colorKeys[k].x)
            value = colorKeys[k].yzw + (t - colorKeys[k].x) * colorSlopes[k];
    return value;
}

float AlphaCurve(float t)
{
    if (alphaKeyCount < 0.5)
        return 1.0;
    float value = alphaKeys[0].y;
    for (int k = 0; k < 8; ++k)
        if (float(k) < alphaKeyCount && t >= alphaKeys[k].x)
            value = alphaKeys[k].y + (t - alphaKeys[k].x) * alphaKeys[k].z;
    return value;
}

void main()
{
    float birth = startPoint.w;
    float death = startVelocity.w;
    // Moves made: the step of birth moves a particle once.
    float m = stepsDone - birth + 1.0;
    float p = stepSeconds * exp(logKeep) * SumS(m - 1.0);
    float q = SumQ(m - 1.0);
    vec3 v = exp(m * logKeep) * startVelocity.xyz + push * SumS(m);
    vec3 at = startPoint.xyz + startVelocity.xyz * p + push * q + (blendFactor * stepSeconds) * v;

    float age = m * stepSeconds;
    float t = min(age * startLooks.w, 1.0);
    float size = startLooks.x * SizeCurve(t);
    vec4 color = startColor * vec4(ColorCurve(t), AlphaCurve(t));
    if (premultiply > 0.5)
        color.rgb *= color.a;

    vec4 eye = gl_ModelViewMatrix * vec4(at, 1.0);
    gl_Position = gl_ProjectionMatrix * eye;
    gl_ClipVertex = eye;
    gl_FogFragCoord = abs(eye.z);
    gl_FrontColor = color;
    gl_TexCoord[0] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_PointSize = clamp(size * pixelsPerUnit / max(gl_Position.w, 1.0e-6), 0.0, largestSize);
    // Not alive now, or of no size: out of the view.
    if (!(birth <= stepsDone && stepsDone < death && size > 0.0))
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
)";

ComputedRecordBuffer::ComputedRecordBuffer(int capacity) : capacity(capacity)
{
    // Without buffer objects or with no capacity, buffer stays 0 and Update uploads nothing.
    if (!GLEW_ARB_vertex_buffer_object || capacity <= 0)
        return;
    // The caller's array buffer binding is saved and restored, so construction leaves GL binding
    // state as it found it.
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    // Space for capacity records with no contents; Update fills it.
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(sizeof(BirthRecord)) * capacity, nullptr,
                    GL_DYNAMIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, static_cast<GLuint>(bound));
}

ComputedRecordBuffer::~ComputedRecordBuffer()
{
    if (buffer != 0)
        glDeleteBuffersARB(1, &buffer);
}

int ComputedRecordBuffer::Update(const ComputedLayer& layer)
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    // A layer whose capacity differs from this buffer's gets no upload and a result of 0.
    if (buffer == 0 || layer.Capacity() != capacity)
        return 0;
    const std::uint64_t slots = static_cast<std::uint64_t>(capacity);
    const BirthRecord* records = layer.Records();
    auto upload = [&](std::uint64_t first, std::uint64_t count) {
        glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLintptrARB>(first * sizeof(BirthRecord)),
                           static_cast<GLsizeiptrARB>(count * sizeof(BirthRecord)), records + first);
    };
    std::uint64_t fresh = layer.Written() - uploadedWritten;
    // uploadedResets starts at all ones, so the first Update normally sees a different reset count
    // and uploads everything. A full upload also happens when more records were written than there
    // are slots, since every slot may have changed.
    if (layer.ResetCount() != uploadedResets || fresh >= slots) {
        upload(0, slots);
        // The full upload is counted as all slots in the return value.
        fresh = slots;
    } else if (fresh > 0) {
        // The slots written since the last upload, in order round the ring.
        const std::uint64_t first = uploadedWritten % slots;
        // Splits the written range where the ring wraps. Capacity 100, uploadedWritten 290 and
        // Written 320 give fresh 30, first 90 and before 10: slots 90..99, then 0..19.
        const std::uint64_t before = first + fresh <= slots ? fresh : slots - first;
        upload(first, before);
        if (before < fresh)
            upload(0, fresh - before);
    }
    uploadedWritten = layer.Written();
    uploadedResets = layer.ResetCount();
    // fresh is at most capacity here, so it fits in an int.
    return static_cast<int>(fresh);
}

EffectComputedProgram::EffectComputedProgram(const char* source)
{
    // A null source or a missing extension leaves program 0, so Ready reports false.
    if (source == nullptr || !GLEW_ARB_shader_objects || !GLEW_ARB_vertex_shader || !GLEW_ARB_point_sprite ||
        !GLEW_ARB_vertex_buffer_object)
        return;
    GLhandleARB shader = CompileEffectShader(GL_VERTEX_SHADER_ARB, source);
    // Each attribute name is bound to its location before linking, so the pointers set in Draw
    // reach the right inputs.
    EffectAttributeBinding bindings[ATTRIBUTE_LOCATIONS];
    for (GLuint a = 0; a < ATTRIBUTE_LOCATIONS; ++a)
        bindings[a] = EffectAttributeBinding{a, ATTRIBUTE_NAMES[a]};
    if (shader != 0)
        program = LinkEffectProgram(shader, 0, bindings, static_cast<int>(ATTRIBUTE_LOCATIONS));
    const bool linked = program != 0;
    // The start point must sit at location 0, or nothing provokes vertices.
    if (!linked || glGetAttribLocationARB(program, ATTRIBUTE_NAMES[0]) != 0) {
        if (program != 0)
            glDeleteObjectARB(program);
        program = 0;
        return;
    }
    for (int u = 0; u < U_COUNT; ++u)
        uniforms[u] = glGetUniformLocationARB(program, UNIFORM_NAMES[u]);
    // If the query writes nothing, the shader's point size is clamped to 1.
    GLfloat range[2] = {1.0f, 1.0f};
    // The aliased range's top limits gl_PointSize in the shader.
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    largestSize = range[1];
}

EffectComputedProgram::~EffectComputedProgram()
{
    if (program != 0)
        glDeleteObjectARB(program);
}

void EffectComputedProgram::Draw(const ComputedLayer& layer, const LayerSettings& settings,
                                 ComputedRecordBuffer& records, float blendFactor, float pixelsPerUnit) const
{
    // Update leaves the record buffer bound, so the attribute pointers below are byte offsets into
    // it.
    records.Update(layer);
    glUseProgramObjectARB(program);
    const ComputedMotion& motion = layer.Motion();
    glUniform1fARB(uniforms[U_STEPS_DONE], static_cast<float>(layer.StepsDone()));
    glUniform1fARB(uniforms[U_BLEND], blendFactor);
    // The layer's motion values are narrowed to float for the uniforms.
    glUniform1fARB(uniforms[U_STEP_SECONDS], static_cast<float>(motion.h));
    glUniform1fARB(uniforms[U_LOG_KEEP], static_cast<float>(motion.logKeep));
    glUniform3fARB(uniforms[U_PUSH], static_cast<float>(motion.pushX), static_cast<float>(motion.pushY),
                   static_cast<float>(motion.pushZ));
    glUniform1fARB(uniforms[U_PIXELS_PER_UNIT], pixelsPerUnit);
    glUniform1fARB(uniforms[U_LARGEST_SIZE], largestSize);
    glUniform1fARB(uniforms[U_PREMULTIPLY], settings.blend == BLEND_PREMULTIPLIED ? 1.0f : 0.0f);

    // Reused for size and alpha keys (3 floats each) and then packed colour keys (4 floats each).
    float keys[COMPUTED_MAX_KEYS * 4];
    int count = CurveKeys(settings.sizeOverLife, keys);
    glUniform1fARB(uniforms[U_SIZE_KEY_COUNT], static_cast<float>(count));
    if (count > 0)
        glUniform3fvARB(uniforms[U_SIZE_KEYS], count, keys);
    count = CurveKeys(settings.colorOverLife.Alpha(), keys);
    glUniform1fARB(uniforms[U_ALPHA_KEY_COUNT], static_cast<float>(count));
    if (count > 0)
        glUniform3fvARB(uniforms[U_ALPHA_KEYS], count, keys);
    // The colour keys share their times (a gradient adds them together).
    const Gradient& gradient = settings.colorOverLife;
    // Only red's count is used, since the three channels share key times.
    float red[COMPUTED_MAX_KEYS * 3], green[COMPUTED_MAX_KEYS * 3], blue[COMPUTED_MAX_KEYS * 3];
    count = CurveKeys(gradient.Red(), red);
    CurveKeys(gradient.Green(), green);
    CurveKeys(gradient.Blue(), blue);
    float slopes[COMPUTED_MAX_KEYS * 3];
    // Each colour key becomes (red time, r, g, b) for colorKeys, with the three slopes going to
    // colorSlopes.
    for (int k = 0; k < count; ++k) {
        keys[4 * k] = red[3 * k];
        keys[4 * k + 1] = red[3 * k + 1];
        keys[4 * k + 2] = green[3 * k + 1];
        keys[4 * k + 3] = blue[3 * k + 1];
        slopes[3 * k] = red[3 * k + 2];
        slopes[3 * k + 1] = green[3 * k + 2];
        slopes[3 * k + 2] = blue[3 * k + 2];
    }
    glUniform1fARB(uniforms[U_COLOR_KEY_COUNT], static_cast<float>(count));
    if (count > 0) {
        glUniform4fvARB(uniforms[U_COLOR_KEYS], count, keys);
        glUniform3fvARB(uniforms[U_COLOR_SLOPES], count, slopes);
    }

    // The conventional arrays are turned off so that only the generic attributes below feed the
    // draw.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    const GLsizei stride = sizeof(BirthRecord);
    auto offset = [](std::size_t bytes) { return reinterpret_cast<const GLvoid*>(bytes); };
    glVertexAttribPointerARB(START_POINT, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(BirthRecord, x)));
    glVertexAttribPointerARB(START_VELOCITY, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(BirthRecord, vx)));
    glVertexAttribPointerARB(START_LOOKS, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(BirthRecord, size)));
    glVertexAttribPointerARB(START_COLOR, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(BirthRecord, r)));
    glVertexAttribPointerARB(RANDOM_FRAME, 1, GL_FLOAT, GL_FALSE, stride, offset(offsetof(BirthRecord, randomFrame)));
    for (GLuint a = 0; a < ATTRIBUTE_LOCATIONS; ++a)
        glEnableVertexAttribArrayARB(a);
    // Draws all capacity slots. The shader moves any particle not alive at stepsDone, or of no
    // size, out of view.
    glDrawArrays(GL_POINTS, 0, layer.Capacity());
    // Turned off again so later draws do not read these attribute arrays. The array buffer binding
    // is left for the caller to restore.
    for (GLuint a = 0; a < ATTRIBUTE_LOCATIONS; ++a)
        glDisableVertexAttribArrayARB(a);
    glUseProgramObjectARB(0);
}
