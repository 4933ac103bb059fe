/*
 * Runs a particle layer in closed form. Each particle is a birth record in a ring of capacity
 * slots, holding its start position, velocity, birth and death steps, size, colour and frame, and
 * its state at any step comes from formulas. ComputedMotion folds the gravity, constant and drag
 * forces into one per-step multiplier and push, with sums that reproduce m stepped moves. Refusal
 * names the settings this mode cannot reproduce. Step writes new records and keeps a bounding box
 * that encloses all of them. Evaluate and EvaluateAll turn live records into positions, sizes,
 * colours and flipbook frames.
 */
#include "ComputedLayer.h"

#include "EffectLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// The most entries of the table of float ages: lives longer than this many
// steps (18 minutes at 60 steps a second) take their steps from life / h.
const std::size_t MAX_AGE_TABLE = 1u << 16;

// Floor for log(keep). When drag makes keep underflow to 0 or become tiny, exp(logKeep) stays
// about 1.8e-35 instead of reaching log(0) = minus infinity, so the sums stay finite.
const double LOWEST_LOG_KEEP = -80.0;

// (e^x - 1) / x and (e^x - 1 - x) / x^2, without losing digits near 0.
double Grow1(double x)
{
    return x == 0.0 ? 1.0 : std::expm1(x) / x;
}

double Grow2(double x)
{
    // Below 1e-4 the Taylor series replaces expm1(x) - x, which would subtract two nearly equal
    // numbers.
    if (std::fabs(x) < 1e-4)
        return 0.5 + x / 6.0 + x * x / 24.0;
    return (std::expm1(x) - x) / (x * x);
}

// An empty curve counts as 1 because Evaluate then uses the start size unscaled; otherwise the
// result is the largest key magnitude.
float LargestAbsoluteValue(const Curve& curve)
{
    if (curve.IsEmpty())
        return 1.0f;
    float largest = 0.0f;
    for (int k = 0; k < curve.KeyCount(); ++k)
        largest = std::max(largest, std::fabs(curve.Key(k).value));
    return largest;
}

}

ComputedMotion ComputedMotion::FromForces(const std::vector<EffectForce>& forces, int stepsPerSecond)
{
    // The step composed as the stepped simulation runs it, in floats: each
    // acceleration adds a * h, each drag multiplies by exp(-k h).
    const float h = 1.0f / static_cast<float>(stepsPerSecond);
    float keep = 1.0f;
    float push[3] = {0.0f, 0.0f, 0.0f};
    // At 60 steps a second, gravity y = -9.8 adds pushY ≈ -0.163. A drag of strength 3 gives keep
    // = exp(-0.05) ≈ 0.951 and also scales the push gathered before it, so the order of forces
    // changes the result. Negative drag strengths count as 0, and any other kind adds nothing
    // here.
    for (const EffectForce& force : forces) {
        if (force.kind == FORCE_GRAVITY || force.kind == FORCE_CONSTANT) {
            push[0] += force.vector.x * h;
            push[1] += force.vector.y * h;
            push[2] += force.vector.z * h;
        } else if (force.kind == FORCE_DRAG) {
            const float factor = std::exp(-(force.strength > 0.0f ? force.strength : 0.0f) * h);
            keep *= factor;
            for (float& p : push)
                p *= factor;
        }
    }
    ComputedMotion motion;
    motion.h = h;
    motion.keep = keep;
    motion.logKeep = keep > 0.0f ? std::max(std::log(static_cast<double>(keep)), LOWEST_LOG_KEEP) : LOWEST_LOG_KEEP;
    // A push that overflowed to infinity or NaN becomes 0.
    motion.pushX = std::isfinite(push[0]) ? push[0] : 0.0;
    motion.pushY = std::isfinite(push[1]) ? push[1] : 0.0;
    motion.pushZ = std::isfinite(push[2]) ? push[2] : 0.0;
    return motion;
}

