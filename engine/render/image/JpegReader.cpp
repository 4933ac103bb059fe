/*
 * Decodes a baseline JPEG held in memory into an RGBA picture. Decode walks the markers and stores
 * the frame, the Huffman tables and the quantisation tables in the decoder. At each SOS it hands
 * over to ReadScan, which decodes the named components' blocks into per-component sample planes
 * padded to whole MCUs. DecodeBlock and DecodeBlockWith turn each block's symbols into dequantised
 * coefficients and transform them straight into the plane. The frame must come before any scan,
 * and every table a scan uses must be defined before that scan. Once every component has been
 * scanned, JpegPlanesToRgba converts the planes.
 */
#include "render/image/JpegReader.h"

#include "render/image/JpegHuffman.h"
#include "render/image/JpegIdct.h"
#include "render/image/JpegPixels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Natural (row-major) position of the k-th coefficient in zig-zag order.
const uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

enum Marker : uint8_t {
    SOF0 = 0xC0,
    DHT = 0xC4,
    DAC = 0xCC,
    RST0 = 0xD0,
    RST7 = 0xD7,
    SOI = 0xD8,
    EOI = 0xD9,
    SOS = 0xDA,
    DQT = 0xDB,
    DNL = 0xDC,
    DRI = 0xDD,
    TEM = 0x01,
};

// Every JPEG length and size field is big-endian: bytes 0x01 0x2C give 300.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// ReadFrame fills id, sampling factors, quantisation table and plane; ReadScan sets the Huffman
// tables, dequant and predictor. `scanned` keeps a component from being decoded twice.
struct Component {
    int id = 0;
    int h = 1, v = 1;    // sampling factors
    int quantTable = 0;
    int dcTable = 0, acTable = 0;
    int predictor = 0;   // DC of the previous block
    bool scanned = false;
    int planeStride = 0; // bytes per plane row: whole MCUs wide
    // Not cleared: the scans write every block that the colour step reads.
    std::unique_ptr<uint8_t[]> plane;
    float dequant[64] = {}; // quantisation x s(row) x s(column), natural order
};

// Holds all state for one file; `data` is borrowed for the decoder's lifetime and is not freed
// here.
class JpegDecoder {
public:
    JpegDecoder(const uint8_t* data, size_t size) : data(data), size(size) {}

    // Empty on success, else the reason the file was refused.
    std::string Decode(Picture& picture);

private:
    std::string ReadFrame(const uint8_t* segment, size_t length);
    std::string ReadHuffmanTables(const uint8_t* segment, size_t length);
    std::string ReadQuantisationTables(const uint8_t* segment, size_t length);
    std::string ReadScan(const uint8_t* segment, size_t length, size_t& pos);
    __attribute__((noinline)) bool DecodeBlock(JpegBitReader& stream, Component& c, uint8_t* out);
    inline __attribute__((always_inline)) bool DecodeBlockWith(JpegBitReader& reader, Component& c, uint8_t* out);

    const uint8_t* data;
    size_t size;
    int width = 0, height = 0;
    int componentCount = 0;
    // Both start at 1 and only grow, so they end as the largest sampling factors and fix the MCU
    // at 8*maxH by 8*maxV samples.
    int maxH = 1, maxV = 1;
    // MCUs across and down, rounded up so the planes cover every sample of the picture.
    int mcusX = 0, mcusY = 0;
    // Units (MCUs, or blocks in a one-component scan) between restart markers; 0 means none.
    int restartInterval = 0;
    bool frameSeen = false;
    Component components[3];
    JpegHuffmanTable dcTables[4], acTables[4];
    uint16_t quant[4][64] = {}; // file (zig-zag) order
    // Coefficient scratch shared by every block of every component, kept all zero between blocks.
    alignas(32) float zeroBlock[64] = {};
    bool quantDefined[4] = {};
};

