// The drawing of an effect layer of 100,000 particles (EffectsDrawScene.h)
// against a bare GL program that fills the same vertex arrays the same way
// itself, from the particles' values, and makes the same GL calls.
// The effect's update is left out of both (it runs before each pair of
// frames): what is timed is the fill and the draw. Needs a display.
#include "EffectsDrawScene.h"
#include "effects/EffectRenderer.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// One corner as the bare program draws it: position, texture coordinates,
// colour.
struct BareVertex {
    float x, y, z, s, t, r, g, b, a;
};

// One layer's particles filled into vertices and drawn with one
// glDrawArrays, without the engine: it reads the particles' values straight
// from the layer's arrays (pointers taken once, so both sides read the same
// memory in the same state of the caches). Handles what the benchmark's layer
// uses: point sprites or camera-facing quads, additive or alpha blending
// (sorted back to front), rotation and a one-cell picture.
class BareLayer {
public:
    BareLayer(const ParticlePool& pool, bool sprites, GLuint texture)
        : sprites(sprites), texture(texture), px(pool.Data(ATTRIBUTE_POSITION_X)), py(pool.Data(ATTRIBUTE_POSITION_Y)),
          pz(pool.Data(ATTRIBUTE_POSITION_Z)), qx(pool.Data(ATTRIBUTE_PREVIOUS_X)),
          qy(pool.Data(ATTRIBUTE_PREVIOUS_Y)), qz(pool.Data(ATTRIBUTE_PREVIOUS_Z)), size(pool.Data(ATTRIBUTE_SIZE)),
          rotation(pool.Data(ATTRIBUTE_ROTATION)), red(pool.Data(ATTRIBUTE_RED)), green(pool.Data(ATTRIBUTE_GREEN)),
          blue(pool.Data(ATTRIBUTE_BLUE)), alpha(pool.Data(ATTRIBUTE_ALPHA))
    {
        const size_t capacity = static_cast<size_t>(pool.Capacity());
        depth.resize(capacity);
        order.resize(capacity);
        vertices.resize(capacity * (sprites ? 1 : 4));
    }

    // The number of live particles and the blend factor of the frame to draw.
    void Capture(int liveCount, float factor)
    {
        count = std::min(liveCount, static_cast<int>(order.size()));
        blendFactor = factor;
    }

    void Draw()
    {
        GLfloat modelview[16], projection[16];
        GLint viewport[4];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        float pixelsPerUnit = 0.5f * static_cast<float>(viewport[3]) * projection[5];

        GLhandleARB program = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT | GL_POINT_BIT |
                     GL_CURRENT_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glUseProgramObjectARB(0);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        for (int unit = units - 1; unit >= 0; --unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_INDEX_ARRAY);
        glDisableClientState(GL_EDGE_FLAG_ARRAY);
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
        glDisableClientState(GL_FOG_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

        float pointSize = 0.0f;
        int n = Fill(modelview, pointSize);
        if (n > 0 && (!sprites || pointSize * pixelsPerUnit > 0.0f)) {
            const BareVertex* v = vertices.data();
            glVertexPointer(3, GL_FLOAT, sizeof(BareVertex), &v->x);
            glTexCoordPointer(2, GL_FLOAT, sizeof(BareVertex), &v->s);
            glColorPointer(4, GL_FLOAT, sizeof(BareVertex), &v->r);
            if (sprites)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
            if (sprites) {
                const GLfloat attenuation[3] = {0.0f, 0.0f, 1.0f};
                GLfloat range[2] = {1.0f, 1.0f};
                glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
                glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
                glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, 0.0f);
                glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, range[1]);
                glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.0f);
                glPointSize(pointSize * pixelsPerUnit);
                glDisable(GL_POINT_SMOOTH);
                glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
                glEnable(GL_POINT_SPRITE_ARB);
                glDrawArrays(GL_POINTS, 0, n);
            } else {
                glDisable(GL_POINT_SPRITE_ARB);
                glDrawArrays(GL_QUADS, 0, n);
            }
        }
        glPopClientAttrib();
        glPopAttrib();
        glUseProgramObjectARB(program);
    }

