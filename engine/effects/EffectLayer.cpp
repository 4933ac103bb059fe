#include "EffectLayer.h"

#include "EffectKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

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
EFFECT_KERNEL
void AddScaled(float* __restrict x, const float* __restrict v, float s, int count)
{
    for (int i = 0; i < count; ++i)
        x[i] += v[i] * s;
}

// x += v * (c * s)
EFFECT_KERNEL
void AddScaledBy(float* __restrict x, const float* __restrict v, const float* __restrict c, float s, int count)
{
    for (int i = 0; i < count; ++i)
        x[i] += v[i] * (c[i] * s);
}

// previous = x, then x += v * s; and the same with x += v * (c * s). The
// compiler is told not to split the copy off into a memcpy of its own, which
// would read x a second time.
#define EFFECT_ONE_PASS __attribute__((optimize("no-tree-loop-distribute-patterns")))

EFFECT_KERNEL EFFECT_ONE_PASS
void Move(float* __restrict previous, float* __restrict x, const float* __restrict v, float s, int count)
{
    for (int i = 0; i < count; ++i) {
        previous[i] = x[i];
        x[i] += v[i] * s;
    }
}

EFFECT_KERNEL EFFECT_ONE_PASS
void MoveBy(float* __restrict previous, float* __restrict x, const float* __restrict v, const float* __restrict c,
            float s, int count)
{
    for (int i = 0; i < count; ++i) {
        previous[i] = x[i];
        x[i] += v[i] * (c[i] * s);
    }
}

// out = a
EFFECT_KERNEL
void Copy(float* __restrict out, const float* __restrict a, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i];
}

// out = a * b
EFFECT_KERNEL
void Multiply(float* __restrict out, const float* __restrict a, const float* __restrict b, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] * b[i];
}

// out *= a
EFFECT_KERNEL
void MultiplyBy(float* __restrict out, const float* __restrict a, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] *= a[i];
}

// out *= factor
EFFECT_KERNEL
void ScaleBy(float* __restrict out, float factor, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] *= factor;
}

// out = min(age * inverseLife, 1)
EFFECT_KERNEL
void Fractions(float* __restrict out, const float* __restrict age, const float* __restrict inverseLife, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = std::min(age[i] * inverseLife[i], 1.0f);
}

// True when any age has reached its life.
bool AnyDead(const float* __restrict age, const float* __restrict life, int count)
{
    int dead = 0;
    for (int i = 0; i < count; ++i)
        dead |= age[i] >= life[i];
    return dead != 0;
}

// age += h, and true when any age has then reached its life.
EFFECT_KERNEL
bool AgeAndFindDeaths(float* __restrict age, const float* __restrict life, float h, int count)
{
    int dead = 0;
    for (int i = 0; i < count; ++i) {
        age[i] += h;
        dead |= age[i] >= life[i];
    }
    return dead != 0;
}

}

// The lowest v - r and the highest v + r with r = |size| / sqrt(2) over the
// particles still alive (age below life), per axis in eight independent
// lanes (particle i in lane i % 8) so that the comparisons do not wait on
// each other. Only the last run may end part way; its odd ones go to lane 0.
// Lowest and highest are exact whatever the order, so the box is the same bit
// for bit however the particles were split into runs.
class EffectLayer::Extents {
public:
    static const int LANES = 8;

    Extents()
    {
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < LANES; ++k) {
                lo[axis][k] = std::numeric_limits<float>::infinity();
                hi[axis][k] = -std::numeric_limits<float>::infinity();
            }
    }

    // `sizeStride` 0 takes size[0] for every particle (a uniform size).
    void Add(const float* const p[3], const float* size, int sizeStride, const float* age, const float* life,
             int begin, int end)
    {
        for (int axis = 0; axis < 3; ++axis)
            AddAxis(p[axis], size, sizeStride, age, life, begin, end, lo[axis], hi[axis]);
    }

    EffectBox Box() const
    {
        float low[3], high[3];
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = lo[axis][0];
            high[axis] = hi[axis][0];
            for (int k = 1; k < LANES; ++k) {
                low[axis] = std::min(low[axis], lo[axis][k]);
                high[axis] = std::max(high[axis], hi[axis][k]);
            }
        }
        EffectBox box;
        box.min = Vector3(low[0], low[1], low[2]);
        box.max = Vector3(high[0], high[1], high[2]);
        box.empty = false;
        return box;
    }

