#pragma once

// Marks the loops of an effect step that run over whole arrays of particles.
// On x86-64 each is built twice, plain and for AVX2, and the one the
// processor can run is chosen when the program starts. AVX2 here does not
// bring FMA: every product and sum is rounded on its own, as in the plain
// build, so both give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define EFFECT_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define EFFECT_KERNEL
#endif