std::string JpegDecoder::Decode(Picture& picture)
{
    size_t pos = 0;
    for (;;) {
        // Stops as soon as each component has been scanned, so nothing after the last scan is
        // read, EOI included.
        if (componentCount > 0 && std::all_of(components, components + componentCount,
                                               [](const Component& c) { return c.scanned; }))
            break;
        if (pos >= size)
            return "the data ends before the picture";
        if (data[pos] != 0xFF)
            return "a marker was expected";
        // Any run of 0xFF bytes may precede a marker; the first other byte is the marker code.
        while (pos < size && data[pos] == 0xFF) // fill bytes
            ++pos;
        if (pos >= size)
            return "the data ends before the picture";
        const uint8_t marker = data[pos++];
        // These markers have no length field, so nothing follows them to skip.
        if (marker == SOI || marker == TEM || (marker >= RST0 && marker <= RST7))
            continue;
        if (marker == EOI)
            return frameSeen ? "the picture ends before all its components" : "the picture ends before its frame";
        // The length counts its own two bytes, hence values below 2 are refused. For example,
        // bytes 00 43 give 67, which is 65 bytes of payload.
        if (size - pos < 2 || Be16(data + pos) < 2 || size - pos < Be16(data + pos))
            return "a segment runs past the end of the data";
        const size_t length = Be16(data + pos) - 2u;
        const uint8_t* segment = data + pos + 2;
        // pos moves past the segment before parsing, so the readers need not report how much they
        // used; SOS is the exception handled below.
        pos += 2 + length;
        std::string error;
        if (marker == SOF0) {
            error = ReadFrame(segment, length);
        } else if (marker >= 0xC1 && marker <= 0xCF && marker != DHT && marker != DAC) {
            error = "only baseline Huffman-coded frames are supported";
        } else if (marker == DHT) {
            error = ReadHuffmanTables(segment, length);
        } else if (marker == DQT) {
            error = ReadQuantisationTables(segment, length);
        } else if (marker == DRI) {
            if (length < 2)
                error = "the restart interval segment is too short";
            else
                restartInterval = Be16(segment);
        } else if (marker == SOS) {
            // Scan data follows the SOS header with no length of its own, so ReadScan decodes it
            // and sets pos to where it ends.
            pos = segment - data;
            error = ReadScan(segment, length, pos);
        }
        // DAC, DNL, APPn, COM and the rest are skipped.
        if (!error.empty())
            return error;
    }

    picture.width = width;
    picture.height = height;
    picture.format = PICTURE_RGBA;
    picture.components = 4;
    // Four bytes per pixel, for example 640 x 480 gives 1228800 bytes.
    picture.pixels.resize(static_cast<size_t>(width) * height * 4);
    // Entries past componentCount stay default; the converter is told how many are used.
    JpegPlane planes[3];
    for (int c = 0; c < componentCount; ++c)
        planes[c] = JpegPlane{components[c].plane.get(), components[c].planeStride, components[c].h, components[c].v};
    JpegPlanesToRgba(planes, componentCount, maxH, maxV, width, height, picture.pixels.data());
    return std::string();
}

