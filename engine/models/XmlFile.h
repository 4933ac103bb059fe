#pragma once

#include "xml/XmlError.h"
#include "xml/XmlNode.h"

#include <string>

// Reads and parses a whole file. A UTF-8 byte-order mark is skipped; with
// wide-text guessing on, text starting with a UTF-16 byte-order mark is
// converted to the narrow encoding in use (UTF-8 with the UTF-8 table,
// else Windows-1252), error 15 when that fails. A missing file gives error
// 12, an empty one error 2.
XmlNode ParseXmlFile(const char* fileName, const char* firstTag = nullptr, XmlParseResult* result = nullptr);

// The loaders' entry: chooses the stepping table from the file's first 200
// bytes, parses, and returns the node. Any code other than 0, warning 1
// included, prints the whole error message on stderr and ends the process
// with exit status 255.
XmlNode OpenXmlFileOrExit(const char* fileName, const char* firstTag);

// The fatal message OpenXmlFileOrExit prints for a failed parse.
std::string XmlFatalMessage(const char* fileName, const char* firstTag, const XmlParseResult& result);
