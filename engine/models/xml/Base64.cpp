/*
 * Encodes bytes as Base64, optionally breaking the text after every 18 groups of four characters.
 * Decoding goes through a 256-entry table that sorts each character into a 6-bit value, padding,
 * white space or illegal. Base64DecodedSize gives a buffer size for Base64Decode, which skips
 * white space, stops at the first '=' and reports through an XmlErrorCode pointer that may be
 * null.
 */
#include "models/xml/Base64.h"

#include <cstdint>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each character: 0..63 for the alphabet, 64 for '=', 65 for white
// space, 66 for anything else.
struct DecodeTable {
    uint8_t value[256] = {};
    constexpr DecodeTable()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = 66;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
        value[static_cast<unsigned char>('=')] = 64;
        for (char c : {' ', '\t', '\r', '\n'})
            value[static_cast<unsigned char>(c)] = 65;
    }
};
// Built at compile time, so decoding needs no set-up.
constexpr DecodeTable decodeTable;

constexpr uint8_t PADDING = 64;
constexpr uint8_t SPACE = 65;
constexpr uint8_t ILLEGAL = 66;

void SetError(XmlErrorCode* error, XmlErrorCode code)
{
    if (error)
        *error = code;
}

} // namespace

size_t Base64EncodedLength(size_t inputLength, bool formatted)
{
    // For n bytes this is 4 * ceil(n / 3) + 1, and 5 for none: 4 bytes give 9 against the 8
    // characters written. Formatting adds one for every 54 input bytes, matching the newline after
    // each 18 full groups.
    size_t length = inputLength == 0 ? 5 : ((inputLength - 1) / 3) * 4 + 5;
    return formatted ? length + inputLength / 54 : length;
}

std::string Base64Encode(const void* bytes, size_t length, bool formatted)
{
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(Base64EncodedLength(length, formatted));
    int groups = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
        // No newline follows a partial final group; when the length is a multiple of 54, the text
        // ends with a newline.
        if (formatted && ++groups == 18) {
            out += '\n';
            groups = 0;
        }
    }
    // Leftover bytes are zero-filled on the right: one byte gives two characters and "==", two
    // give three and "=".
    if (length - i == 1) {
        uint32_t v = in[i] << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

size_t Base64DecodedSize(const char* text, XmlErrorCode* error)
{
    SetError(error, XML_NO_ERROR);
    if (!text)
        return 0;
    size_t count = 0;
    size_t padding = 0;
    for (const char* p = text; *p; ++p) {
        uint8_t v = decodeTable.value[static_cast<unsigned char>(*p)];
        if (v == ILLEGAL) {
            SetError(error, XML_ERROR_BASE64_ILLEGAL_CHARACTER);
            return 0;
        }
        if (v == SPACE)
            continue;
        ++count;
        // Only the final run of '=' is subtracted; a run of padding followed by anything else
        // resets to zero.
        padding = v == PADDING ? padding + 1 : 0;
    }
    if (count % 4 != 0)
        SetError(error, XML_WARNING_BASE64_LENGTH);
    // Rounded up, so it is never less than Base64Decode writes: "TWE=" counts 4 with 1 padding and
    // gives 3, where decoding writes 2.
    return ((count - padding) * 3 + 3) / 4;
}

bool Base64Decode(const char* text, void* output, size_t outputSize, XmlErrorCode* error, size_t* written)
{
    SetError(error, XML_NO_ERROR);
    unsigned char* out = static_cast<unsigned char*>(output);
    size_t n = 0;
    auto put = [&](uint32_t byte) {
        if (n >= outputSize)
            return false;
        out[n++] = static_cast<unsigned char>(byte);
        return true;
    };
    uint32_t group = 0;
    int inGroup = 0;
    bool padded = false;
    bool ok = true;
    // Null text decodes as empty.
    for (const char* p = text ? text : ""; *p; ++p) {
        uint8_t v = decodeTable.value[static_cast<unsigned char>(*p)];
        if (v == SPACE)
            continue;
        if (v == PADDING) {
            padded = true;
            break;
        }
        if (v == ILLEGAL) {
            SetError(error, XML_ERROR_BASE64_ILLEGAL_CHARACTER);
            ok = false;
            break;
        }
        group = (group << 6) | v;
        if (++inGroup == 4) {
            // Output stops at the first byte that does not fit; earlier bytes stay written and are
            // counted in *written.
            if (!put(group >> 16) || !put((group >> 8) & 255) || !put(group & 255)) {
                SetError(error, XML_ERROR_BASE64_OUTPUT_TOO_SMALL);
                ok = false;
                break;
            }
            group = 0;
            inGroup = 0;
        }
    }
    if (ok && inGroup > 0) {
        // Two characters hold one byte, three hold two; one holds none.
        bool fits = true;
        // Shifting the leftover bits up to 24 puts the first byte in bits 16 to 23; two characters
        // hold 12 bits, which are shifted 12.
        if (inGroup >= 2)
            fits = put((group << (6 * (4 - inGroup))) >> 16);
        if (fits && inGroup == 3)
            fits = put((group << 6 >> 8) & 255);
        if (!fits) {
            SetError(error, XML_ERROR_BASE64_OUTPUT_TOO_SMALL);
            ok = false;
        } else if (inGroup == 1 || !padded) {
            SetError(error, XML_WARNING_BASE64_TRUNCATED);
        }
    }
    if (written)
        *written = n;
    return ok;
}