private:
    // The whole runs of lanes: one vector of eight lanes for the lowest and
    // one for the highest (two halves each without AVX). a < b ? a : b is
    // the comparison std::min makes, and std::max with the sides swapped; a
    // dead particle gives infinities that change neither.
    EFFECT_KERNEL
    static void AddLanes(const float* v, const float* size, int sizeStride, const float* age, const float* life,
                         int begin, int end, float* lanesLow, float* lanesHigh)
    {
        typedef float Float8 __attribute__((vector_size(32)));
        typedef std::int32_t Int8 __attribute__((vector_size(32)));
        const float c = 0.70710678f;
        const float inf = std::numeric_limits<float>::infinity();
        const Float8 scale = {c, c, c, c, c, c, c, c};
        const Float8 far = {inf, inf, inf, inf, inf, inf, inf, inf};
        Float8 lo, hi;
        std::memcpy(&lo, lanesLow, sizeof lo);
        std::memcpy(&hi, lanesHigh, sizeof hi);
        for (int i = begin; i + LANES <= end; i += LANES) {
            Int8 bits;
            if (sizeStride != 0) {
                std::memcpy(&bits, size + i, sizeof bits);
            } else {
                std::int32_t one;
                std::memcpy(&one, size, sizeof one);
                bits = Int8{one, one, one, one, one, one, one, one};
            }
            bits &= 0x7fffffff; // |size|, as std::fabs makes it
            Float8 r, at, a, l;
            std::memcpy(&r, &bits, sizeof r);
            r *= scale;
            std::memcpy(&at, v + i, sizeof at);
            std::memcpy(&a, age + i, sizeof a);
            std::memcpy(&l, life + i, sizeof l);
            const Int8 dead = a >= l;
            const Float8 low = dead ? far : at - r, high = dead ? -far : at + r;
            lo = low < lo ? low : lo;
            hi = hi < high ? high : hi;
        }
        std::memcpy(lanesLow, &lo, sizeof lo);
        std::memcpy(lanesHigh, &hi, sizeof hi);
    }

    static void AddAxis(const float* v, const float* size, int sizeStride, const float* age, const float* life,
                        int begin, int end, float* lanesLow, float* lanesHigh)
    {
        const float cornerScale = 0.70710678f;
        AddLanes(v, size, sizeStride, age, life, begin, end, lanesLow, lanesHigh);
        for (int i = begin + (end - begin) / LANES * LANES; i < end; ++i) {
            if (age[i] >= life[i])
                continue;
            const float r = std::fabs(size[i * sizeStride]) * cornerScale;
            lanesLow[0] = std::min(lanesLow[0], v[i] - r);
            lanesHigh[0] = std::max(lanesHigh[0], v[i] + r);
        }
    }

    float lo[3][LANES];
    float hi[3][LANES];
};

EffectLayer::EffectLayer(const LayerSettings& given, std::uint64_t seed, int index, int stepsPerSecond,
                         bool startedByEvents)
    : settings(given), pool(ComputedLayer::Wanted(given, startedByEvents) ? 0 : given.capacity),
      random(seed, static_cast<std::uint64_t>(index)),
      events(given.eventKinds != 0 ? given.eventCapacity : 0)
{
    LayerSettings& s = settings;
    s.capacity = ComputedLayer::Wanted(given) ? std::max(given.capacity, 0) : pool.Capacity();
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
    EffectTrails::MakeSafe(s);
    trails = EffectTrails(s);
    s.restitution = std::clamp(Finite(s.restitution, 0.0f), 0.0f, 1.0f);
    s.friction = std::clamp(Finite(s.friction, 0.0f), 0.0f, 1.0f);
    collision = EffectCollision(s.colliders, s.collisionResponse, s.restitution, s.friction,
                                std::min(pool.Capacity(), RUN));
    fractions.assign(static_cast<std::size_t>(std::min(pool.Capacity(), RUN)), 0.0f);
    curveValues.assign(fractions.size(), 0.0f);
    deaths.assign(static_cast<std::size_t>(pool.Capacity()), 0);
    deathFillers.assign(deaths.size(), 0);
    FindUniformAttributes();
    for (const EffectForce& force : s.forces)
        forcesMovePositions = forcesMovePositions || ForceMovesPositions(force);
    EffectRandom noiseSeeds(seed, NOISE_STREAM + static_cast<std::uint64_t>(index));
    for (std::size_t f = 0; f < s.forces.size(); ++f)
        noises.emplace_back(noiseSeeds.BitsAt(f));
    if (s.computed) {
        computedRefusal = ComputedLayer::Refusal(s, startedByEvents);
        if (computedRefusal == nullptr)
            computed = ComputedLayer(s, std::clamp(stepsPerSecond, 1, 100000));
    }
}

