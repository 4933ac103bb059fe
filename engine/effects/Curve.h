#pragma once

#include <initializer_list>
#include <vector>

struct CurveKey {
    // 0 at a particle's birth, 1 at its death.
    float time = 0.0f;
    float value = 0.0f;
};

// A value over a particle's life: piecewise linear through its keys, flat
// before the first key and after the last. Keys may be given in any order:
// they are kept sorted by time, and keys at the same time keep the order they
// were given in, so two keys at one time make a step (the later one holds
// from that time on). A curve with one key is that constant; a curve with no
// keys is the constant 1, the neutral value of the multipliers it is used as.
// Keys whose time is not a number are ignored.
class Curve {
public:
    Curve() = default;
    // The constant `value` (implicit, so a plain number can be assigned).
    Curve(float value);
    Curve(std::initializer_list<CurveKey> keys);

    // Adds one key (allocates: set curves up before an effect is made).
    void AddKey(float time, float value);
    int KeyCount() const { return static_cast<int>(keys.size()); }
    const CurveKey& Key(int index) const { return keys[index]; }
    bool IsEmpty() const { return keys.empty(); }

    // The value at life fraction `t`: exactly a key's value at its time,
    // linear between keys. A `t` that is not a number gives the first value.
    float Evaluate(float t) const;
    // `out[i]` = Evaluate(`t[i]`) for i in 0..count-1, bit for bit the same,
    // in loops without branches (over the keys outside, the values inside).
    // `t` and `out` must not overlap.
    void EvaluateMany(const float* t, float* out, int count) const;
    // The same for three curves at once, bit for bit, in one pass per key
    // when their keys are at the same times (as a gradient's colour keys
    // are), else one curve after the other. No arrays may overlap.
    static void EvaluateThree(const Curve& a, const Curve& b, const Curve& c, const float* t, float* outA,
                              float* outB, float* outC, int count);

private:
    void Prepare();

    std::vector<CurveKey> keys;
    // slopes[i]: the rise per unit of time from key i to key i + 1; 0 after
    // the last key, at a step and where the rise does not fit in a float.
    std::vector<float> slopes;
};
