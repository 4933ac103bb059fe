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
// The SSE2 and the plain path give identical bytes.
void JpegIdct(const float* block, uint8_t* out, int stride);

// One transform result (8 times the sample) turned into the sample byte as
// JpegIdct does it.
uint8_t JpegSample(float value);

// The plain C++ path of JpegIdct, kept callable so tests can compare both.
void JpegIdctPlain(const float* block, uint8_t* out, int stride);
