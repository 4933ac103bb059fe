#include "EffectRandom.h"

namespace {

// A 64-bit finaliser with full avalanche: every input bit changes about half
// of the output bits.
std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;

}

EffectRandom::EffectRandom(std::uint64_t seed, std::uint64_t stream)
    : key(Mix(Mix(seed + GOLDEN) ^ (stream * 0xD1B54A32D192ED03ull + 1)))
{
}

std::uint64_t EffectRandom::BitsAt(std::uint64_t n) const
{
    return Mix(key + (n + 1) * GOLDEN);
}
