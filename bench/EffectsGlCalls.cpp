// The GL calls per frame of an effect layer and of the designed
// ParticleEmitter doing the same work (EffectsDrawScene.h), and the engine's
// own share of each frame: the drawing thread's CPU time with the GL calls
// that take vertices (glBegin, glEnd, glVertex3f, glColor4f, glTexCoord2f,
// glDrawArrays) counted but not passed on, so that what is left is the
// update, the fill or the per-particle work, and the state changes. Needs a
// display.
//
// How the calls are counted: this program defines the GL entry points the
// two drawing paths call (the engine is a static library linked into it, so
// its calls bind to these), and each definition counts one call and passes
// it on to the GL library's own (dlsym RTLD_NEXT). Entry points GLEW loads at
// run time are counted by swapping GLEW's function pointers for counting
// ones. The counting costs a few nanoseconds a call, which is why the frame
// times to compare are in EffectsDrawCpu.cpp, a program without it.
#include "EffectsDrawScene.h"
#include "effects/EffectRenderer.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace {

// Calls and draw calls (glDrawArrays, glBegin) while counting is on.
long long calls = 0;
long long draws = 0;
bool counting = false;
// While on, the vertex calls are counted but not passed on.
bool swallowVertices = false;

inline void Count()
{
    if (counting)
        ++calls;
}

template <class Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

#define COUNTED(name, params, args)                                                                                    \
    extern "C" void name params                                                                                        \
    {                                                                                                                  \
        static auto real = Real<void(*) params>(#name);                                                                \
        Count();                                                                                                       \
        real args;                                                                                                     \
    }
// A call that takes vertices or draws them; `draw` counts it as a draw call.
#define VERTICES(name, params, args, draw)                                                                             \
    extern "C" void name params                                                                                        \
    {                                                                                                                  \
        static auto real = Real<void(*) params>(#name);                                                                \
        Count();                                                                                                       \
        if (counting && (draw))                                                                                        \
            ++draws;                                                                                                   \
        if (!swallowVertices)                                                                                          \
            real args;                                                                                                 \
    }

COUNTED(glEnable, (GLenum cap), (cap))
COUNTED(glDisable, (GLenum cap), (cap))
COUNTED(glEnableClientState, (GLenum array), (array))
COUNTED(glDisableClientState, (GLenum array), (array))
COUNTED(glBlendFunc, (GLenum s, GLenum d), (s, d))
COUNTED(glBindTexture, (GLenum target, GLuint texture), (target, texture))
COUNTED(glDepthMask, (GLboolean flag), (flag))
COUNTED(glTexEnvf, (GLenum target, GLenum name, GLfloat value), (target, name, value))
COUNTED(glTexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value))
COUNTED(glTexParameterf, (GLenum target, GLenum name, GLfloat value), (target, name, value))
COUNTED(glGetFloatv, (GLenum name, GLfloat* values), (name, values))
COUNTED(glGetIntegerv, (GLenum name, GLint* values), (name, values))
COUNTED(glPushAttrib, (GLbitfield mask), (mask))
COUNTED(glPopAttrib, (void), ())
COUNTED(glPushClientAttrib, (GLbitfield mask), (mask))
COUNTED(glPopClientAttrib, (void), ())
COUNTED(glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* p), (size, type, stride, p))
COUNTED(glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* p), (size, type, stride, p))
COUNTED(glColorPointer, (GLint size, GLenum type, GLsizei stride, const void* p), (size, type, stride, p))
COUNTED(glPointSize, (GLfloat size), (size))
VERTICES(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), true)
VERTICES(glBegin, (GLenum mode), (mode), true)
VERTICES(glEnd, (void), (), false)
VERTICES(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), false)
VERTICES(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), false)
VERTICES(glTexCoord2f, (GLfloat s, GLfloat t), (s, t), false)

