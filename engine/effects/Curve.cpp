#include "Curve.h"

#include <algorithm>
#include <cmath>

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
    std::fill(out, out + count, keys[0].value);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const float time = keys[k].time;
        const float value = keys[k].value;
        const float slope = slopes[k];
        for (int i = 0; i < count; ++i) {
            float line = value + (t[i] - time) * slope;
            out[i] = t[i] >= time ? line : out[i];
        }
    }
}