// Payload: precision, height, width, component count, then three bytes per component (id, h and v
// nibbles, quantisation table).
std::string JpegDecoder::ReadFrame(const uint8_t* segment, size_t length)
{
    if (frameSeen)
        return "the file has more than one frame";
    if (length < 6)
        return "the frame header is too short";
    if (segment[0] != 8)
        return "only 8-bit samples are supported";
    height = Be16(segment + 1);
    width = Be16(segment + 3);
    componentCount = segment[5];
    if (componentCount != 1 && componentCount != 3)
        return "only 1 or 3 components are supported";
    // For example, three components need exactly 15 bytes.
    if (length != 6 + 3u * componentCount)
        return "the frame header has the wrong length";
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        return "the picture size is not supported";
    for (int c = 0; c < componentCount; ++c) {
        const uint8_t* p = segment + 6 + 3 * c;
        Component& component = components[c];
        component.id = p[0];
        component.h = p[1] >> 4;
        component.v = p[1] & 15;
        component.quantTable = p[2];
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
            return "a sampling factor is out of range";
        if (component.quantTable > 3)
            return "a quantisation table number is above 3";
        maxH = std::max(maxH, component.h);
        maxV = std::max(maxV, component.v);
    }
    // For example, width 100 with maxH 2 gives 16-wide MCUs and (100 + 15) / 16 = 7 MCUs, covering
    // 112 columns.
    mcusX = (width + 8 * maxH - 1) / (8 * maxH);
    mcusY = (height + 8 * maxV - 1) / (8 * maxV);
    // Every block takes at least two bits (a DC code and an end-of-block code);
    // a frame that needs more blocks than the file could hold is refused
    // before anything is allocated.
    uint64_t blocks = 0;
    for (int c = 0; c < componentCount; ++c)
        blocks += static_cast<uint64_t>(mcusX) * mcusY * components[c].h * components[c].v;
    // Each byte holds eight bits, so at most four two-bit blocks.
    if (blocks > static_cast<uint64_t>(size) * 4)
        return "the picture is larger than the data could hold";
    for (int c = 0; c < componentCount; ++c) {
        Component& component = components[c];
        // The stride spans whole MCUs: 7 MCUs with h = 2 give 112 bytes. A component with h below
        // maxH gets fewer samples per MCU and is scaled up by the colour step.
        component.planeStride = mcusX * component.h * 8;
        component.plane.reset(new uint8_t[static_cast<size_t>(component.planeStride) * mcusY * component.v * 8]);
    }
    frameSeen = true;
    return std::string();
}

// One DHT segment may hold several tables, each a class and number byte, sixteen counts of codes
// per length, then the symbols.
std::string JpegDecoder::ReadHuffmanTables(const uint8_t* segment, size_t length)
{
    size_t pos = 0;
    while (pos < length) {
        if (length - pos < 17)
            return "a Huffman table is cut short";
        const int kind = segment[pos] >> 4, number = segment[pos] & 15;
        if (kind > 1 || number > 3)
            return "a Huffman table number is above 3";
        const uint8_t* counts = segment + pos + 1;
        int total = 0;
        for (int i = 0; i < 16; ++i)
            total += counts[i];
        // The counts can sum to 16 x 255, so the total is bounded before it sizes the symbol list.
        if (total > 256 || length - pos - 17 < static_cast<size_t>(total))
            return "a Huffman table is cut short";
        JpegHuffmanTable& table = kind == 0 ? dcTables[number] : acTables[number];
        if (!table.Build(counts, segment + pos + 17, total))
            return "a Huffman table has more codes than fit";
        // A later table with the same class and number replaces this one for the scans after it.
        pos += 17 + total;
    }
    return std::string();
}

// Each table is a precision and number byte (precision 0 gives 8-bit entries, 1 gives 16-bit),
// then 64 entries in zig-zag order.
std::string JpegDecoder::ReadQuantisationTables(const uint8_t* segment, size_t length)
{
    size_t pos = 0;
    while (pos < length) {
        const int precision = segment[pos] >> 4, number = segment[pos] & 15;
        if (precision > 1 || number > 3)
            return "a quantisation table number is above 3";
        const size_t entrySize = precision == 0 ? 1 : 2;
        // pos < length here, so length - pos - 1 cannot wrap.
        if (length - pos - 1 < 64 * entrySize)
            return "a quantisation table is cut short";
        const uint8_t* entries = segment + pos + 1;
        for (int i = 0; i < 64; ++i)
            quant[number][i] = entrySize == 1 ? entries[i] : Be16(entries + 2 * i);
        // ReadScan reads the table when the scan starts, so the last definition before each scan
        // is used.
        quantDefined[number] = true;
        pos += 1 + 64 * entrySize;
    }
    return std::string();
}