// Returns S_m = 1 + A + ... + A^(m-1), where A = keep, written as m G1(m L) / G1(L) with L = log
// A. For example, A = 0.5 and m = 3 gives 1.75. With no drag the result is just m.
double ComputedMotion::SumS(double m) const
{
    if (logKeep == 0.0)
        return m;
    return m * Grow1(m * logKeep) / Grow1(logKeep);
}

// The velocity after j moves keeps A^j of the start velocity, so h (A + ... + A^m) = h A S_m is
// that velocity's share of the distance over m moves. With no drag it is h m.
double ComputedMotion::CoefficientP(double m) const
{
    return h * std::exp(logKeep) * SumS(m);
}

// This is the push's share of the distance, h (S_1 + ... + S_m). With no drag, L = 0 gives h m (m
// + 1) / 2; for m = 2 that is 3h, or h (1 + 2).
double ComputedMotion::CoefficientQ(double m) const
{
    // S_1 + ... + S_m = (S_(m+1) - (m + 1)) / (A - 1), rewritten with n = m + 1
    // so that nothing cancels: n (n G2(n L) - G2(L)) / G1(L)^2.
    const double n = m + 1.0, L = logKeep;
    const double g1 = Grow1(L);
    return h * n * (n * Grow2(n * L) - Grow2(L)) / (g1 * g1);
}

// Returns the reason for the first setting that closed form cannot reproduce, or null when the
// layer can be computed. The order of the checks decides which reason is reported when several
// apply.
const char* ComputedLayer::Refusal(const LayerSettings& s, bool startedByEvents)
{
    for (const EffectForce& force : s.forces) {
        switch (force.kind) {
        case FORCE_TURBULENCE:
            return "the turbulence force has no closed form in time";
        case FORCE_VORTEX:
            return "the vortex force has no closed form in time";
        case FORCE_ATTRACTOR:
            return "the attractor force has no closed form in time";
        case FORCE_SPEED_LIMIT:
            return "the speed limit has no closed form in time";
        default:
            break;
        }
    }
    if (!s.speedOverLife.IsEmpty())
        return "the speed-over-life curve has no closed form in time";
    if (!s.rotationSpeedOverLife.IsEmpty())
        return "the rotation-speed-over-life curve has no closed form in time";
    if (!s.colliders.empty())
        return "collision has no closed form in time";
    if (!s.subEmitters.empty())
        return "sub-emitters are not run in computed mode";
    if (startedByEvents)
        return "a layer started by sub-emitters is not computed";
    if (s.eventKinds != 0)
        return "events are not kept in computed mode";
    if (s.soft)
        return "soft particles are not drawn in computed mode";
    if (s.lit)
        return "lit particles are not drawn in computed mode";
    if (s.drawMode != DRAW_POINT_SPRITES)
        return "computed mode draws point sprites only";
    if (s.sizeOverLife.KeyCount() > COMPUTED_MAX_KEYS)
        return "the size-over-life curve has more than 8 keys";
    if (s.colorOverLife.Red().KeyCount() > COMPUTED_MAX_KEYS || s.colorOverLife.Alpha().KeyCount() > COMPUTED_MAX_KEYS)
        return "the colour-over-life gradient has more than 8 keys";
    return nullptr;
}

