/*
 * Turns a JPEG Huffman table's code counts and symbols into decoding tables, and moves a scan's
 * bit reader over restart markers and to the end of its entropy-coded data.
 */
#include "render/image/JpegHuffman.h"

bool JpegHuffmanTable::Build(const uint8_t* counts, const uint8_t* values, int valueCount)
{
    *this = JpegHuffmanTable();
    int32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = counts[length - 1];
        // Codes of one length are consecutive, so one offset per length maps each code to its
        // symbol index: after codes 00 and 01 of length 2, length 3 starts at code 4 with index 2,
        // giving offset -2.
        valueOffset[length] = index - code;
        for (int i = 0; i < count; ++i, ++code, ++index) {
            // A code reaching 1 << length no longer fits its length.
            if (index >= valueCount || code >= (1 << length))
                return false;
            symbols[index] = values[index];
            if (length <= kFastBits) {
                const int shift = kFastBits - length;
                // Every 11-bit peek that begins with this code gets the entry, so a 9-bit code
                // fills 4 slots.
                for (int fill = 0; fill < (1 << shift); ++fill)
                    fast[(code << shift) | fill] = static_cast<uint16_t>((length << 8) | values[index]);
            }
        }
        maxCode[length] = count > 0 ? code - 1 : -1;
        code <<= 1;
    }
    symbolCount = index;
    defined = true;
    for (int peek = 0; peek < (1 << kFastBits); ++peek) {
        const int length = fast[peek] >> 8, symbol = fast[peek] & 255;
        const int run = symbol >> 4, size = symbol & 15;
        if (length == 0 || size == 0 || length + size > kFastBits)
            continue;
        // The value bits follow the code in the peek, decoded as ReceiveExtend does: size 3, raw 2
        // gives 2 - 7 = -5.
        int value = (peek >> (kFastBits - length - size)) & ((1 << size) - 1);
        if (value < (1 << (size - 1)))
            value -= (1 << size) - 1;
        fastAc[peek] = static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | (run << 8) | (length + size);
    }
    return true;
}

namespace {
bool IsRestart(const uint8_t* p) { return p[0] == 0xFF && p[1] >= 0xD0 && p[1] <= 0xD7; }
bool IsMarker(const uint8_t* p) { return p[0] == 0xFF && p[1] != 0 && p[1] != 0xFF; }
} // namespace

void JpegBitReader::Restart()
{
    // Restart intervals begin on a byte boundary, so leftover bits and the padding count are
    // dropped.
    buffer = 0;
    bits = 0;
    paddingBits = 0;
    while (end - p >= 2) {
        if (IsRestart(p)) {
            p += 2;
            atMarker = false;
            return;
        }
        if (IsMarker(p)) {
            atMarker = true;
            return;
        }
        ++p;
    }
    p = end;
}

const uint8_t* JpegBitReader::DataEnd()
{
    while (end - p >= 2) {
        // Stuffed 0xFF 0x00 and restart markers lie inside the data, so only other markers end it.
        if (IsMarker(p) && !IsRestart(p))
            return p;
        ++p;
    }
    return end;
}
