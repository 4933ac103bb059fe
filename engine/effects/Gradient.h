#pragma once

#include "Curve.h"
#include "EffectColor.h"

// A colour over a particle's life: colour keys (red, green, blue) and alpha
// keys, each interpolated on their own like a Curve (sorted by time, linear
// between keys, flat outside them, steps where keys share a time). With no
// colour keys the colour is white, with no alpha keys the alpha is 1: the
// neutral values of the start colour it multiplies.
class Gradient {
public:
    // Add keys (allocates: set gradients up before an effect is made).
    void AddColorKey(float time, float r, float g, float b);
    void AddAlphaKey(float time, float a);

    bool IsEmpty() const { return red.IsEmpty() && alpha.IsEmpty(); }
    bool HasColorKeys() const { return !red.IsEmpty(); }
    bool HasAlphaKeys() const { return !alpha.IsEmpty(); }

    // The colour at life fraction `t`.
    EffectColor Evaluate(float t) const;
    // The colours at `t[i]`, i in 0..count-1, each channel into its own array;
    // bit for bit the values of Evaluate.
    void EvaluateMany(const float* t, float* r, float* g, float* b, float* a, int count) const;
    // The same for the colour alone and for the alpha alone.
    void EvaluateColorMany(const float* t, float* r, float* g, float* b, int count) const;
    void EvaluateAlphaMany(const float* t, float* a, int count) const { alpha.EvaluateMany(t, a, count); }

    // The curves of each channel (a vertex program evaluates them itself).
    const Curve& Red() const { return red; }
    const Curve& Green() const { return green; }
    const Curve& Blue() const { return blue; }
    const Curve& Alpha() const { return alpha; }

private:
    Curve red;
    Curve green;
    Curve blue;
    Curve alpha;
};