// A negative capacity gives zero slots, and Step then writes nothing.
ComputedLayer::ComputedLayer(const LayerSettings& given, int stepsPerSecond)
    : active(true), settings(given), motion(ComputedMotion::FromForces(given.forces, stepsPerSecond)),
      records(static_cast<std::size_t>(std::max(given.capacity, 0)))
{
    // The float ages the stepped simulation reaches, as far as the longest
    // life the settings can draw.
    const float h = 1.0f / static_cast<float>(stepsPerSecond);
    const float longest = std::max(given.life.low, given.life.high);
    // At 60 steps a second and a longest life of 2, 2 / h is just under 120, which rounds up to
    // 120, and adding 2 gives 122 ages. A life that is not finite gives 0, which the clamp raises
    // to 1, and the table never exceeds MAX_AGE_TABLE.
    double wanted = std::isfinite(longest) ? std::ceil(static_cast<double>(longest) / h) + 2.0 : 0.0;
    ages.resize(static_cast<std::size_t>(std::clamp(wanted, 1.0, static_cast<double>(MAX_AGE_TABLE))));
    float age = 0.0f;
    // The ages are summed in floats one step at a time, so ages[k] is the age after k + 1 steps
    // exactly as a stepped simulation would reach it, drift included.
    for (float& a : ages)
        a = age += h;
    sizeCurveLargest = LargestAbsoluteValue(given.sizeOverLife);
    Reset();
}

void ComputedLayer::Reset()
{
    // A zeroed record has birth and death step 0. Evaluate and LiveCount therefore never count it
    // as live, because now < 0 never holds.
    BirthRecord none{};
    std::fill(records.begin(), records.end(), none);
    next = 0;
    ++resets;
    stepsDone = 0;
    lastDeathStep = 0.0;
    anyRecord = false;
    largestSize = 0.0f;
    longestSteps = 0.0;
    bounds = EffectBox();
}

double ComputedLayer::StepsToDeath(float life) const
{
    // Entry i is the first age that reaches the life, so the particle dies after i + 1 steps. For
    // example, with h = 0.5 and a life of 1.2, the ages 0.5, 1.0, 1.5 give i = 2 and so 3 steps.
    auto at = std::lower_bound(ages.begin(), ages.end(), life);
    if (at != ages.end())
        return static_cast<double>(at - ages.begin()) + 1.0;
    // Beyond the table, and for a life that is not a number (which never
    // dies in the stepped simulation either), the nearest whole step.
    const double steps = std::ceil(static_cast<double>(life) / motion.h);
    return std::isfinite(steps) ? std::max(steps, 1.0) : 16777216.0;
}