void EffectLayer::Reset()
{
    pool.Clear();
    random.SetCounter(0);
    bounds = EffectBox();
    events.Clear();
    trails.Clear();
    stopped = false;
    if (computed.Active())
        computed.Reset();
}

void EffectLayer::RecordEvent(EffectEventKind kind, int index, const Vector3& normal)
{
    if (!(settings.eventKinds & (1u << kind)))
        return;
    EffectEvent event;
    event.kind = kind;
    event.position = Vector3(pool.Data(ATTRIBUTE_POSITION_X)[index], pool.Data(ATTRIBUTE_POSITION_Y)[index],
                             pool.Data(ATTRIBUTE_POSITION_Z)[index]);
    event.velocity = Vector3(pool.Data(ATTRIBUTE_VELOCITY_X)[index], pool.Data(ATTRIBUTE_VELOCITY_Y)[index],
                             pool.Data(ATTRIBUTE_VELOCITY_Z)[index]);
    event.normal = normal;
    event.color = EffectColor{pool.Data(ATTRIBUTE_RED)[index], pool.Data(ATTRIBUTE_GREEN)[index],
                              pool.Data(ATTRIBUTE_BLUE)[index], pool.Data(ATTRIBUTE_ALPHA)[index]};
    events.Add(event);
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
    if (pool.Count() > 0 || computed.AnyAlive())
        return false;
    if (stopped)
        return true;
    const bool oneShot = settings.duration > 0.0f && !settings.looping;
    return oneShot && EmissionTime(stepsDone, stepsPerSecond) >= settings.duration;
}

int EffectLayer::SpawnChildren(int count, const EffectEvent& event, const EffectSubEmitter& link)
{
    const int before = pool.Count();
    Spawn(count, event.position, &event, &link);
    return pool.Count() - before;
}

void EffectLayer::StartValues(const Vector3& origin, const EffectEvent* event, const EffectSubEmitter* link,
                              float values[ATTRIBUTE_COUNT])
{
    const float frames = static_cast<float>(frameCount);
    ShapeSample start = SampleShape(settings.shape, random);
    // The start values in a fixed order, each drawing its numbers.
    float life = settings.life.Sample(random);
    float speed = settings.speed.Sample(random);
    float size = settings.size.Sample(random);
    float rotation = settings.rotation.Sample(random);
    float rotationSpeed = settings.rotationSpeed.Sample(random);
    EffectColor color = settings.color.Sample(random);
    float frame = std::min(std::floor(random.Next01() * frames), frames - 1.0f);
    Vector3 velocity(start.direction.x * speed, start.direction.y * speed, start.direction.z * speed);
    if (event)
        InheritFromParent(*link, *event, velocity, color);

    float* v = values;
    v[ATTRIBUTE_POSITION_X] = v[ATTRIBUTE_PREVIOUS_X] = origin.x + start.position.x;
    v[ATTRIBUTE_POSITION_Y] = v[ATTRIBUTE_PREVIOUS_Y] = origin.y + start.position.y;
    v[ATTRIBUTE_POSITION_Z] = v[ATTRIBUTE_PREVIOUS_Z] = origin.z + start.position.z;
    v[ATTRIBUTE_VELOCITY_X] = velocity.x;
    v[ATTRIBUTE_VELOCITY_Y] = velocity.y;
    v[ATTRIBUTE_VELOCITY_Z] = velocity.z;
    v[ATTRIBUTE_AGE] = 0.0f;
    life = life > 0.0f ? life : 0.0f;
    v[ATTRIBUTE_LIFE] = life;
    v[ATTRIBUTE_INVERSE_LIFE] = life > 0.0f ? 1.0f / life : 0.0f;
    v[ATTRIBUTE_START_SIZE] = v[ATTRIBUTE_SIZE] = size;
    v[ATTRIBUTE_ROTATION] = rotation;
    v[ATTRIBUTE_START_ROTATION_SPEED] = v[ATTRIBUTE_ROTATION_SPEED] = rotationSpeed;
    v[ATTRIBUTE_START_RED] = v[ATTRIBUTE_RED] = color.r;
    v[ATTRIBUTE_START_GREEN] = v[ATTRIBUTE_GREEN] = color.g;
    v[ATTRIBUTE_START_BLUE] = v[ATTRIBUTE_BLUE] = color.b;
    v[ATTRIBUTE_START_ALPHA] = v[ATTRIBUTE_ALPHA] = color.a;
    v[ATTRIBUTE_RANDOM_FRAME] = frame;
    v[ATTRIBUTE_FRAME] = 0.0f;
    v[ATTRIBUTE_STUCK] = 0.0f;
}

