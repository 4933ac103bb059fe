#pragma once

#include "XmlError.h"
#include "XmlNode.h"

#include <cstddef>
#include <memory>
#include <string_view>

// Parses 0-terminated text into a tree. With a first tag, the result is the
// first element of that name (case ignored) found at the top or inside
// declarations. Any error above warning 1 gives the empty node; the result
// record, when given, receives the code with its line and column. The
// stepping table is the one chosen by SetParseOptions.
XmlNode ParseXmlText(const char* text, const char* firstTag = nullptr, XmlParseResult* result = nullptr);

// As ParseXmlText, taking over `buffer` that holds one spare byte, then the
// text, then a 0 byte. The parse keeps its names and texts inside this buffer
// and overwrites the text there; `original` is an unchanged copy of the text,
// read only to count the line and column of an error.
XmlNode ParseXmlBuffer(std::unique_ptr<char[]> buffer, std::string_view original, const char* firstTag,
                       XmlParseResult* result);
