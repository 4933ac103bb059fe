#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A Huffman table of a JPEG file with its codes generated the canonical way:
// codes count up from 0 within a length, and the counter doubles when the
// length grows by one. Codes of up to kFastBits bits are found with one
// look-up; longer ones by comparing with the largest code of each length.
struct JpegHuffmanTable {
    static constexpr int kFastBits = 11;

    bool defined = false;
    int symbolCount = 0;
    uint8_t symbols[256] = {};
    uint16_t fast[1 << kFastBits] = {}; // (length << 8) | symbol; 0 = longer code
    // For AC tables: codes whose run/size symbol and value bits together fit
    // in kFastBits: (value << 16) | (run << 8) | total bits; 0 = not here.
    int32_t fastAc[1 << kFastBits] = {};
    int32_t maxCode[17] = {};           // per length; -1 when there is no code
    int32_t valueOffset[17] = {};       // symbol index = code + valueOffset[length]

    // Builds from the 16 counts of codes of length 1..16 and their symbols.
    // False when the counts describe more codes than fit in their lengths.
    bool Build(const uint8_t* counts, const uint8_t* values, int valueCount);
};

// Entropy-coded bits of one scan, most significant first. A stuffed 0xFF 0x00
// gives the data byte 0xFF; any other marker ends the data, and the reader
// then feeds zero bits, counting them so the caller can tell a scan that ran
// past its data.
class JpegBitReader {
public:
    JpegBitReader(const uint8_t* begin, const uint8_t* end) : p(begin), end(end) {}

    // Huffman symbol of the next code, or -1 when no code of up to 16 bits
    // matches.
    int DecodeSymbol(const JpegHuffmanTable& table)
    {
        if (bits < 32)
            Refill();
        unsigned peek = static_cast<unsigned>(buffer >> (64 - JpegHuffmanTable::kFastBits));
        unsigned entry = table.fast[peek];
        if (entry != 0) {
            Consume(static_cast<int>(entry >> 8));
            return static_cast<int>(entry & 255);
        }
        for (int length = JpegHuffmanTable::kFastBits + 1; length <= 16; ++length) {
            int32_t code = static_cast<int32_t>(buffer >> (64 - length));
            if (code <= table.maxCode[length]) {
                int index = code + table.valueOffset[length];
                if (index < 0 || index >= table.symbolCount)
                    return -1;
                Consume(length);
                return table.symbols[index];
            }
        }
        return -1;
    }

    // One AC coefficient of a short code with its value bits in one look-up:
    // true with the zero run and the value, false when the slow path must
    // decode it (nothing consumed then).
    bool DecodeFastAc(const JpegHuffmanTable& table, int& run, int& value)
    {
        if (bits < 32)
            Refill();
        const int32_t entry = table.fastAc[buffer >> (64 - JpegHuffmanTable::kFastBits)];
        if (entry == 0)
            return false;
        Consume(entry & 255);
        run = (entry >> 8) & 15;
        value = entry >> 16;
        return true;
    }

    // The next `count` (0..16) bits as a signed value: a value whose top bit
    // is clear stands for value - 2^count + 1.
    int ReceiveExtend(int count)
    {
        if (count == 0)
            return 0;
        if (bits < count)
            Refill();
        int value = static_cast<int>(buffer >> (64 - count));
        Consume(count);
        if (value < (1 << (count - 1)))
            value -= (1 << count) - 1;
        return value;
    }

    // True when the decoding used bits that were not in the data.
    bool RanPastData() const { return paddingBits > bits; }

    // At a restart point: drops the bits left in the current byte and skips
    // the restart marker (0xFF 0xD0..0xD7), searching forward for it if
    // anything is left before it.
    void Restart();

    // Where the data of the scan ends: the marker that ended it, or the end.
    const uint8_t* DataEnd();

private:
    void Consume(int count)
    {
        buffer <<= count;
        bits -= count;
    }
    // Inline so that a decoder working on a local copy of the reader can keep
    // its state in registers.
    inline void Refill();

    const uint8_t* p;
    const uint8_t* end;
    uint64_t buffer = 0;
    int bits = 0;
    int paddingBits = 0;
    bool atMarker = false;
};

inline void JpegBitReader::Refill()
{
    // Whole bytes at a time while the next eight hold no 0xFF.
    if (!atMarker && end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        word = __builtin_bswap64(word);
        const uint64_t inverted = ~word;
        const bool hasFF = ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0;
        if (!hasFF) {
            const int count = (63 - bits) >> 3; // 1..7 bytes fit
            buffer |= (word >> (64 - 8 * count)) << (64 - 8 * count - bits);
            bits += 8 * count;
            p += count;
            return;
        }
    }
    while (bits <= 56) {
        unsigned byte = 0;
        bool real = false;
        if (!atMarker && p < end) {
            if (*p != 0xFF) {
                byte = *p++;
                real = true;
            } else if (end - p >= 2 && p[1] == 0) {
                byte = 0xFF;
                p += 2;
                real = true;
            } else {
                atMarker = true;
            }
        }
        if (!real)
            paddingBits += 8;
        buffer |= static_cast<uint64_t>(byte) << (56 - bits);
        bits += 8;
    }
}
