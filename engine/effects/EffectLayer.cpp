#include "EffectLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The noise field of each turbulence force comes from streams of the seed
// that the layers' particle streams (0, 1, 2, ...) never reach.
const std::uint64_t NOISE_STREAM = 0x6E6F697365000000ull;

// Frames per side of a flipbook at most, so that rows x columns stays exact
// in a float.
const int MAX_FLIPBOOK_SIDE = 1024;

// Looping cycles shorter than this are taken as this long, so that a step
// never has to walk through unbounded numbers of cycles.
const float MIN_CYCLE = 0.001f;

float Finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The loops of a step, each over arrays the compiler is told do not overlap
// (they are different attributes of one pool), so that they are vectorised
// without run-time overlap checks.

// x += v * s
void AddScaled(float* __restrict x, const float* __restrict v, float s, int count)
{
    for (int i = 0; i < count; ++i)
        x[i] += v[i] * s;
}

// x += v * (c * s)
void AddScaledBy(float* __restrict x, const float* __restrict v, const float* __restrict c, float s, int count)
{
    for (int i = 0; i < count; ++i)
        x[i] += v[i] * (c[i] * s);
}

// out = a * b
void Multiply(float* __restrict out, const float* __restrict a, const float* __restrict b, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] * b[i];
}

// out *= a
void MultiplyBy(float* __restrict out, const float* __restrict a, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] *= a[i];
}

// out = min(age * inverseLife, 1)
void Fractions(float* __restrict out, const float* __restrict age, const float* __restrict inverseLife, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = std::min(age[i] * inverseLife[i], 1.0f);
}

// The lowest v - r and the highest v + r with r = |size| / sqrt(2), kept in
// eight independent lanes so that the comparisons do not wait on each other.
void Extent(const float* __restrict v, const float* __restrict size, int count, float& low, float& high)
{
    const int LANES = 8;
    const float cornerScale = 0.70710678f;
    float lo[LANES], hi[LANES];
    for (int k = 0; k < LANES; ++k) {
        lo[k] = std::numeric_limits<float>::infinity();
        hi[k] = -lo[k];
    }
    int i = 0;
    for (; i + LANES <= count; i += LANES) {
        for (int k = 0; k < LANES; ++k) {
            const float r = std::fabs(size[i + k]) * cornerScale;
            lo[k] = std::min(lo[k], v[i + k] - r);
            hi[k] = std::max(hi[k], v[i + k] + r);
        }
    }
    for (; i < count; ++i) {
        const float r = std::fabs(size[i]) * cornerScale;
        lo[0] = std::min(lo[0], v[i] - r);
        hi[0] = std::max(hi[0], v[i] + r);
    }
    low = lo[0];
    high = hi[0];
    for (int k = 1; k < LANES; ++k) {
        low = std::min(low, lo[k]);
        high = std::max(high, hi[k]);
    }
}

}

EffectLayer::EffectLayer(const LayerSettings& given, std::uint64_t seed, int index)
    : settings(given), pool(given.capacity), random(seed, static_cast<std::uint64_t>(index))
{
    LayerSettings& s = settings;
    s.capacity = pool.Capacity();
    s.rate = s.rate > 0.0f && std::isfinite(s.rate) ? s.rate : 0.0f;
    s.duration = Finite(s.duration, 0.0f);
    if (s.looping && s.duration > 0.0f && s.duration < MIN_CYCLE)
        s.duration = MIN_CYCLE;
    s.startDelay = Finite(s.startDelay, 0.0f);
    for (EffectBurst& burst : s.bursts) {
        burst.count = std::max(burst.count, 0);
        burst.cycles = std::max(burst.cycles, 0);
        burst.time = Finite(burst.time, 0.0f);
        burst.interval = Finite(burst.interval, 0.0f);
    }
    s.flipbookRows = std::clamp(s.flipbookRows, 1, MAX_FLIPBOOK_SIDE);
    s.flipbookColumns = std::clamp(s.flipbookColumns, 1, MAX_FLIPBOOK_SIDE);
    s.flipbookFramesPerSecond = std::max(Finite(s.flipbookFramesPerSecond, 0.0f), 0.0f);
    frameCount = s.flipbookRows * s.flipbookColumns;
    EffectRandom noiseSeeds(seed, NOISE_STREAM + static_cast<std::uint64_t>(index));
    for (std::size_t f = 0; f < s.forces.size(); ++f)
        noises.emplace_back(noiseSeeds.BitsAt(f));
}

void EffectLayer::Reset()
{
    pool.Clear();
    random.SetCounter(0);
    bounds = EffectBox();
    stopped = false;
}