void EffectLayer::Spawn(int count, const Vector3& origin, const EffectEvent* event, const EffectSubEmitter* link)
{
    float values[ATTRIBUTE_COUNT];
    for (int n = 0; n < count; ++n) {
        int i = pool.Add();
        if (i < 0)
            return;
        StartValues(origin, event, link, values);
        for (int k = 0; k < varyingCount; ++k)
            pool.Data(varying[k])[i] = values[varying[k]];
        trails.Born(i, Vector3(values[ATTRIBUTE_POSITION_X], values[ATTRIBUTE_POSITION_Y], values[ATTRIBUTE_POSITION_Z]));
        RecordEvent(EVENT_BIRTH, i);
    }
}

// The attributes that hold one value for every particle of this layer are
// made uniform in the pool: set once here, never written or moved again.
void EffectLayer::FindUniformAttributes()
{
    const LayerSettings& s = settings;
    auto constant = [](const ValueRange& range) { return range.low == range.high && std::isfinite(range.low); };
    const EffectColor &low = s.color.low, &high = s.color.high;
    const bool constantColor = low.r == high.r && low.g == high.g && low.b == high.b && low.a == high.a &&
                               std::isfinite(low.r) && std::isfinite(low.g) && std::isfinite(low.b) &&
                               std::isfinite(low.a);
    const bool constantSpin = constant(s.rotationSpeed) && s.rotationSpeedOverLife.IsEmpty();
    bool uniform[ATTRIBUTE_COUNT] = {};
    uniform[ATTRIBUTE_LIFE] = uniform[ATTRIBUTE_INVERSE_LIFE] = constant(s.life);
    uniform[ATTRIBUTE_START_SIZE] = constant(s.size);
    uniform[ATTRIBUTE_SIZE] = constant(s.size) && s.sizeOverLife.IsEmpty();
    uniform[ATTRIBUTE_START_ROTATION_SPEED] = constant(s.rotationSpeed);
    uniform[ATTRIBUTE_ROTATION_SPEED] = constantSpin;
    uniform[ATTRIBUTE_ROTATION] = constant(s.rotation) && constantSpin && s.rotationSpeed.low == 0.0f;
    uniform[ATTRIBUTE_START_RED] = uniform[ATTRIBUTE_START_GREEN] = uniform[ATTRIBUTE_START_BLUE] =
        uniform[ATTRIBUTE_START_ALPHA] = constantColor;
    uniform[ATTRIBUTE_RED] = uniform[ATTRIBUTE_GREEN] = uniform[ATTRIBUTE_BLUE] =
        constantColor && !s.colorOverLife.HasColorKeys();
    uniform[ATTRIBUTE_ALPHA] = constantColor && !s.colorOverLife.HasAlphaKeys();
    uniform[ATTRIBUTE_FRAME] = uniform[ATTRIBUTE_RANDOM_FRAME] = frameCount == 1;
    uniform[ATTRIBUTE_STUCK] = s.colliders.empty() || s.collisionResponse != COLLISION_STICK;

    // The values a particle would start with; the uniform ones are the same
    // for every draw, so a generator of its own leaves the layer's sequence
    // untouched.
    EffectRandom scratch(0, 0);
    std::swap(scratch, random);
    float values[ATTRIBUTE_COUNT];
    StartValues(Vector3(), nullptr, nullptr, values);
    std::swap(scratch, random);
    varyingCount = 0;
    for (int a = 0; a < ATTRIBUTE_COUNT; ++a) {
        const ParticleAttribute attribute = static_cast<ParticleAttribute>(a);
        if (uniform[a])
            pool.SetUniform(attribute, values[a]);
        else
            varying[varyingCount++] = attribute;
    }
}