// Header: component count, an id and table byte per component, then the three bytes of spectral
// selection and approximation.
std::string JpegDecoder::ReadScan(const uint8_t* segment, size_t length, size_t& pos)
{
    if (!frameSeen)
        return "a scan comes before the frame";
    // The length must match the count exactly: three components need 10 bytes.
    if (length < 1 || segment[0] < 1 || segment[0] > componentCount || length != 4 + 2u * segment[0])
        return "the scan header is malformed";
    const int scanCount = segment[0];
    Component* scan[3] = {};
    for (int i = 0; i < scanCount; ++i) {
        const uint8_t* p = segment + 1 + 2 * i;
        Component* found = nullptr;
        // If two components share an id, the last one matches.
        for (int c = 0; c < componentCount; ++c)
            if (components[c].id == p[0])
                found = &components[c];
        if (found == nullptr || found->scanned)
            return "a scan names an unknown or already decoded component";
        found->dcTable = p[1] >> 4;
        found->acTable = p[1] & 15;
        if (found->dcTable > 3 || found->acTable > 3)
            return "a Huffman table number is above 3";
        if (!dcTables[found->dcTable].defined || !acTables[found->acTable].defined)
            return "a scan uses a Huffman table that was not defined";
        if (!quantDefined[found->quantTable])
            return "a component uses a quantisation table that was not defined";
        found->scanned = true;
        scan[i] = found;
    }
    const uint8_t* tail = segment + 1 + 2 * scanCount;
    // A sequential scan covers coefficients 0 to 63 with no successive approximation.
    if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0)
        return "only sequential scans are supported";

    for (int i = 0; i < scanCount; ++i) {
        Component& c = *scan[i];
        // dequant folds the quantiser and the transform's row and column scales into one
        // multiplier per coefficient. Entry k of the table is in zig-zag order, so it lands at
        // kZigZag[k].
        for (int p = 0; p < 64; ++p)
            c.dequant[p] = 0;
        for (int k = 0; k < 64; ++k) {
            const int p = kZigZag[k];
            c.dequant[p] = static_cast<float>(quant[c.quantTable][k]) * JpegIdctScale(p >> 3) * JpegIdctScale(p & 7);
        }
        // DC prediction starts from zero at each scan.
        c.predictor = 0;
    }

    // The entropy-coded data starts right after the header; the reader is bounded by the end of
    // the whole file.
    const uint8_t* scanData = segment + length;
    JpegBitReader reader(scanData, data + size);
    // One component alone is coded block by block over its own size; several
    // are interleaved in MCUs of h x v blocks each.
    int unitsX = mcusX, unitsY = mcusY;
    if (scanCount == 1) {
        const Component& c = *scan[0];
        // A lone component codes only the blocks over its own samples. For example, width 100 with
        // h = maxH = 2 gives 100 samples and 13 blocks across, against 14 in the MCU layout.
        const int samplesX = (width * c.h + maxH - 1) / maxH;
        const int samplesY = (height * c.v + maxV - 1) / maxV;
        unitsX = (samplesX + 7) / 8;
        unitsY = (samplesY + 7) / 8;
    }
    long unit = 0;
    for (int uy = 0; uy < unitsY; ++uy) {
        for (int ux = 0; ux < unitsX; ++ux, ++unit) {
            // Every restartInterval units, the reader moves on past the restart marker and the DC
            // predictors restart. Running past the data is checked first, before Restart.
            if (restartInterval > 0 && unit > 0 && unit % restartInterval == 0) {
                if (reader.RanPastData())
                    return "the data ends before the picture";
                reader.Restart();
                for (int i = 0; i < scanCount; ++i)
                    scan[i]->predictor = 0;
            }
            for (int i = 0; i < scanCount; ++i) {
                Component& c = *scan[i];
                // A one-component scan's unit is a single block, so the MCU sampling factors do
                // not apply.
                const int blocksH = scanCount == 1 ? 1 : c.h, blocksV = scanCount == 1 ? 1 : c.v;
                for (int by = 0; by < blocksV; ++by) {
                    for (int bx = 0; bx < blocksH; ++bx) {
                        // Plane position in samples: ux 3, blocksH 2, bx 1 give column (3 x 2 + 1)
                        // x 8 = 56.
                        const size_t row = static_cast<size_t>(uy * blocksV + by) * 8;
                        const size_t column = static_cast<size_t>(ux * blocksH + bx) * 8;
                        if (!DecodeBlock(reader, c, c.plane.get() + row * c.planeStride + column))
                            return "the entropy-coded data is corrupt";
                    }
                }
            }
        }
    }
    if (reader.RanPastData())
        return "the data ends before the picture";
    // DataEnd marks where the scan data stops; Decode looks for the next marker there.
    pos = reader.DataEnd() - data;
    return std::string();
}