double EffectLayer::EmissionTime(std::int64_t step, int stepsPerSecond) const
{
    return static_cast<double>(step) / stepsPerSecond - settings.startDelay;
}

std::int64_t EffectLayer::BurstsInCycle(const EffectBurst& burst, double from, double to, double cycleLength)
{
    if (burst.cycles < 1 || burst.count < 1)
        return 0;
    if (!(burst.interval > 0.0f)) {
        double t = burst.time;
        return t >= from && t < to && t >= 0.0 && t < cycleLength ? burst.cycles : 0;
    }
    // The repetitions k with from <= time + k * interval < min(to, length),
    // found by division and then checked against that same sum, so that a
    // burst of many quick repetitions costs no more than one.
    const double time = burst.time, interval = burst.interval;
    auto firstAtOrAfter = [&](double x) {
        double guess = std::ceil((x - time) / interval);
        std::int64_t k = guess <= 0.0 ? 0 : (guess >= burst.cycles ? burst.cycles : static_cast<std::int64_t>(guess));
        while (k > 0 && time + static_cast<double>(k - 1) * interval >= x)
            --k;
        while (k < burst.cycles && time + static_cast<double>(k) * interval < x)
            ++k;
        return k;
    };
    const std::int64_t first = firstAtOrAfter(std::max(from, 0.0));
    const std::int64_t end = firstAtOrAfter(std::min(to, cycleLength));
    return end > first ? end - first : 0;
}

double EffectLayer::SpawnCount(double from, double to) const
{
    const double length = settings.duration;
    const bool endless = !(length > 0.0);
    const bool oneShot = !endless && !settings.looping;
    // The rate's particles up to emission time e: whole ones only, the
    // fraction waits for the next step. The allowance of a millionth keeps a
    // product that should be whole from falling just short of it through the
    // rounding of the float rate (0.7 per second is 0.69999999 as a float,
    // and 10 s of it must still give 7).
    auto emitted = [&](double e) {
        if (e <= 0.0)
            return 0.0;
        if (oneShot && e > length)
            e = length;
        return std::floor(settings.rate * e * (1.0 + 1e-6));
    };
    double count = emitted(to) - emitted(from);

    from = std::max(from, 0.0);
    if (to <= from)
        return count;
    for (const EffectBurst& burst : settings.bursts) {
        std::int64_t n = 0;
        if (endless) {
            n = BurstsInCycle(burst, from, to, std::numeric_limits<double>::infinity());
        } else if (oneShot) {
            n = BurstsInCycle(burst, from, to, length);
        } else {
            // Each repetition is counted in one cycle only (its time within the
            // cycle is below the length); one cycle more on each side keeps a
            // rounded quotient from leaving one out.
            std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(from / length) - 1);
            std::int64_t last = static_cast<std::int64_t>(to / length) + 1;
            for (std::int64_t c = first; c <= last; ++c)
                n += BurstsInCycle(burst, from - c * length, to - c * length, length);
        }
        count += static_cast<double>(n) * burst.count;
    }
    return count;
}

bool EffectLayer::IsFinished(std::int64_t stepsDone, int stepsPerSecond) const
{
    if (pool.Count() > 0)
        return false;
    if (stopped)
        return true;
    const bool oneShot = settings.duration > 0.0f && !settings.looping;
    return oneShot && EmissionTime(stepsDone, stepsPerSecond) >= settings.duration;
}