void EffectLayer::KeepColorPerParticle()
{
    const ParticleAttribute colors[] = {ATTRIBUTE_START_RED, ATTRIBUTE_START_GREEN, ATTRIBUTE_START_BLUE,
                                        ATTRIBUTE_START_ALPHA, ATTRIBUTE_RED, ATTRIBUTE_GREEN,
                                        ATTRIBUTE_BLUE, ATTRIBUTE_ALPHA};
    for (ParticleAttribute attribute : colors)
        if (pool.IsUniform(attribute)) {
            pool.SetVarying(attribute);
            varying[varyingCount++] = attribute;
        }
}

void EffectLayer::Step(std::int64_t step, int stepsPerSecond, const Vector3& origin)
{
    BeginStep(step, stepsPerSecond, origin);
    FinishStep(stepsPerSecond);
}

void EffectLayer::BeginStep(std::int64_t step, int stepsPerSecond, const Vector3& origin)
{
    events.Clear();
    collision.Place(origin);
    if (computed.Active()) {
        computed.Step(*this, step, stepsPerSecond, origin);
        bounds = computed.Bounds();
        return;
    }
    if (!stopped) {
        double wanted = SpawnCount(EmissionTime(step - 1, stepsPerSecond), EmissionTime(step, stepsPerSecond));
        double room = pool.Capacity() - pool.Count();
        Spawn(static_cast<int>(std::min(wanted, room)), origin);
    }
}

void EffectLayer::FinishStep(int stepsPerSecond)
{
    // A computed layer did all of its step in BeginStep.
    if (computed.Active())
        return;
    const float h = 1.0f / static_cast<float>(stepsPerSecond);

    // One pass over the particles, a run of them at a time, so that each
    // run's arrays are read from memory once and stay in the cache for all
    // the work on them, the box of the survivors included. The dead are
    // listed as they are found and removed at the end.
    const int count = pool.Count();
    const float* const p[3] = {pool.Data(ATTRIBUTE_POSITION_X), pool.Data(ATTRIBUTE_POSITION_Y),
                               pool.Data(ATTRIBUTE_POSITION_Z)};
    const float* size = pool.Data(ATTRIBUTE_SIZE);
    const float* age = pool.Data(ATTRIBUTE_AGE);
    const float* life = pool.Data(ATTRIBUTE_LIFE);
    Extents extents;
    deadCount = 0;
    for (int begin = 0; begin < count; begin += RUN) {
        const int end = std::min(begin + RUN, count);
        StepRun(begin, end - begin, h);
        extents.Add(p, size, pool.IsUniform(ATTRIBUTE_SIZE) ? 0 : 1, age, life, begin, end);
    }
    if (deadCount > 0)
        RemoveDead();
    trails.Record(pool, h);
    if (pool.Count() == 0) {
        bounds = EffectBox();
        return;
    }
    bounds = extents.Box();
    bounds.Add(trails.Box());
}