void ComputedLayer::Step(EffectLayer& layer, std::int64_t step, int stepsPerSecond, const Vector3& origin)
{
    stepsDone = step;
    const std::uint64_t slots = records.size();
    if (!layer.stopped && slots > 0) {
        // The number to start is the spawn count between the emission times of the previous step
        // and this one.
        const double wanted =
            layer.SpawnCount(layer.EmissionTime(step - 1, stepsPerSecond), layer.EmissionTime(step, stepsPerSecond));
        const double now = static_cast<double>(step);
        float v[ATTRIBUTE_COUNT];
        bool born = false;
        // The ring is full once the oldest record is still alive: at most
        // one lap per step.
        for (double k = 0.0; k < wanted; k += 1.0) {
            BirthRecord& r = records[next % slots];
            // A record still alive at this step means the ring has no free slot, so the remaining
            // births of this step are dropped.
            if (r.deathStep >= now)
                break;
            // Once the ring has wrapped, reuse keeps the slot's start values and shifts only its
            // steps; a record that lived from step 10 to step 40, reused at step 100, now lives
            // from 100 to 130.
            if (settings.computedReuseStarts && next >= slots) {
                // The same life in steps, from this step on.
                const float steps = r.deathStep - r.birthStep;
                r.birthStep = static_cast<float>(step);
                r.deathStep = static_cast<float>(now + steps);
                lastDeathStep = std::max(lastDeathStep, static_cast<double>(r.deathStep));
                ++next;
                ++written;
                continue;
            }
            layer.StartValues(origin, nullptr, nullptr, v);
            r.x = v[ATTRIBUTE_POSITION_X];
            r.y = v[ATTRIBUTE_POSITION_Y];
            r.z = v[ATTRIBUTE_POSITION_Z];
            r.birthStep = static_cast<float>(step);
            r.vx = v[ATTRIBUTE_VELOCITY_X];
            r.vy = v[ATTRIBUTE_VELOCITY_Y];
            r.vz = v[ATTRIBUTE_VELOCITY_Z];
            const double steps = StepsToDeath(v[ATTRIBUTE_LIFE]);
            // A life of 3 steps born at step 100 gets death step 102, so Evaluate counts it live
            // at steps 100 and 101.
            r.deathStep = static_cast<float>(now + steps - 1.0);
            r.size = v[ATTRIBUTE_START_SIZE];
            r.rotation = v[ATTRIBUTE_ROTATION];
            r.spin = v[ATTRIBUTE_START_ROTATION_SPEED];
            r.inverseLife = v[ATTRIBUTE_INVERSE_LIFE];
            r.r = v[ATTRIBUTE_START_RED];
            r.g = v[ATTRIBUTE_START_GREEN];
            r.b = v[ATTRIBUTE_START_BLUE];
            r.a = v[ATTRIBUTE_START_ALPHA];
            r.randomFrame = v[ATTRIBUTE_RANDOM_FRAME];
            lastDeathStep = std::max(lastDeathStep, static_cast<double>(r.deathStep));
            longestSteps = std::max(longestSteps, steps);
            const float start[3] = {r.x, r.y, r.z}, velocity[3] = {r.vx, r.vy, r.vz};
            for (int axis = 0; axis < 3; ++axis) {
                // The first record seeds the ranges, and each later record widens them.
                if (!anyRecord) {
                    lowStart[axis] = highStart[axis] = start[axis];
                    lowVelocity[axis] = highVelocity[axis] = velocity[axis];
                }
                lowStart[axis] = std::min(lowStart[axis], start[axis]);
                highStart[axis] = std::max(highStart[axis], start[axis]);
                lowVelocity[axis] = std::min(lowVelocity[axis], velocity[axis]);
                highVelocity[axis] = std::max(highVelocity[axis], velocity[axis]);
            }
            anyRecord = true;
            largestSize = std::max(largestSize, std::fabs(r.size));
            ++next;
            ++written;
            born = true;
        }
        // Bounds are recomputed only when a new start was written; a reused record brings no new
        // start or velocity.
        if (born)
            UpdateBounds();
    }
    // When AnyAlive reports nothing alive the box is emptied; the next live step rebuilds it.
    if (!AnyAlive())
        bounds = EffectBox();
    else if (bounds.empty)
        UpdateBounds();
}

void ComputedLayer::UpdateBounds()
{
    // P and Q grow with the steps, so over a life they lie between 0 and
    // their values at its end; a sum of intervals bounds every position.
    const double p = motion.CoefficientP(longestSteps), q = motion.CoefficientQ(longestSteps);
    const double push[3] = {motion.pushX, motion.pushY, motion.pushZ};
    // The margin is the largest start size times the largest size-curve value times √2 / 2.
    const double corner = static_cast<double>(largestSize) * sizeCurveLargest * 0.70710678;
    double low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = lowStart[axis] + std::min(0.0, lowVelocity[axis] * p) + std::min(0.0, push[axis] * q) - corner;
        high[axis] =
            highStart[axis] + std::max(0.0, highVelocity[axis] * p) + std::max(0.0, push[axis] * q) + corner;
    }
    bounds.min = Vector3(static_cast<float>(low[0]), static_cast<float>(low[1]), static_cast<float>(low[2]));
    bounds.max = Vector3(static_cast<float>(high[0]), static_cast<float>(high[1]), static_cast<float>(high[2]));
    bounds.empty = !anyRecord;
}

