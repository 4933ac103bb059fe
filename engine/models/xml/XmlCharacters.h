#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Character stepping, the process-wide reading options and the fixed tables
// of the XML reader.

// Length in bytes of the character that starts with each lead byte; 0 for
// the terminating 0 byte. The UTF-8 table is in use by default.
const uint8_t* XmlSingleByteTable();
const uint8_t* XmlUtf8Table();

// The table selected by the last SetParseOptions.
const uint8_t* XmlStepTable();
bool XmlUsesUtf8();
bool XmlGuessesWideText();

// guessWideText: ParseXmlFile recognises UTF-16 by its byte-order mark.
// useUtf8: step by the UTF-8 table, else one byte per character.
void SetParseOptions(bool guessWideText, bool useUtf8);

// True when the bytes should be stepped as UTF-8: at least 25 bytes, not
// UTF-16, valid UTF-8 lead/follower structure, and (with useDeclaration) no
// declared encoding other than UTF-8 in the first 200 bytes.
bool GuessUtf8(const void* bytes, size_t length, bool useDeclaration);

// True when the bytes start with a UTF-16 byte-order mark (FF FE or FE FF).
bool IsWideText(const void* bytes, size_t length);

// Length of the character at text, never stepping over a 0 byte: a
// character cut short by the end of the text ends at the end.
inline size_t XmlStep(const uint8_t* table, const char* text)
{
    const unsigned char c = static_cast<unsigned char>(*text);
    size_t n = table[c];
    for (size_t k = 1; k < n; ++k)
        if (text[k] == 0)
            return k;
    return n;
}

// Line and column (from 1) of the byte at `offset` of text, stepping
// characters by the table as the parser does (the end of the text, or a 0
// byte, ends a character): each character is one column, only LF starts a
// new line. A character that steps past the offset still counts.
void XmlTextPosition(std::string_view text, size_t offset, const uint8_t* table, int* line, int* column);

// Clear sections: text kept verbatim between an opening and a closing marker.
// Openings are matched ignoring case in table order, closings exactly.
struct XmlClearMarker {
    const char* opening;
    size_t openingLength;
    const char* closing;
};
constexpr int XML_CLEAR_MARKER_COUNT = 5;
extern const XmlClearMarker xmlClearMarkers[XML_CLEAR_MARKER_COUNT];

// The five named entities and the characters they stand for.
struct XmlEntity {
    const char* text;
    size_t length;
    char character;
};
constexpr int XML_ENTITY_COUNT = 5;
extern const XmlEntity xmlEntities[XML_ENTITY_COUNT];

inline char XmlLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII comparison ignoring case of the first n bytes; stops at a mismatch,
// so a 0 byte in either text ends it.
inline bool XmlEqualsIgnoringCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (XmlLower(a[i]) != XmlLower(b[i]))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

// Whole 0-terminated texts equal ignoring ASCII case.
inline bool XmlNamesEqual(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (XmlLower(*a) != XmlLower(*b))
            return false;
        if (*a == 0)
            return true;
    }
}
