#include "Curve.h"

#include "EffectKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// `line` where `take`, else `old`, chosen on the bits: the compiler may not
// evaluate a float comparison or sum on only one side of a condition (it
// could raise a floating-point flag), so a plain `?:` keeps the loop scalar.
inline float Pick(bool take, float line, float old)
{
    std::int32_t mask = -static_cast<std::int32_t>(take), a, b;
    std::memcpy(&a, &line, sizeof a);
    std::memcpy(&b, &old, sizeof b);
    std::int32_t bits = (a & mask) | (b & ~mask);
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The first key's line where its time has come, its value before.
EFFECT_KERNEL
void FirstKey(const float* __restrict t, float* __restrict out, float time, float value, float slope, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = Pick(t[i] >= time, value + (t[i] - time) * slope, value);
}

// One key's line over every value, for the values whose time has come.
EFFECT_KERNEL
void ApplyKey(const float* __restrict t, float* __restrict out, float time, float value, float slope, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = Pick(t[i] >= time, value + (t[i] - time) * slope, out[i]);
}

// Three curves' key k at the same time, over every value.
EFFECT_KERNEL
void ApplyKeyThree(const float* __restrict t, float* __restrict a, float* __restrict b, float* __restrict c,
                   float time, const float value[3], const float slope[3], bool first, int count)
{
    const float va = value[0], vb = value[1], vc = value[2];
    const float sa = slope[0], sb = slope[1], sc = slope[2];
    if (first) {
        for (int i = 0; i < count; ++i) {
            const bool take = t[i] >= time;
            const float d = t[i] - time;
            a[i] = Pick(take, va + d * sa, va);
            b[i] = Pick(take, vb + d * sb, vb);
            c[i] = Pick(take, vc + d * sc, vc);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const bool take = t[i] >= time;
        const float d = t[i] - time;
        a[i] = Pick(take, va + d * sa, a[i]);
        b[i] = Pick(take, vb + d * sb, b[i]);
        c[i] = Pick(take, vc + d * sc, c[i]);
    }
}

}

Curve::Curve(float value)
{
    AddKey(0.0f, value);
}

Curve::Curve(std::initializer_list<CurveKey> list)
{
    for (const CurveKey& key : list)
        if (!std::isnan(key.time))
            keys.push_back(key);
    Prepare();
}

void Curve::AddKey(float time, float value)
{
    if (std::isnan(time))
        return;
    keys.push_back(CurveKey{time, value});
    Prepare();
}

void Curve::Prepare()
{
    std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    slopes.assign(keys.size(), 0.0f);
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        float width = keys[i + 1].time - keys[i].time;
        if (width > 0.0f) {
            float slope = (keys[i + 1].value - keys[i].value) / width;
            slopes[i] = std::isfinite(slope) ? slope : 0.0f;
        }
    }
}

// Both evaluations walk the keys in time order and let each key whose time
// has been reached replace the value with its own line: at a key's time that
// line gives the key's value exactly (the slope is multiplied by 0).
float Curve::Evaluate(float t) const
{
    if (keys.empty())
        return 1.0f;
    float value = keys[0].value;
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (t >= keys[k].time)
            value = keys[k].value + (t - keys[k].time) * slopes[k];
    return value;
}

void Curve::EvaluateMany(const float* t, float* out, int count) const
{
    if (keys.empty()) {
        std::fill(out, out + count, 1.0f);
        return;
    }
    FirstKey(t, out, keys[0].time, keys[0].value, slopes[0], count);
    for (std::size_t k = 1; k < keys.size(); ++k)
        ApplyKey(t, out, keys[k].time, keys[k].value, slopes[k], count);
}

void Curve::EvaluateThree(const Curve& a, const Curve& b, const Curve& c, const float* t, float* outA, float* outB,
                          float* outC, int count)
{
    bool shared = !a.keys.empty() && a.keys.size() == b.keys.size() && a.keys.size() == c.keys.size();
    for (std::size_t k = 0; shared && k < a.keys.size(); ++k)
        shared = a.keys[k].time == b.keys[k].time && a.keys[k].time == c.keys[k].time;
    if (!shared) {
        a.EvaluateMany(t, outA, count);
        b.EvaluateMany(t, outB, count);
        c.EvaluateMany(t, outC, count);
        return;
    }
    for (std::size_t k = 0; k < a.keys.size(); ++k) {
        const float value[3] = {a.keys[k].value, b.keys[k].value, c.keys[k].value};
        const float slope[3] = {a.slopes[k], b.slopes[k], c.slopes[k]};
        ApplyKeyThree(t, outA, outB, outC, a.keys[k].time, value, slope, k == 0, count);
    }
}
