/*
 * Builds per-lead-byte step tables at compile time and holds the two process-wide reading options
 * that SetParseOptions sets and XmlStepTable, XmlUsesUtf8 and XmlGuessesWideText read. It also
 * sniffs a buffer for UTF-16 or UTF-8 and turns a byte offset into a line and column by the same
 * stepping the parser uses. It defines the clear-marker and entity tables as well.
 */
#include "models/xml/XmlCharacters.h"

#include <cstring>

namespace {

struct StepTables {
    uint8_t single[256];
    uint8_t utf8[256];
    // Value-initialising both arrays leaves entry 0 at 0, so the 0 byte steps by nothing; the loop
    // therefore starts at 1.
    constexpr StepTables() : single(), utf8()
    {
        for (int c = 1; c < 256; ++c) {
            single[c] = 1;
            // Lead bytes C2–DF start two-byte sequences, E0–EF three-byte and F0–F4 four-byte
            // ones; every other byte, follower bytes included, steps alone. For example, 0xE2
            // gives 3.
            utf8[c] = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
        }
    }
};
constexpr StepTables stepTables;

// Plain globals shared by every parse that runs after a SetParseOptions call.
bool useUtf8Table = true;
bool guessWide = true;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

const uint8_t* XmlSingleByteTable()
{
    return stepTables.single;
}

const uint8_t* XmlUtf8Table()
{
    return stepTables.utf8;
}

const uint8_t* XmlStepTable()
{
    return useUtf8Table ? stepTables.utf8 : stepTables.single;
}

bool XmlUsesUtf8()
{
    return useUtf8Table;
}

bool XmlGuessesWideText()
{
    return guessWide;
}

void SetParseOptions(bool guessWideText, bool useUtf8)
{
    guessWide = guessWideText;
    useUtf8Table = useUtf8;
}

bool IsWideText(const void* bytes, size_t length)
{
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    return length >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
}

bool GuessUtf8(const void* bytes, size_t length, bool useDeclaration)
{
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    // A buffer shorter than 25 bytes, or one with a UTF-16 mark, is rejected before any scanning.
    if (length < 25 || IsWideText(bytes, length))
        return false;
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return true;

    // Scans up to the first 0 byte. Each follower of a lead byte must have the form 10xxxxxx; a
    // sequence cut off by the end of the buffer is accepted because k stops at length.
    for (size_t i = 0; i < length && b[i] != 0;) {
        size_t n = stepTables.utf8[b[i]];
        for (size_t k = 1; k < n && i + k < length; ++k)
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
        i += n;
    }
    if (!useDeclaration)
        return true;

    // Only the first 200 bytes are copied and 0-terminated, so strstr stays inside head.
    char head[201];
    size_t n = length < 200 ? length : 200;
    std::memcpy(head, b, n);
    head[n] = 0;
    const char* p = std::strstr(head, "encoding");
    // A missing "encoding", or one not followed by '=' and a quote, still counts as UTF-8.
    if (!p)
        return true;
    p += 8;
    while (IsSpace(*p))
        ++p;
    if (*p != '=')
        return true;
    ++p;
    while (IsSpace(*p))
        ++p;
    if (*p != '"' && *p != '\'')
        return true;
    ++p;
    while (IsSpace(*p))
        ++p;
    // Case is ignored, so encoding = 'UTF-8' matches; "utf8" is accepted too.
    return XmlEqualsIgnoringCase(p, "utf-8", 5) || XmlEqualsIgnoringCase(p, "utf8", 4);
}

void XmlTextPosition(std::string_view text, size_t offset, const uint8_t* table, int* line, int* column)
{
    const size_t end = offset < text.size() ? offset : text.size();
    size_t i = 0;
    int l = 1;
    int c = 1;
    while (i < end) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            ++l;
            c = 1;
            ++i;
        } else if (b < 0x80) {
            // A 0 byte ends the count, just as it ends the parsed text.
            if (b == 0)
                break;
            ++c;
            ++i;
        } else {
            ++c;
            size_t n = table[b];
            size_t k = 1;
            while (k < n && i + k < text.size() && text[i + k] != 0)
                ++k;
            i += k;
        }
    }
    *line = l;
    *column = c;
}

// Openings are tried in this order, and openingLength is the byte length of the opening text.
const XmlClearMarker xmlClearMarkers[XML_CLEAR_MARKER_COUNT] = {
    {"<![CDATA[", 9, "]]>"},
    {"<PRE>", 5, "</PRE>"},
    {"<Script>", 8, "</Script>"},
    {"<!--", 4, "-->"},
    {"<!DOCTYPE", 9, ">"},
};

// Each length counts the whole entity, '&' and ';' included.
const XmlEntity xmlEntities[XML_ENTITY_COUNT] = {
    {"&amp;", 5, '&'},
    {"&lt;", 4, '<'},
    {"&gt;", 4, '>'},
    {"&quot;", 6, '"'},
    {"&apos;", 6, '\''},
};