namespace {

// GLEW's run-time entry points, each replaced by one that counts and calls
// the one GLEW loaded.
#define GLEW_COUNTED(pointer, type, params, args)                                                                      \
    type real_##pointer = nullptr;                                                                                     \
    auto counted_##pointer = [] params { Count(); return real_##pointer args; };                                      \
    void Wrap_##pointer()                                                                                              \
    {                                                                                                                  \
        if (pointer && !real_##pointer) {                                                                              \
            real_##pointer = pointer;                                                                                  \
            pointer = static_cast<type>(counted_##pointer);                                                            \
        }                                                                                                              \
    }

GLEW_COUNTED(__glewPointParameterfARB, PFNGLPOINTPARAMETERFARBPROC, (GLenum n, GLfloat v), (n, v))
GLEW_COUNTED(__glewPointParameterfvARB, PFNGLPOINTPARAMETERFVARBPROC, (GLenum n, const GLfloat* v), (n, v))
GLEW_COUNTED(__glewActiveTextureARB, PFNGLACTIVETEXTUREARBPROC, (GLenum unit), (unit))
GLEW_COUNTED(__glewClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC, (GLenum unit), (unit))
GLEW_COUNTED(__glewBindBufferARB, PFNGLBINDBUFFERARBPROC, (GLenum target, GLuint buffer), (target, buffer))
GLEW_COUNTED(__glewUseProgramObjectARB, PFNGLUSEPROGRAMOBJECTARBPROC, (GLhandleARB program), (program))
GLEW_COUNTED(__glewGetHandleARB, PFNGLGETHANDLEARBPROC, (GLenum name), (name))
GLEW_COUNTED(__glewUseProgram, PFNGLUSEPROGRAMPROC, (GLuint program), (program))

void WrapGlewEntryPoints()
{
    Wrap___glewPointParameterfARB();
    Wrap___glewPointParameterfvARB();
    Wrap___glewActiveTextureARB();
    Wrap___glewClientActiveTextureARB();
    Wrap___glewBindBufferARB();
    Wrap___glewUseProgramObjectARB();
    Wrap___glewGetHandleARB();
    Wrap___glewUseProgram();
}

struct Tally {
    long long calls = 0;
    long long draws = 0;
};

// The drawing part of one frame (after the clear and the camera), counted;
// returns this thread's CPU seconds in it.
template <class Draw>
double CountedDraw(Draw draw, Tally& tally)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyDemoCamera();
    calls = draws = 0;
    counting = true;
    double start = ThreadSeconds();
    draw();
    double seconds = ThreadSeconds() - start;
    counting = false;
    tally.calls += calls;
    tally.draws += draws;
    glFinish();
    return seconds;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    FrameSizes(b, 1.0);
}

// Each iteration draws one frame of each path, in turn, with the vertex calls
// not passed on, in a 1x1 viewport. Counters: effect_calls and emitter_calls,
// GL calls per frame; effect_draws and emitter_draws, draw calls (batches)
// per frame; effect_own_ms and emitter_own_ms, the median CPU time per frame
// of the engine's own work, and their ratio own_ratio (effect / emitter).
void BM_EffectsGlCalls(benchmark::State& state)
{
    OpenDemoWindow();
    WrapGlewEntryPoints();
    const int count = static_cast<int>(state.range(0));
    const bool sprites = state.range(1) != 0;
    auto emitter = FireEmitter(count, sprites);
    Effect effect(FireEffect(count, sprites));
    EffectRenderer renderer(effect);
    OnePixelViewport viewport;

    Tally effectTally, emitterTally;
    std::vector<double> effectOwn, emitterOwn;
    bool effectFirst = true;
    auto effectFrame = [&] {
        effect.Update(EFFECT_FRAME_TIME);
        renderer.Draw();
    };
    auto emitterFrame = [&] { emitter->Draw(EFFECT_FRAME_TIME); };
    swallowVertices = true;
    for (auto _ : state) {
        auto [e, m] = TakeTurns(
            effectFirst, [&] { return CountedDraw(effectFrame, effectTally); },
            [&] { return CountedDraw(emitterFrame, emitterTally); });
        effectOwn.push_back(e);
        emitterOwn.push_back(m);
        state.SetIterationTime(e + m);
    }
    swallowVertices = false;
    const double frames = static_cast<double>(state.iterations());
    state.counters["effect_calls"] = static_cast<double>(effectTally.calls) / frames;
    state.counters["emitter_calls"] = static_cast<double>(emitterTally.calls) / frames;
    state.counters["effect_draws"] = static_cast<double>(effectTally.draws) / frames;
    state.counters["emitter_draws"] = static_cast<double>(emitterTally.draws) / frames;
    state.counters["effect_own_ms"] = Median(effectOwn) * 1000.0;
    state.counters["emitter_own_ms"] = Median(emitterOwn) * 1000.0;
    state.counters["own_ratio"] = Median(effectOwn) / Median(emitterOwn);
}
BENCHMARK(BM_EffectsGlCalls)->Apply(Sizes);

} // namespace
