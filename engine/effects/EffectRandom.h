#pragma once

#include <cstdint>

// Counter-based random numbers for effects: the n-th value of a generator is
// a pure function of (seed, stream, n), so a sequence never depends on a
// global state, on the clock or on another generator, and any value can be
// reached without drawing the ones before it. The mix is a 64-bit integer
// hash, so the same numbers come out on every machine.
class EffectRandom {
public:
    EffectRandom() = default;
    EffectRandom(std::uint64_t seed, std::uint64_t stream);

    // The raw 64 bits at counter n, without moving the counter.
    std::uint64_t BitsAt(std::uint64_t n) const;
    // The next 64 bits; moves the counter by one.
    std::uint64_t NextBits() { return BitsAt(counter++); }
    // Uniform in [0, 1): 24 random bits, exact in a float.
    float Next01() { return static_cast<float>(NextBits() >> 40) * (1.0f / 16777216.0f); }
    // Uniform in [low, high) (low when both are equal; the ends may come in
    // either order).
    float Range(float low, float high) { return low + (high - low) * Next01(); }

    std::uint64_t Counter() const { return counter; }
    void SetCounter(std::uint64_t n) { counter = n; }

private:
    std::uint64_t key = 0;
    std::uint64_t counter = 0;
};