void EffectLayer::Spawn(int count, const Vector3& origin)
{
    const float frames = static_cast<float>(frameCount);
    for (int n = 0; n < count; ++n) {
        int i = pool.Add();
        if (i < 0)
            return;
        ShapeSample start = SampleShape(settings.shape, random);
        // The start values in a fixed order, each drawing its numbers.
        float life = settings.life.Sample(random);
        float speed = settings.speed.Sample(random);
        float size = settings.size.Sample(random);
        float rotation = settings.rotation.Sample(random);
        float rotationSpeed = settings.rotationSpeed.Sample(random);
        EffectColor color = settings.color.Sample(random);
        float frame = std::min(std::floor(random.Next01() * frames), frames - 1.0f);

        pool.Data(ATTRIBUTE_POSITION_X)[i] = origin.x + start.position.x;
        pool.Data(ATTRIBUTE_POSITION_Y)[i] = origin.y + start.position.y;
        pool.Data(ATTRIBUTE_POSITION_Z)[i] = origin.z + start.position.z;
        pool.Data(ATTRIBUTE_VELOCITY_X)[i] = start.direction.x * speed;
        pool.Data(ATTRIBUTE_VELOCITY_Y)[i] = start.direction.y * speed;
        pool.Data(ATTRIBUTE_VELOCITY_Z)[i] = start.direction.z * speed;
        pool.Data(ATTRIBUTE_AGE)[i] = 0.0f;
        life = life > 0.0f ? life : 0.0f;
        pool.Data(ATTRIBUTE_LIFE)[i] = life;
        pool.Data(ATTRIBUTE_INVERSE_LIFE)[i] = life > 0.0f ? 1.0f / life : 0.0f;
        pool.Data(ATTRIBUTE_START_SIZE)[i] = size;
        pool.Data(ATTRIBUTE_SIZE)[i] = size;
        pool.Data(ATTRIBUTE_ROTATION)[i] = rotation;
        pool.Data(ATTRIBUTE_START_ROTATION_SPEED)[i] = rotationSpeed;
        pool.Data(ATTRIBUTE_ROTATION_SPEED)[i] = rotationSpeed;
        pool.Data(ATTRIBUTE_START_RED)[i] = color.r;
        pool.Data(ATTRIBUTE_START_GREEN)[i] = color.g;
        pool.Data(ATTRIBUTE_START_BLUE)[i] = color.b;
        pool.Data(ATTRIBUTE_START_ALPHA)[i] = color.a;
        pool.Data(ATTRIBUTE_RED)[i] = color.r;
        pool.Data(ATTRIBUTE_GREEN)[i] = color.g;
        pool.Data(ATTRIBUTE_BLUE)[i] = color.b;
        pool.Data(ATTRIBUTE_ALPHA)[i] = color.a;
        pool.Data(ATTRIBUTE_RANDOM_FRAME)[i] = frame;
        pool.Data(ATTRIBUTE_FRAME)[i] = 0.0f;
    }
}

void EffectLayer::LifeFractions()
{
    Fractions(pool.Data(ATTRIBUTE_LIFE_FRACTION), pool.Data(ATTRIBUTE_AGE), pool.Data(ATTRIBUTE_INVERSE_LIFE),
              pool.Count());
}

void EffectLayer::Step(std::int64_t step, int stepsPerSecond, const Vector3& origin)
{
    const float h = 1.0f / static_cast<float>(stepsPerSecond);
    if (!stopped) {
        double wanted = SpawnCount(EmissionTime(step - 1, stepsPerSecond), EmissionTime(step, stepsPerSecond));
        double room = pool.Capacity() - pool.Count();
        Spawn(static_cast<int>(std::min(wanted, room)), origin);
    }

    int count = pool.Count();
    float* px = pool.Data(ATTRIBUTE_POSITION_X);
    float* py = pool.Data(ATTRIBUTE_POSITION_Y);
    float* pz = pool.Data(ATTRIBUTE_POSITION_Z);
    std::memcpy(pool.Data(ATTRIBUTE_PREVIOUS_X), px, sizeof(float) * count);
    std::memcpy(pool.Data(ATTRIBUTE_PREVIOUS_Y), py, sizeof(float) * count);
    std::memcpy(pool.Data(ATTRIBUTE_PREVIOUS_Z), pz, sizeof(float) * count);

    for (std::size_t f = 0; f < settings.forces.size(); ++f)
        ApplyForce(settings.forces[f], noises[f], h, pool);

    // Motion and turning use the life fraction at the start of the step.
    LifeFractions();
    const float* t = pool.Data(ATTRIBUTE_LIFE_FRACTION);
    float* curve = pool.Data(ATTRIBUTE_CURVE_VALUE);
    const float* vx = pool.Data(ATTRIBUTE_VELOCITY_X);
    const float* vy = pool.Data(ATTRIBUTE_VELOCITY_Y);
    const float* vz = pool.Data(ATTRIBUTE_VELOCITY_Z);
    if (settings.speedOverLife.IsEmpty()) {
        AddScaled(px, vx, h, count);
        AddScaled(py, vy, h, count);
        AddScaled(pz, vz, h, count);
    } else {
        settings.speedOverLife.EvaluateMany(t, curve, count);
        AddScaledBy(px, vx, curve, h, count);
        AddScaledBy(py, vy, curve, h, count);
        AddScaledBy(pz, vz, curve, h, count);
    }
    const float* startSpin = pool.Data(ATTRIBUTE_START_ROTATION_SPEED);
    float* spin = pool.Data(ATTRIBUTE_ROTATION_SPEED);
    float* rotation = pool.Data(ATTRIBUTE_ROTATION);
    if (settings.rotationSpeedOverLife.IsEmpty()) {
        std::memcpy(spin, startSpin, sizeof(float) * count);
    } else {
        settings.rotationSpeedOverLife.EvaluateMany(t, curve, count);
        Multiply(spin, startSpin, curve, count);
    }
    AddScaled(rotation, spin, h, count);

    float* age = pool.Data(ATTRIBUTE_AGE);
    for (int i = 0; i < count; ++i)
        age[i] += h;
    // Deaths: the last live particle takes the place of each one that died.
    const float* life = pool.Data(ATTRIBUTE_LIFE);
    for (int i = 0; i < pool.Count();) {
        if (age[i] >= life[i])
            pool.Remove(i);
        else
            ++i;
    }

    Appearance();
    UpdateBounds();
}

