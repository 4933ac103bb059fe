// The colour conversion of JpegPixels.cpp with 8-float AVX vectors. Built
// with -mavx2 and without FMA, so every product and sum rounds as in the
// plain path; called only when the processor has AVX2.
#include "render/image/JpegPixels.h"

#if defined(__AVX2__)
#include <immintrin.h>

int JpegYCbCrToRgbaAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba)
{
    const __m256 crToR = _mm256_set1_ps(kJpegCrToR), cbToG = _mm256_set1_ps(kJpegCbToG);
    const __m256 crToG = _mm256_set1_ps(kJpegCrToG), cbToB = _mm256_set1_ps(kJpegCbToB);
    const __m256i offset = _mm256_set1_epi32(128);
    const __m256i opaque = _mm256_set1_epi32(255);
    // Within each 128-bit half the packed bytes are R0-3 G0-3 B0-3 A0-3;
    // this puts them in pixel order.
    const __m256i toPixels =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3,
                         7, 11, 15);
    auto load = [](const uint8_t* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    };
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256 luma = _mm256_cvtepi32_ps(load(y + x));
        const __m256 blue = _mm256_cvtepi32_ps(_mm256_sub_epi32(load(cb + x), offset));
        const __m256 red = _mm256_cvtepi32_ps(_mm256_sub_epi32(load(cr + x), offset));
        const __m256i r = _mm256_cvttps_epi32(_mm256_add_ps(luma, _mm256_mul_ps(crToR, red)));
        const __m256i g = _mm256_cvttps_epi32(
            _mm256_sub_ps(_mm256_sub_ps(luma, _mm256_mul_ps(cbToG, blue)), _mm256_mul_ps(crToG, red)));
        const __m256i b = _mm256_cvttps_epi32(_mm256_add_ps(luma, _mm256_mul_ps(cbToB, blue)));
        // Saturating packs clamp to 0..255 as the plain path does.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(r, g), _mm256_packs_epi32(b, opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + 4 * x), _mm256_shuffle_epi8(bytes, toPixels));
    }
    return x;
}

#endif
