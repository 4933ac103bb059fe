/*
 * Stores a gradient as four independent Curves and hands key adds and evaluation to them; a colour
 * key writes the same time into the red, green and blue curves.
 */
#include "Gradient.h"

void Gradient::AddColorKey(float time, float r, float g, float b)
{
    red.AddKey(time, r);
    green.AddKey(time, g);
    blue.AddKey(time, b);
}

void Gradient::AddAlphaKey(float time, float a)
{
    alpha.AddKey(time, a);
}

EffectColor Gradient::Evaluate(float t) const
{
    return EffectColor{red.Evaluate(t), green.Evaluate(t), blue.Evaluate(t), alpha.Evaluate(t)};
}

void Gradient::EvaluateMany(const float* t, float* r, float* g, float* b, float* a, int count) const
{
    EvaluateColorMany(t, r, g, b, count);
    alpha.EvaluateMany(t, a, count);
}

void Gradient::EvaluateColorMany(const float* t, float* r, float* g, float* b, int count) const
{
    // Passes all three colour curves and the shared times to Curve::EvaluateThree in one call.
    Curve::EvaluateThree(red, green, blue, t, r, g, b, count);
}
