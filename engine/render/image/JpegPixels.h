#pragma once

#include <cstdint>

// One decoded component: its samples at its own resolution (whole MCUs wide
// and high) and its sampling factors.
struct JpegPlane {
    const uint8_t* samples = nullptr;
    int stride = 0;
    int h = 1, v = 1;
};

// Builds the RGBA picture, top row first, alpha 255, from 1 (grey) or 3
// (Y, Cb, Cr) planes. A component sampled less than the largest factors is
// replicated: pixel (x, y) takes its sample (x h / maxH, y v / maxV). Colour:
// R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr - 128),
// B = Y + 1.772 (Cb - 128) in floats, each truncated and clamped to 0..255;
// grey copies the sample to R, G and B.
void JpegPlanesToRgba(const JpegPlane* planes, int count, int maxH, int maxV, int width, int height,
                      uint8_t* rgba);

// The factors of the colour conversion.
constexpr float kJpegCrToR = 1.402f;
constexpr float kJpegCbToG = 0.34414f;
constexpr float kJpegCrToG = 0.71414f;
constexpr float kJpegCbToB = 1.772f;

// The colour conversion of `count` pixels of one row, by the fastest path
// the processor has; every path gives identical bytes.
void JpegYCbCrToRgba(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba);
// The paths, kept callable so tests can compare them: plain C++, SSE2 and,
// on x86-64 builds when the processor has it, AVX2. The vector paths convert
// whole groups of pixels and return how many they did.
void JpegYCbCrToRgbaPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba);
#if defined(__SSE2__)
int JpegYCbCrToRgbaSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba);
#endif
#if defined(MORVA_JPEG_AVX2)
bool JpegHasAvx2();
int JpegYCbCrToRgbaAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba);
#endif
