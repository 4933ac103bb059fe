/*
 * Gradient noise on a unit lattice, one or three channels at a point. Channel clamps the
 * coordinates, finds the lattice cell around the point and hashes each of its eight corners
 * through an EffectRandom to pick one of twelve gradients. It dots each gradient with the point's
 * offset from that corner and blends the eight results with faded weights. Sample reads the first
 * channel; SampleVector reads all three, whose generators share the seed but differ in stream.
 */
#include "EffectNoise.h"

#include <cmath>

namespace {

// Coordinates past this bound are held at it, so the floor of any coordinate fits the int64 cast
// in Channel.
const float LIMIT = 1.0e6f;

float Clamped(float v)
{
    // A NaN fails both comparisons below and would pass through unchanged, so it is turned into 0
    // here first.
    if (std::isnan(v))
        return 0.0f;
    return v < -LIMIT ? -LIMIT : (v > LIMIT ? LIMIT : v);
}

// 6t^5 - 15t^4 + 10t^3: 0 and 1 at the ends with flat first and second
// derivatives, so the field has no creases at the lattice planes.
float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The twelve directions to the edges' midpoints of a cube.
const float GRADIENTS[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

// The contribution of lattice point (ix, iy, iz) at the offset (dx, dy, dz)
// from it.
float Corner(const EffectRandom& hash, std::int64_t ix, std::int64_t iy, std::int64_t iz, float dx, float dy,
             float dz)
{
    // Folds the three lattice coordinates into one counter for BitsAt; negative coordinates wrap
    // to large unsigned values, which is well defined.
    std::uint64_t n = static_cast<std::uint64_t>(ix) * 0x8CB92BA72F3D8DD7ull ^
                      static_cast<std::uint64_t>(iy) * 0xD6E8FEB86659FD93ull ^
                      static_cast<std::uint64_t>(iz) * 0xA0761D6478BD642Full;
    // BitsAt is a pure function of the channel's key and n, so a corner gets the same gradient on
    // every call; the remainder picks one of the twelve.
    const float* g = GRADIENTS[hash.BitsAt(n) % 12];
    // The offset is zero at the corner itself, which is why the field is 0 on every lattice point.
    return g[0] * dx + g[1] * dy + g[2] * dz;
}

}

// Streams 0, 1 and 2 give the three channels different keys from one seed.
EffectNoise::EffectNoise(std::uint64_t seed)
    : channels{EffectRandom(seed, 0), EffectRandom(seed, 1), EffectRandom(seed, 2)}
{
}

float EffectNoise::Channel(const EffectRandom& hash, float x, float y, float z)
{
    x = Clamped(x);
    y = Clamped(y);
    z = Clamped(z);
    // Floor rather than truncation keeps the offset in [0, 1) for negative coordinates: x = -0.25
    // gives fx = -1 and dx = 0.75.
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    std::int64_t ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy),
                 iz = static_cast<std::int64_t>(fz);
    float dx = x - fx, dy = y - fy, dz = z - fz;
    float u = Fade(dx), v = Fade(dy), w = Fade(dz);
    // The digits of x00..x11 are the corners' y and z steps; each of these lines blends a pair of
    // corners along x.
    float x00 = Lerp(Corner(hash, ix, iy, iz, dx, dy, dz), Corner(hash, ix + 1, iy, iz, dx - 1, dy, dz), u);
    float x10 = Lerp(Corner(hash, ix, iy + 1, iz, dx, dy - 1, dz), Corner(hash, ix + 1, iy + 1, iz, dx - 1, dy - 1, dz), u);
    float x01 = Lerp(Corner(hash, ix, iy, iz + 1, dx, dy, dz - 1), Corner(hash, ix + 1, iy, iz + 1, dx - 1, dy, dz - 1), u);
    float x11 = Lerp(Corner(hash, ix, iy + 1, iz + 1, dx, dy - 1, dz - 1),
                     Corner(hash, ix + 1, iy + 1, iz + 1, dx - 1, dy - 1, dz - 1), u);
    // Blends along y, then z. At dx = dy = dz = 0.5 each Fade gives 0.5, so the result is the
    // plain mean of the eight corners.
    return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

float EffectNoise::Sample(float x, float y, float z) const
{
    return Channel(channels[0], x, y, z);
}

Vector3 EffectNoise::SampleVector(float x, float y, float z) const
{
    return Vector3(Channel(channels[0], x, y, z), Channel(channels[1], x, y, z), Channel(channels[2], x, y, z));
}
