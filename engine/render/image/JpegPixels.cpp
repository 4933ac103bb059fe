/*
 * Turns decoded JPEG component planes into RGBA rows: JpegPlanesToRgba widens each component row
 * to the picture's width, then copies grey to R, G and B or converts YCbCr with the float formulas
 * of the header. The colour conversion runs the widest vector path first (AVX2 when built and
 * present, then SSE2), each taking whole groups of eight pixels, and the plain loop finishes the
 * rest. The vector paths repeat the plain loop's float operations in the same order, with
 * truncating conversions and saturating packs in place of the casts and Clamp.
 */
#include "render/image/JpegPixels.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kCrToR = kJpegCrToR;
constexpr float kCbToG = kJpegCbToG;
constexpr float kCrToG = kJpegCrToG;
constexpr float kCbToB = kJpegCbToB;

inline uint8_t Clamp(int value) { return static_cast<uint8_t>(std::min(std::max(value, 0), 255)); }

void GreyToRgba(const uint8_t* grey, int count, uint8_t* rgba)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; x + 8 <= count; x += 8) {
        __m128i g = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(grey + x));
        // gg holds each grey byte twice and ga each byte followed by 255; interleaving their
        // 16-bit units gives g g g 255 per pixel, four pixels per store.
        __m128i gg = _mm_unpacklo_epi8(g, g);
        __m128i ga = _mm_unpacklo_epi8(g, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * x), _mm_unpacklo_epi16(gg, ga));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * x + 16), _mm_unpackhi_epi16(gg, ga));
    }
#endif
    for (; x < count; ++x) {
        uint8_t* p = rgba + 4 * x;
        p[0] = p[1] = p[2] = grey[x];
        p[3] = 255;
    }
}

// Replicates one row of a component to the picture's width: pixel x takes
// sample x h / maxH. With a whole ratio r = maxH / h that is sample x / r,
// each sample r times in a row.
const uint8_t* UpsampleRow(const uint8_t* row, int h, int maxH, int width, uint8_t* out)
{
    if (h == maxH)
        return row;
    // A ratio that is not whole, e.g. h 2 and maxH 3, maps pixels 0..5 to samples 0, 0, 1, 2, 2,
    // 3.
    if (maxH % h != 0) {
        for (int x = 0; x < width; ++x)
            out[x] = row[x * h / maxH];
        return out;
    }
    const int ratio = maxH / h;
    int x = 0;
#if defined(__SSE2__)
    // With ratio 2, 16 samples unpacked with themselves fill 32 pixels; with ratio 4 they are
    // doubled twice for 64. The loops stop before width.
    if (ratio == 2) {
        for (; x + 32 <= width; x += 32) {
            __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x / 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi8(samples, samples));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 16), _mm_unpackhi_epi8(samples, samples));
        }
    } else if (ratio == 4) {
        for (; x + 64 <= width; x += 64) {
            __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x / 4));
            __m128i low = _mm_unpacklo_epi8(samples, samples), high = _mm_unpackhi_epi8(samples, samples);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(low, low));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 16), _mm_unpackhi_epi16(low, low));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 32), _mm_unpacklo_epi16(high, high));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 48), _mm_unpackhi_epi16(high, high));
        }
    }
#endif
    // x is a multiple of 32 or 64 here, so x / ratio is the first sample not yet written; the
    // inner bound cuts the last sample's copies short when width is not a multiple of ratio.
    for (const uint8_t* sample = row + x / ratio; x < width; ++sample)
        for (int copy = 0; copy < ratio && x < width; ++copy)
            out[x++] = *sample;
    return out;
}

} // namespace

void JpegYCbCrToRgbaPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba)
{
    for (int x = 0; x < count; ++x) {
        const float luma = static_cast<float>(y[x]);
        // Chroma is centred as int before the float conversion, and static_cast<int> truncates
        // towards zero before Clamp.
        const float blue = static_cast<float>(cb[x] - 128);
        const float red = static_cast<float>(cr[x] - 128);
        uint8_t* p = rgba + 4 * x;
        p[0] = Clamp(static_cast<int>(luma + kCrToR * red));
        p[1] = Clamp(static_cast<int>(luma - kCbToG * blue - kCrToG * red));
        p[2] = Clamp(static_cast<int>(luma + kCbToB * blue));
        p[3] = 255;
    }
}