bool ComputedLayer::Evaluate(const BirthRecord& r, double now, float blendFactor, ComputedParticle& out) const
{
    const double birth = r.birthStep;
    // A record is live from its birth step up to, but not including, its death step.
    if (!(birth <= now && now < static_cast<double>(r.deathStep)))
        return false;
    // Moves made: the step of birth moves a particle once.
    const double m = now - birth + 1.0;
    const double p = motion.CoefficientP(m - 1.0), q = motion.CoefficientQ(m - 1.0);
    const double kept = std::exp(m * motion.logKeep), s = motion.SumS(m);
    const double along = blendFactor * motion.h;
    // This is the position after m - 1 moves plus blendFactor of the next move h v_m. For example,
    // with no drag or push, v0 = 6, h = 1/60, m = 1 and a blend of 0.5, it gives x0 + 0.05.
    auto at = [&](double x0, double v0, double push) { return x0 + v0 * p + push * q + along * (kept * v0 + push * s); };
    out.position = Vector3(static_cast<float>(at(r.x, r.vx, motion.pushX)),
                           static_cast<float>(at(r.y, r.vy, motion.pushY)),
                           static_cast<float>(at(r.z, r.vz, motion.pushZ)));

    // The age as the stepped simulation sums it.
    const std::size_t index = static_cast<std::size_t>(m) - 1;
    // Beyond the age table, the age falls back to m h.
    const float age = index < ages.size() ? ages[index] : static_cast<float>(m * motion.h);
    const float t = std::min(age * r.inverseLife, 1.0f);
    out.size = settings.sizeOverLife.IsEmpty() ? r.size : r.size * settings.sizeOverLife.Evaluate(t);
    out.rotation = r.rotation + r.spin * age;
    out.color = EffectColor{r.r, r.g, r.b, r.a};
    const Gradient& gradient = settings.colorOverLife;
    // Gradient colours multiply the start colour channel by channel; alpha is handled on its own.
    if (gradient.HasColorKeys()) {
        const EffectColor c = gradient.Evaluate(t);
        out.color.r = c.r * r.r;
        out.color.g = c.g * r.g;
        out.color.b = c.b * r.b;
    }
    if (gradient.HasAlphaKeys())
        out.color.a = gradient.Alpha().Evaluate(t) * r.a;

    const std::int64_t frames = std::int64_t(settings.flipbookRows) * settings.flipbookColumns;
    std::int64_t k = 0;
    // With fewer than two frames, every particle shows frame 0.
    if (frames < 2) {
        out.frame = 0.0f;
        return true;
    }
    switch (settings.flipbookMode) {
    case FLIPBOOK_BY_AGE:
        // With 16 frames, t = 0.5 gives 8, and t = 1 gives 16, which is capped to 15.
        k = std::min(static_cast<std::int64_t>(t * static_cast<float>(frames)), frames - 1);
        break;
    case FLIPBOOK_BY_RATE:
        // An age of 1.3 at 10 frames a second gives 13, then 13 mod 16 = 13.
        k = static_cast<std::int64_t>(
            std::fmod(age * static_cast<double>(settings.flipbookFramesPerSecond), static_cast<double>(frames)));
        break;
    case FLIPBOOK_RANDOM:
        // The stored random frame is used as it is, and the random start offset is not added.
        out.frame = r.randomFrame;
        return true;
    }
    if (settings.flipbookRandomStart)
        k += static_cast<std::int64_t>(r.randomFrame);
    // The modulo wraps the random start offset: 15 + 3 = 18 becomes 2 with 16 frames.
    out.frame = static_cast<float>(k % frames);
    return true;
}

// `out` needs room for one entry per record. Live particles are packed at its front, evaluated at
// the last step done, and the return value is how many there are.
int ComputedLayer::EvaluateAll(float blendFactor, ComputedParticle* out) const
{
    int count = 0;
    for (const BirthRecord& record : records)
        if (Evaluate(record, static_cast<double>(stepsDone), blendFactor, out[count]))
            ++count;
    return count;
}

// Uses the same live test as Evaluate, without computing any state.
int ComputedLayer::LiveCount() const
{
    const double now = static_cast<double>(stepsDone);
    int count = 0;
    for (const BirthRecord& r : records)
        count += r.birthStep <= now && now < r.deathStep;
    return count;
}
