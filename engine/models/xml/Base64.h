#pragma once

#include "XmlError.h"

#include <cstddef>
#include <string>

// Base64 with the standard alphabet and '=' padding.

// Upper bound of the encoded length including a terminating 0:
// ((n - 1) / 3) * 4 + 5, plus n / 54 line breaks when formatted.
size_t Base64EncodedLength(size_t inputLength, bool formatted);

// Four characters per three bytes; "==" or "=" pads a final one or two
// bytes. Formatted output has an LF after every 18 groups (72 characters).
std::string Base64Encode(const void* bytes, size_t length, bool formatted);

// Bytes that decoding the text needs, ignoring spaces, tabs, CR and LF: the
// significant characters less trailing '=', times 3 / 4, rounded up. A
// character outside the alphabet, '=' and white space gives 0 with error
// 19; a significant count that is not a multiple of 4 gives warning 18.
size_t Base64DecodedSize(const char* text, XmlErrorCode* error = nullptr);

// Decodes into output up to the first '=' or the end, skipping white space.
// Returns false with error 19 for an illegal character or 21 when the output
// does not fit; true otherwise, with warning 20 when the data ends inside a
// group. `written` receives the number of bytes stored.
bool Base64Decode(const char* text, void* output, size_t outputSize, XmlErrorCode* error = nullptr,
                  size_t* written = nullptr);