// Size, colour and flipbook frame at the life fraction the step ends with.
void EffectLayer::Appearance()
{
    LifeFractions();
    const int count = pool.Count();
    const float* t = pool.Data(ATTRIBUTE_LIFE_FRACTION);
    float* curve = pool.Data(ATTRIBUTE_CURVE_VALUE);

    const float* startSize = pool.Data(ATTRIBUTE_START_SIZE);
    float* size = pool.Data(ATTRIBUTE_SIZE);
    if (settings.sizeOverLife.IsEmpty()) {
        std::memcpy(size, startSize, sizeof(float) * count);
    } else {
        settings.sizeOverLife.EvaluateMany(t, curve, count);
        Multiply(size, startSize, curve, count);
    }

    const ParticleAttribute start[4] = {ATTRIBUTE_START_RED, ATTRIBUTE_START_GREEN, ATTRIBUTE_START_BLUE,
                                        ATTRIBUTE_START_ALPHA};
    const ParticleAttribute now[4] = {ATTRIBUTE_RED, ATTRIBUTE_GREEN, ATTRIBUTE_BLUE, ATTRIBUTE_ALPHA};
    if (settings.colorOverLife.IsEmpty()) {
        for (int c = 0; c < 4; ++c)
            std::memcpy(pool.Data(now[c]), pool.Data(start[c]), sizeof(float) * count);
    } else {
        settings.colorOverLife.EvaluateMany(t, pool.Data(ATTRIBUTE_RED), pool.Data(ATTRIBUTE_GREEN),
                                            pool.Data(ATTRIBUTE_BLUE), pool.Data(ATTRIBUTE_ALPHA), count);
        for (int c = 0; c < 4; ++c)
            MultiplyBy(pool.Data(now[c]), pool.Data(start[c]), count);
    }

    if (frameCount < 2)
        return;
    float* frame = pool.Data(ATTRIBUTE_FRAME);
    const float* randomFrame = pool.Data(ATTRIBUTE_RANDOM_FRAME);
    const float* age = pool.Data(ATTRIBUTE_AGE);
    const std::int64_t frames = frameCount;
    const bool randomStart = settings.flipbookRandomStart;
    switch (settings.flipbookMode) {
    case FLIPBOOK_BY_AGE:
        for (int i = 0; i < count; ++i) {
            std::int64_t k = std::min(static_cast<std::int64_t>(t[i] * frameCount), frames - 1);
            if (randomStart)
                k += static_cast<std::int64_t>(randomFrame[i]);
            frame[i] = static_cast<float>(k % frames);
        }
        break;
    case FLIPBOOK_BY_RATE: {
        // Whole frames passed; the age is taken round the flipbook first so
        // that a long life cannot overflow the count.
        const double fps = settings.flipbookFramesPerSecond;
        for (int i = 0; i < count; ++i) {
            std::int64_t k = static_cast<std::int64_t>(std::fmod(age[i] * fps, static_cast<double>(frames)));
            if (randomStart)
                k += static_cast<std::int64_t>(randomFrame[i]);
            frame[i] = static_cast<float>(k % frames);
        }
        break;
    }
    case FLIPBOOK_RANDOM:
        std::memcpy(frame, randomFrame, sizeof(float) * count);
        break;
    }
}

void EffectLayer::UpdateBounds()
{
    const int count = pool.Count();
    bounds = EffectBox();
    if (count == 0)
        return;
    const float* p[3] = {pool.Data(ATTRIBUTE_POSITION_X), pool.Data(ATTRIBUTE_POSITION_Y),
                         pool.Data(ATTRIBUTE_POSITION_Z)};
    const float* size = pool.Data(ATTRIBUTE_SIZE);
    float low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
        Extent(p[axis], size, count, low[axis], high[axis]);
    bounds.min = Vector3(low[0], low[1], low[2]);
    bounds.max = Vector3(high[0], high[1], high[2]);
    bounds.empty = false;
}