bool JpegDecoder::DecodeBlock(JpegBitReader& stream, Component& c, uint8_t* out)
{
    // A local copy of the bit reader, whose address never leaves this
    // function, stays in registers; it goes back to `stream` on every return.
    JpegBitReader reader = stream;
    const bool ok = DecodeBlockWith(reader, c, out);
    stream = reader;
    return ok;
}

bool JpegDecoder::DecodeBlockWith(JpegBitReader& reader, Component& c, uint8_t* out)
{
    // Limits the DC sum of a lying file; real DC values stay far inside.
    constexpr int kPredictorLimit = 1 << 20;
    // The low four bits of the DC symbol give the size of the difference; ReceiveExtend reads that
    // many bits as a signed value.
    int symbol = reader.DecodeSymbol(dcTables[c.dcTable]);
    if (symbol < 0)
        return false;
    c.predictor += reader.ReceiveExtend(symbol & 15);
    c.predictor = std::min(std::max(c.predictor, -kPredictorLimit), kPredictorLimit);

    // `block` stays all zero between blocks: it is cleared after the
    // transform. (No byte array tracks the written entries: a store through a
    // byte type may alias the bit reader, which would then live in memory.)
    float* block = zeroBlock;
    block[0] = static_cast<float>(c.predictor) * c.dequant[0];
    bool acSeen = false;
    const JpegHuffmanTable& ac = acTables[c.acTable];
    for (int k = 1; k < 64;) {
        int run, value;
        // DecodeFastAc settles common codes in one step; when it declines, the full symbol decode
        // below runs.
        if (!reader.DecodeFastAc(ac, run, value)) {
            symbol = reader.DecodeSymbol(ac);
            if (symbol < 0)
                return false;
            // The high nibble is a run of zeros and the low nibble the value's size. Size 0 means
            // end of block, or sixteen zeros when the run is 15.
            run = symbol >> 4;
            const int bits = symbol & 15;
            if (bits == 0) {
                if (run != 15)
                    break; // end of block
                // This can take k past 63, which ends the loop without an error.
                k += 16;
                continue;
            }
            value = reader.ReceiveExtend(bits);
        }
        // For example, k = 5 with run 3 skips coefficients 5 to 7 and stores the value as
        // coefficient 8.
        k += run;
        if (k > 63)
            return false; // a run past coefficient 63
        const int p = kZigZag[k];
        block[p] = static_cast<float>(value) * c.dequant[p];
        acSeen = true;
        ++k;
    }
    if (!acSeen) {
        // The transform of a lone DC coefficient is that value everywhere,
        // exactly: every other term of the butterflies adds zero.
        const uint8_t sample = JpegSample(block[0]);
        block[0] = 0;
        for (int row = 0; row < 8; ++row)
            std::memset(out + row * c.planeStride, sample, 8);
        return true;
    }
    JpegIdct(block, out, c.planeStride);
    // Restores the all-zero state the next block relies on.
    std::memset(block, 0, sizeof zeroBlock);
    return true;
}

} // namespace

// The picture is reset before decoding and again on failure, so the caller never sees a
// half-filled picture.
bool DecodeJpeg(const uint8_t* data, size_t size, const std::string& fileName, Picture& picture,
                std::string& message)
{
    picture = Picture();
    JpegDecoder decoder(data, size);
    std::string reason = decoder.Decode(picture);
    if (reason.empty())
        return true;
    picture = Picture();
    message = FormatPictureMessage("error: couldn't decode the jpeg file \"%s\": %s!\n", fileName.c_str(), reason.c_str());
    return false;
}