private:
    // The vertices of the captured particles seen through `modelview`;
    // returns their number and the sprites' mean size.
    int Fill(const float modelview[16], float& pointSize)
    {
        const float f = blendFactor;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            float x = qx[i] + (px[i] - qx[i]) * f, y = qy[i] + (py[i] - qy[i]) * f, z = qz[i] + (pz[i] - qz[i]) * f;
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
                continue;
            order[kept++] = i;
            depth[i] = modelview[2] * x + modelview[6] * y + modelview[10] * z + modelview[14];
        }
        if (!sprites) {
            // Farthest (most negative eye z) first; ties keep the pool's order.
            const float* d = depth.data();
            std::sort(order.begin(), order.begin() + kept,
                      [d](int a, int b) { return d[a] < d[b] || (!(d[b] < d[a]) && a < b); });
        }
        const float rightX = modelview[0], rightY = modelview[4], rightZ = modelview[8];
        const float upX = modelview[1], upY = modelview[5], upZ = modelview[9];
        BareVertex* out = vertices.data();
        float sizeSum = 0.0f;
        for (int k = 0; k < kept; ++k) {
            int i = order[k];
            float x = qx[i] + (px[i] - qx[i]) * f, y = qy[i] + (py[i] - qy[i]) * f, z = qz[i] + (pz[i] - qz[i]) * f;
            float half = std::isfinite(size[i]) && size[i] > 0.0f ? size[i] * 0.5f : 0.0f;
            sizeSum += 2.0f * half;
            if (sprites) {
                *out++ = BareVertex{x, y, z, 0.0f, 0.0f, red[i], green[i], blue[i], alpha[i]};
                continue;
            }
            float hrX = rightX * half, hrY = rightY * half, hrZ = rightZ * half;
            float huX = upX * half, huY = upY * half, huZ = upZ * half;
            if (rotation[i] != 0.0f && std::isfinite(rotation[i])) {
                float radians = rotation[i] * 3.14159265358979f / 180.0f;
                float c = std::cos(radians), s = std::sin(radians);
                float rX = hrX * c + huX * s, rY = hrY * c + huY * s, rZ = hrZ * c + huZ * s;
                huX = huX * c - hrX * s;
                huY = huY * c - hrY * s;
                huZ = huZ * c - hrZ * s;
                hrX = rX;
                hrY = rY;
                hrZ = rZ;
            }
            const float r = red[i], g = green[i], b = blue[i], a = alpha[i];
            out[0] = BareVertex{x - hrX - huX, y - hrY - huY, z - hrZ - huZ, 0.0f, 1.0f, r, g, b, a};
            out[1] = BareVertex{x + hrX - huX, y + hrY - huY, z + hrZ - huZ, 1.0f, 1.0f, r, g, b, a};
            out[2] = BareVertex{x + hrX + huX, y + hrY + huY, z + hrZ + huZ, 1.0f, 0.0f, r, g, b, a};
            out[3] = BareVertex{x - hrX + huX, y - hrY + huY, z - hrZ + huZ, 0.0f, 0.0f, r, g, b, a};
            out += 4;
        }
        pointSize = kept > 0 ? sizeSum / kept : 0.0f;
        return static_cast<int>(out - vertices.data());
    }

    bool sprites;
    GLuint texture;
    int count = 0;
    float blendFactor = 1.0f;
    const float *px, *py, *pz, *qx, *qy, *qz, *size, *rotation, *red, *green, *blue, *alpha;
    std::vector<float> depth;
    std::vector<int> order;
    std::vector<BareVertex> vertices;
};

// The window's pixels after `draw` in a fresh frame.
template <class Draw>
std::vector<unsigned char> FramePixels(Draw draw)
{
    TimedFrame(draw);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> pixels(static_cast<size_t>(viewport[2]) * viewport[3] * 4);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Each iteration updates the effect (not timed) and draws one frame each way, in turn, the one
// going first alternating: in the whole window when state.range(1) is 1
// (the rasterizer, on threads of its own, then sets the wall time), else in
// a 1x1 viewport (the vertex work alone). Before timing, both ways draw one
// frame in the whole window and must leave the same pixels. Counters, medians over the
// frames: engine_ms and bare_ms (wall time, the rasterizer included),
// engine_cpu_ms and bare_cpu_ms (this thread's CPU time), ratio and
// cpu_ratio (engine / bare).
void BM_EffectVsBareGl(benchmark::State& state)
{
    OpenDemoWindow();
    const bool sprites = state.range(0) != 0;
    const int count = 100000;
    Effect effect(FireEffect(count, sprites));
    EffectRenderer renderer(effect);
    BareLayer bare(effect.Layer(0).Pool(), sprites, renderer.Texture(0));

    auto engineDraw = [&] { renderer.Draw(); };
    auto bareDraw = [&] { bare.Draw(); };
    effect.Update(EFFECT_FRAME_TIME * 0.5f);
    bare.Capture(effect.Layer(0).Pool().Count(), effect.BlendFactor());
    if (FramePixels(engineDraw) != FramePixels(bareDraw)) {
        state.SkipWithError("the bare program's frame differs from the engine's");
        return;
    }

    std::unique_ptr<OnePixelViewport> viewport;
    if (state.range(1) == 0)
        viewport = std::make_unique<OnePixelViewport>();
    std::vector<double> engineWall, bareWall, engineCpu, bareCpu;
    bool engineFirst = true;
    for (auto _ : state) {
        effect.Update(EFFECT_FRAME_TIME);
        bare.Capture(effect.Layer(0).Pool().Count(), effect.BlendFactor());
        auto [e, b] = TakeTurns(
            engineFirst, [&] { return TimedFrame(engineDraw); }, [&] { return TimedFrame(bareDraw); });
        engineWall.push_back(e.wall);
        bareWall.push_back(b.wall);
        engineCpu.push_back(e.thread);
        bareCpu.push_back(b.thread);
        state.SetIterationTime(e.wall + b.wall);
    }
    state.counters["engine_ms"] = Median(engineWall) * 1000.0;
    state.counters["bare_ms"] = Median(bareWall) * 1000.0;
    state.counters["ratio"] = Median(engineWall) / Median(bareWall);
    state.counters["engine_cpu_ms"] = Median(engineCpu) * 1000.0;
    state.counters["bare_cpu_ms"] = Median(bareCpu) * 1000.0;
    state.counters["cpu_ratio"] = Median(engineCpu) / Median(bareCpu);
    state.counters["particles"] = effect.ParticleCount();
}
// A frame of 100,000 sprites in the whole window takes about a second of
// rasterizing: a fixed number of pairs keeps the run short.
void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sprites", "window"});
    for (int sprites = 1; sprites >= 0; --sprites)
        b->Args({sprites, 0});
    b->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
}
void WholeWindow(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sprites", "window"});
    for (int sprites = 1; sprites >= 0; --sprites)
        b->Args({sprites, 1});
    b->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
}
BENCHMARK(BM_EffectVsBareGl)->Apply(Cases);
BENCHMARK(BM_EffectVsBareGl)->Apply(WholeWindow);

} // namespace
