#include "render/image/JpegIdct.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The butterfly constants of the AAN flow graph.
constexpr float kSqrt2 = 1.414213562f;
constexpr float kC2Sum = 1.847759065f;  // 2 cos(pi / 8)
constexpr float kC2Diff = 1.082392200f; // 2 (cos(pi / 8) - cos(3 pi / 8))
constexpr float kC6Sum = 2.613125930f;  // 2 (cos(pi / 8) + cos(3 pi / 8))

// One 8-point transform. T is float or a vector of floats: the same
// operations in the same order, so both paths round identically.
template <typename T>
inline void Idct8(const T* in, T* out)
{
    T tmp10 = in[0] + in[4];
    T tmp11 = in[0] - in[4];
    T tmp13 = in[2] + in[6];
    T tmp12 = (in[2] - in[6]) * kSqrt2 - tmp13;
    T even0 = tmp10 + tmp13;
    T even3 = tmp10 - tmp13;
    T even1 = tmp11 + tmp12;
    T even2 = tmp11 - tmp12;

    T z13 = in[5] + in[3];
    T z10 = in[5] - in[3];
    T z11 = in[1] + in[7];
    T z12 = in[1] - in[7];
    T odd7 = z11 + z13;
    T odd11 = (z11 - z13) * kSqrt2;
    T z5 = (z10 + z12) * kC2Sum;
    T odd10 = z5 - z12 * kC2Diff;
    T odd12 = z5 - z10 * kC6Sum;
    T odd6 = odd12 - odd7;
    T odd5 = odd11 - odd6;
    T odd4 = odd10 - odd5;

    out[0] = even0 + odd7;
    out[7] = even0 - odd7;
    out[1] = even1 + odd6;
    out[6] = even1 - odd6;
    out[2] = even2 + odd5;
    out[5] = even2 - odd5;
    out[3] = even3 + odd4;
    out[4] = even3 - odd4;
}

// Values far outside the sample range are limited first so the conversion to
// int is defined; the clamp to 0..255 gives the same byte either way.
constexpr float kLimit = 65536.0f;

inline uint8_t ToSample(float value)
{
    value = std::min(std::max(value, -kLimit), kLimit);
    int sample = (static_cast<int>(value) >> 3) + 128;
    return static_cast<uint8_t>(std::min(std::max(sample, 0), 255));
}

#if defined(__SSE2__)
struct Vec4 {
    __m128 v;
};
inline Vec4 operator+(Vec4 a, Vec4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Vec4 operator-(Vec4 a, Vec4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Vec4 operator*(Vec4 a, float b) { return {_mm_mul_ps(a.v, _mm_set1_ps(b))}; }

inline void Transpose4(Vec4& a, Vec4& b, Vec4& c, Vec4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }

// Transposes an 8 x 8 matrix held as rows of two halves (left[r], right[r]).
inline void Transpose8(Vec4* left, Vec4* right)
{
    Transpose4(left[0], left[1], left[2], left[3]);
    Transpose4(right[4], right[5], right[6], right[7]);
    Transpose4(right[0], right[1], right[2], right[3]);
    Transpose4(left[4], left[5], left[6], left[7]);
    for (int i = 0; i < 4; ++i)
        std::swap(right[i], left[4 + i]);
}
#endif

} // namespace

uint8_t JpegSample(float value) { return ToSample(value); }

float JpegIdctScale(int k)
{
    static const float scales[8] = {1.0f,        1.387039845f, 1.306562965f, 1.175875602f,
                                    1.0f,        0.785694958f, 0.541196100f, 0.275899379f};
    return scales[k & 7];
}

void JpegIdctPlain(const float* block, uint8_t* out, int stride)
{
    float work[64];
    float in[8], result[8];
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 8; ++row)
            in[row] = block[row * 8 + column];
        Idct8(in, result);
        for (int row = 0; row < 8; ++row)
            work[row * 8 + column] = result[row];
    }
    for (int row = 0; row < 8; ++row) {
        Idct8(work + row * 8, result);
        for (int column = 0; column < 8; ++column)
            out[row * stride + column] = ToSample(result[column]);
    }
}

void JpegIdct(const float* block, uint8_t* out, int stride)
{
#if defined(__SSE2__)
    // Columns: each vector holds four columns of one row, so one Idct8 on the
    // rows transforms four columns at once. Then transpose and do the rows
    // the same way: left[c] and right[c] then hold output column c for rows
    // 0-3 and 4-7.
    Vec4 left[8], right[8], resultLeft[8], resultRight[8];
    for (int row = 0; row < 8; ++row) {
        left[row].v = _mm_loadu_ps(block + row * 8);
        right[row].v = _mm_loadu_ps(block + row * 8 + 4);
    }
    Idct8(left, resultLeft);
    Idct8(right, resultRight);
    Transpose8(resultLeft, resultRight);
    Idct8(resultLeft, left);
    Idct8(resultRight, right);
    // Samples per column, as ToSample: values above the limit are cut to it;
    // values below -2^31 convert to INT_MIN, which ends at 0 as any negative
    // value does. Packing to 16 bits saturates at +-32767, beyond which every
    // value gives 0 or 255 anyway, so the shift and the bias work on words.
    const __m128 high = _mm_set1_ps(kLimit);
    const __m128i bias = _mm_set1_epi16(128);
    __m128i columns[8];
    for (int c = 0; c < 8; ++c) {
        __m128i top = _mm_cvttps_epi32(_mm_min_ps(left[c].v, high));
        __m128i bottom = _mm_cvttps_epi32(_mm_min_ps(right[c].v, high));
        columns[c] = _mm_add_epi16(_mm_srai_epi16(_mm_packs_epi32(top, bottom), 3), bias);
    }
    // Bytes: pairs of columns, then an 8 x 8 byte transpose to rows.
    __m128i c01 = _mm_packus_epi16(columns[0], columns[1]), c23 = _mm_packus_epi16(columns[2], columns[3]);
    __m128i c45 = _mm_packus_epi16(columns[4], columns[5]), c67 = _mm_packus_epi16(columns[6], columns[7]);
    __m128i c02 = _mm_unpacklo_epi8(c01, c23), c13 = _mm_unpackhi_epi8(c01, c23);
    __m128i c46 = _mm_unpacklo_epi8(c45, c67), c57 = _mm_unpackhi_epi8(c45, c67);
    __m128i low03 = _mm_unpacklo_epi8(c02, c13), high03 = _mm_unpackhi_epi8(c02, c13); // rows 0-3, 4-7 of columns 0-3
    __m128i low47 = _mm_unpacklo_epi8(c46, c57), high47 = _mm_unpackhi_epi8(c46, c57); // the same for columns 4-7
    __m128i rows[4] = {_mm_unpacklo_epi32(low03, low47), _mm_unpackhi_epi32(low03, low47),
                       _mm_unpacklo_epi32(high03, high47), _mm_unpackhi_epi32(high03, high47)};
    for (int pair = 0; pair < 4; ++pair) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * pair * stride), rows[pair]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (2 * pair + 1) * stride),
                         _mm_unpackhi_epi64(rows[pair], rows[pair]));
    }
#else
    JpegIdctPlain(block, out, stride);
#endif
}