#if defined(__SSE2__)
int JpegYCbCrToRgbaSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba)
{
    int x = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i offset = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128 crToR = _mm_set1_ps(kCrToR), cbToG = _mm_set1_ps(kCbToG);
    const __m128 crToG = _mm_set1_ps(kCrToG), cbToB = _mm_set1_ps(kCbToB);
    // Eight pixels: widen to int16 (chroma minus 128), then two halves of
    // four floats each, the same operations as the plain path.
    auto channel = [&](__m128 luma, __m128 blue, __m128 red, int which) {
        __m128 value;
        if (which == 0)
            value = _mm_add_ps(luma, _mm_mul_ps(crToR, red));
        else if (which == 1)
            value = _mm_sub_ps(_mm_sub_ps(luma, _mm_mul_ps(cbToG, blue)), _mm_mul_ps(crToG, red));
        else
            value = _mm_add_ps(luma, _mm_mul_ps(cbToB, blue));
        return _mm_cvttps_epi32(value);
    };
    auto toFloats = [&](__m128i words, bool high) {
        // Unpacking each 16-bit value with its sign mask sign-extends it, so negative chroma stays
        // negative.
        __m128i sign = _mm_srai_epi16(words, 15);
        return _mm_cvtepi32_ps(high ? _mm_unpackhi_epi16(words, sign) : _mm_unpacklo_epi16(words, sign));
    };
    for (; x + 8 <= count; x += 8) {
        __m128i y16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x)), zero);
        __m128i cb16 = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x)), zero), offset);
        __m128i cr16 = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x)), zero), offset);
        __m128 lumaLo = toFloats(y16, false), lumaHi = toFloats(y16, true);
        __m128 blueLo = toFloats(cb16, false), blueHi = toFloats(cb16, true);
        __m128 redLo = toFloats(cr16, false), redHi = toFloats(cr16, true);
        __m128i bytes[3];
        for (int c = 0; c < 3; ++c) {
            // Signed then unsigned saturating packs clamp to 0..255 as Clamp does; the eight bytes
            // sit in the low half.
            __m128i words = _mm_packs_epi32(channel(lumaLo, blueLo, redLo, c), channel(lumaHi, blueHi, redHi, c));
            bytes[c] = _mm_packus_epi16(words, words);
        }
        // rg interleaves R with G and ba B with 255; interleaving those by 16 bits gives R G B 255
        // per pixel.
        __m128i rg = _mm_unpacklo_epi8(bytes[0], bytes[1]);
        __m128i ba = _mm_unpacklo_epi8(bytes[2], opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * x), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * x + 16), _mm_unpackhi_epi16(rg, ba));
    }
    // A multiple of 8; the caller converts the remainder.
    return x;
}
#endif

#if defined(MORVA_JPEG_AVX2)
bool JpegHasAvx2()
{
    // Queried once, on the first call; the CPU model is initialised before the query.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

void JpegYCbCrToRgba(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int count, uint8_t* rgba)
{
    int x = 0;
#if defined(MORVA_JPEG_AVX2)
    // After AVX2 fewer than 8 pixels remain, so the SSE2 pass then converts none and the plain
    // loop does the tail; each pass starts at the pixel the previous one reached.
    if (JpegHasAvx2())
        x = JpegYCbCrToRgbaAvx2(y, cb, cr, count, rgba);
#endif
#if defined(__SSE2__)
    x += JpegYCbCrToRgbaSse2(y + x, cb + x, cr + x, count - x, rgba + 4 * x);
#endif
    JpegYCbCrToRgbaPlain(y + x, cb + x, cr + x, count - x, rgba + 4 * x);
}

void JpegPlanesToRgba(const JpegPlane* planes, int count, int maxH, int maxV, int width, int height,
                      uint8_t* rgba)
{
    // One width-long slot per component for widened rows; the size is computed in size_t.
    std::vector<uint8_t> scratch(static_cast<size_t>(width) * 3);
    const uint8_t* rows[3] = {};
    int sourceRows[3] = {-1, -1, -1}; // a widened row serves every picture row that maps to it
    for (int y = 0; y < height; ++y) {
        for (int c = 0; c < count; ++c) {
            const JpegPlane& plane = planes[c];
            // E.g. v 1 and maxV 2 map picture rows 0 and 1 both to source row 0, so row 1 skips
            // the widening and reuses rows[c].
            const int sourceRow = y * plane.v / maxV;
            if (sourceRow == sourceRows[c])
                continue;
            sourceRows[c] = sourceRow;
            const uint8_t* row = plane.samples + static_cast<size_t>(sourceRow) * plane.stride;
            // rows[c] points into the plane itself when h equals maxH, else into the component's
            // scratch slot.
            rows[c] = UpsampleRow(row, plane.h, maxH, width, scratch.data() + static_cast<size_t>(c) * width);
        }
        uint8_t* out = rgba + static_cast<size_t>(y) * width * 4;
        if (count == 1)
            GreyToRgba(rows[0], width, out);
        else
            JpegYCbCrToRgba(rows[0], rows[1], rows[2], width, out);
    }
}