// Everything of a step but the deaths for particles [begin, begin + count):
// the forces in order, motion, turning, ageing, then size, colour and
// flipbook frame at the life fraction the step ends with. The particles that
// reach their life are added to the list of the dead.
void EffectLayer::StepRun(int begin, int count, float h)
{
    auto data = [&](ParticleAttribute attribute) { return pool.Data(attribute) + begin; };
    float* px = data(ATTRIBUTE_POSITION_X);
    float* py = data(ATTRIBUTE_POSITION_Y);
    float* pz = data(ATTRIBUTE_POSITION_Z);
    float* qx = data(ATTRIBUTE_PREVIOUS_X);
    float* qy = data(ATTRIBUTE_PREVIOUS_Y);
    float* qz = data(ATTRIBUTE_PREVIOUS_Z);
    // The positions before the step are kept as the motion reads them,
    // unless a force moves the particles first.
    if (forcesMovePositions) {
        Copy(qx, px, count);
        Copy(qy, py, count);
        Copy(qz, pz, count);
    }

    float* vx = data(ATTRIBUTE_VELOCITY_X);
    float* vy = data(ATTRIBUTE_VELOCITY_Y);
    float* vz = data(ATTRIBUTE_VELOCITY_Z);
    const ForceTargets targets{px, py, pz, vx, vy, vz, count};
    for (std::size_t f = 0; f < settings.forces.size(); ++f)
        ApplyForce(settings.forces[f], noises[f], h, targets);

    // Motion and turning use the life fraction at the start of the step.
    float* t = fractions.data();
    float* curve = curveValues.data();
    float* age = data(ATTRIBUTE_AGE);
    const float* inverseLife = data(ATTRIBUTE_INVERSE_LIFE);
    if (!settings.speedOverLife.IsEmpty() || !settings.rotationSpeedOverLife.IsEmpty())
        Fractions(t, age, inverseLife, count);
    if (forcesMovePositions && settings.speedOverLife.IsEmpty()) {
        AddScaled(px, vx, h, count);
        AddScaled(py, vy, h, count);
        AddScaled(pz, vz, h, count);
    } else if (settings.speedOverLife.IsEmpty()) {
        Move(qx, px, vx, h, count);
        Move(qy, py, vy, h, count);
        Move(qz, pz, vz, h, count);
    } else {
        settings.speedOverLife.EvaluateMany(t, curve, count);
        if (forcesMovePositions) {
            AddScaledBy(px, vx, curve, h, count);
            AddScaledBy(py, vy, curve, h, count);
            AddScaledBy(pz, vz, curve, h, count);
        } else {
            MoveBy(qx, px, vx, curve, h, count);
            MoveBy(qy, py, vy, curve, h, count);
            MoveBy(qz, pz, vz, curve, h, count);
        }
    }
    // Without a curve the rotation speed stays the start one it was born
    // with, and so do the size and the colour below.
    float* spin = data(ATTRIBUTE_ROTATION_SPEED);
    if (!settings.rotationSpeedOverLife.IsEmpty()) {
        settings.rotationSpeedOverLife.EvaluateMany(t, curve, count);
        Multiply(spin, data(ATTRIBUTE_START_ROTATION_SPEED), curve, count);
    }
    if (!pool.IsUniform(ATTRIBUTE_ROTATION))
        AddScaled(data(ATTRIBUTE_ROTATION), spin, h, count);
    if (!collision.IsEmpty())
        Collide(begin, count);

    if (AgeAndFindDeaths(age, data(ATTRIBUTE_LIFE), h, count))
        ListDead(age, data(ATTRIBUTE_LIFE), begin, count);

    Fractions(t, age, inverseLife, count);
    if (!settings.sizeOverLife.IsEmpty()) {
        settings.sizeOverLife.EvaluateMany(t, curve, count);
        Multiply(data(ATTRIBUTE_SIZE), data(ATTRIBUTE_START_SIZE), curve, count);
    }
    // A gradient without colour keys (or without alpha keys) gives 1 there:
    // those channels stay the start ones, as they were born.
    const Gradient& gradient = settings.colorOverLife;
    if (gradient.HasColorKeys()) {
        float* r = data(ATTRIBUTE_RED);
        float* g = data(ATTRIBUTE_GREEN);
        float* b = data(ATTRIBUTE_BLUE);
        gradient.EvaluateColorMany(t, r, g, b, count);
        MultiplyByStart(r, ATTRIBUTE_START_RED, begin, count);
        MultiplyByStart(g, ATTRIBUTE_START_GREEN, begin, count);
        MultiplyByStart(b, ATTRIBUTE_START_BLUE, begin, count);
    }
    if (gradient.HasAlphaKeys()) {
        float* a = data(ATTRIBUTE_ALPHA);
        gradient.EvaluateAlphaMany(t, a, count);
        MultiplyByStart(a, ATTRIBUTE_START_ALPHA, begin, count);
    }
    if (frameCount >= 2)
        Frames(t, age, data(ATTRIBUTE_RANDOM_FRAME), data(ATTRIBUTE_FRAME), count);
}

