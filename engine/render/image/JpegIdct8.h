#pragma once

// The 8-point butterfly of the AAN inverse DCT, shared by the transform's
// plain and vector paths (JpegIdct.cpp, JpegIdctAvx2.cpp). T is float or a
// vector of floats: every path runs the same operations in the same order,
// so all of them round identically. Vector types must not fuse a multiply
// and an add.

namespace JpegIdctButterfly {

constexpr float kSqrt2 = 1.414213562f;
constexpr float kC2Sum = 1.847759065f;  // 2 cos(pi / 8)
constexpr float kC2Diff = 1.082392200f; // 2 (cos(pi / 8) - cos(3 pi / 8))
constexpr float kC6Sum = 2.613125930f;  // 2 (cos(pi / 8) + cos(3 pi / 8))

// Values far outside the sample range are limited before the conversion to
// int so that it is defined; the clamp to 0..255 gives the same byte either way.
constexpr float kLimit = 65536.0f;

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

} // namespace JpegIdctButterfly
