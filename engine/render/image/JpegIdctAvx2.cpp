// The inverse DCT with 8-float AVX vectors: all eight columns, then all
// eight rows, in one butterfly each. Built with -mavx2 (and without FMA, so
// nothing is fused); called only when the processor has AVX2.
#include "render/image/JpegIdct.h"

#include "render/image/JpegIdct8.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace {

struct Vec8 {
    __m256 v;
};
inline Vec8 operator+(Vec8 a, Vec8 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline Vec8 operator-(Vec8 a, Vec8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline Vec8 operator*(Vec8 a, float b) { return {_mm256_mul_ps(a.v, _mm256_set1_ps(b))}; }

inline __attribute__((always_inline)) void Transpose8(Vec8* m)
{
    __m256 t0 = _mm256_unpacklo_ps(m[0].v, m[1].v), t1 = _mm256_unpackhi_ps(m[0].v, m[1].v);
    __m256 t2 = _mm256_unpacklo_ps(m[2].v, m[3].v), t3 = _mm256_unpackhi_ps(m[2].v, m[3].v);
    __m256 t4 = _mm256_unpacklo_ps(m[4].v, m[5].v), t5 = _mm256_unpackhi_ps(m[4].v, m[5].v);
    __m256 t6 = _mm256_unpacklo_ps(m[6].v, m[7].v), t7 = _mm256_unpackhi_ps(m[6].v, m[7].v);
    __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    m[0].v = _mm256_permute2f128_ps(s0, s4, 0x20);
    m[1].v = _mm256_permute2f128_ps(s1, s5, 0x20);
    m[2].v = _mm256_permute2f128_ps(s2, s6, 0x20);
    m[3].v = _mm256_permute2f128_ps(s3, s7, 0x20);
    m[4].v = _mm256_permute2f128_ps(s0, s4, 0x31);
    m[5].v = _mm256_permute2f128_ps(s1, s5, 0x31);
    m[6].v = _mm256_permute2f128_ps(s2, s6, 0x31);
    m[7].v = _mm256_permute2f128_ps(s3, s7, 0x31);
}

} // namespace

void JpegIdctAvx2(const float* block, uint8_t* out, int stride)
{
    using JpegIdctButterfly::Idct8;
    using JpegIdctButterfly::kLimit;
    // Each vector is one row, so the butterfly over the rows transforms the
    // eight columns at once; transposed, the same for the rows.
    Vec8 rows[8], work[8];
    for (int row = 0; row < 8; ++row)
        rows[row].v = _mm256_loadu_ps(block + row * 8);
    Idct8(rows, work);
    Transpose8(work);
    Idct8(work, rows);
    Transpose8(rows);
    const __m256 low = _mm256_set1_ps(-kLimit), high = _mm256_set1_ps(kLimit);
    const __m256i bias = _mm256_set1_epi32(128);
    for (int row = 0; row < 8; row += 2) {
        __m256i a = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(rows[row].v, low), high));
        __m256i b = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(rows[row + 1].v, low), high));
        a = _mm256_add_epi32(_mm256_srai_epi32(a, 3), bias);
        b = _mm256_add_epi32(_mm256_srai_epi32(b, 3), bias);
        // Packing works within 128-bit halves: words hold a0-3 b0-3 | a4-7 b4-7.
        __m256i words = _mm256_packs_epi32(a, b);
        __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        // packed: a0-3 b0-3 a4-7 b4-7 as bytes.
        __m128i ordered = _mm_shuffle_epi32(packed, _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + row * stride), ordered);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (row + 1) * stride), _mm_unpackhi_epi64(ordered, ordered));
    }
}

#endif