// out[i] *= the start value of particle begin + i; one number for all when
// the start value is uniform (a product with 1 changes nothing, bit for bit).
void EffectLayer::MultiplyByStart(float* out, ParticleAttribute start, int begin, int count)
{
    if (!pool.IsUniform(start)) {
        MultiplyBy(out, pool.Data(start) + begin, count);
        return;
    }
    const float factor = pool.Data(start)[0];
    if (factor != 1.0f)
        ScaleBy(out, factor, count);
}

// Adds the particles of a run [begin, begin + count) that have reached
// their life to the list of the dead, in order; `age` and `life` start at
// the run.
void EffectLayer::ListDead(const float* age, const float* life, int begin, int count)
{
    const int CHUNK = 8;
    for (int i = 0; i < count;) {
        // Past whole chunks of the living first, without a branch each.
        if (i + CHUNK <= count && !AnyDead(age + i, life + i, CHUNK)) {
            i += CHUNK;
            continue;
        }
        if (age[i] >= life[i])
            deaths[static_cast<std::size_t>(deadCount++)] = begin + i;
        ++i;
    }
}

void EffectLayer::Collide(int begin, int count)
{
    auto data = [&](ParticleAttribute attribute) { return pool.Data(attribute) + begin; };
    const CollisionTargets targets{data(ATTRIBUTE_POSITION_X), data(ATTRIBUTE_POSITION_Y), data(ATTRIBUTE_POSITION_Z),
                                   data(ATTRIBUTE_PREVIOUS_X), data(ATTRIBUTE_PREVIOUS_Y), data(ATTRIBUTE_PREVIOUS_Z),
                                   data(ATTRIBUTE_VELOCITY_X), data(ATTRIBUTE_VELOCITY_Y), data(ATTRIBUTE_VELOCITY_Z),
                                   data(ATTRIBUTE_AGE),        data(ATTRIBUTE_LIFE),       data(ATTRIBUTE_STUCK),
                                   count};
    const int hits = collision.Find(targets);
    // Each at its hit, with the velocity it hit with.
    if (settings.eventKinds & EVENT_MASK_COLLISION)
        for (int k = 0; k < hits; ++k)
            RecordEvent(EVENT_COLLISION, begin + collision.Hit(k).index, collision.Hit(k).normal);
    collision.Respond(targets, hits);
}

void EffectLayer::Frames(const float* t, const float* age, const float* randomFrame, float* frame, int count) const
{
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

// Deaths: the live particles from the end of the pool fill the places of
// the dead below the new count, the last live one into the first place, one
// attribute at a time.
void EffectLayer::RemoveDead()
{
    const int* dead = deaths.data();
    for (int k = 0; k < deadCount; ++k)
        RecordEvent(EVENT_DEATH, dead[k]);
    // The places below the new count are the first of the dead; as many live
    // particles lie at or above it, taken from the end down.
    const int count = pool.Count();
    const int newCount = count - deadCount;
    int* from = deathFillers.data();
    int moves = 0;
    int lastDead = deadCount - 1;
    int source = count - 1;
    for (; moves < deadCount && dead[moves] < newCount; ++moves) {
        while (lastDead >= 0 && dead[lastDead] == source) {
            --lastDead;
            --source;
        }
        from[moves] = source--;
    }
    trails.Remove(dead, deadCount, from, moves);
    pool.Move(dead, from, moves, newCount);
    deadCount = 0;
}
