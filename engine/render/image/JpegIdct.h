#pragma once

#include <cstdint>

// The scale s(k) = sqrt(2) cos(k pi / 16), s(0) = 1, that the AAN inverse DCT
// expects on its inputs: coefficient (row, column) is multiplied by
// s(row) * s(column) before the transform.
float JpegIdctScale(int k);

// Floating-point inverse DCT of Arai, Agui and Nakajima on one 8 x 8 block of
// dequantised, prescaled coefficients in natural (row-major) order: columns
// first, then rows. Each result is 8 times the sample; it is truncated
// towards zero, shifted right by 3 (rounding down), moved up by 128 and
// clamped to 0..255, and written as 8 rows of 8 bytes, `stride` bytes apart.
// Every path (plain, SSE2, AVX2) gives identical bytes.
void JpegIdct(const float* block, uint8_t* out, int stride);

// One transform result (8 times the sample) turned into the sample byte as
// JpegIdct does it.
uint8_t JpegSample(float value);

// The paths JpegIdct chooses from, kept callable so tests can compare them:
// plain C++, SSE2 and, when the processor has it, AVX2 (on x86-64 builds).
void JpegIdctPlain(const float* block, uint8_t* out, int stride);
#if defined(__SSE2__)
void JpegIdctSse2(const float* block, uint8_t* out, int stride);
#endif
#if defined(MORVA_JPEG_AVX2)
bool JpegHasAvx2();
void JpegIdctAvx2(const float* block, uint8_t* out, int stride);
#endif
