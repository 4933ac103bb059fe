#pragma once

#include "XmlError.h"
#include "XmlNode.h"

#include <string>

// The tree below (and including) node as XML text. Formatted output puts
// every tag, text and clear section on its own line, indented by one tab per
// depth. The five special characters are written as entities in attribute
// values and texts, and white space that a reader would lose (tab, LF and CR
// in values, white space at the ends of a text, any CR) as character
// references; clear sections are written verbatim between their
// markers. A node without a name writes only its content, a declaration no
// end tag (its content follows its "?>").
std::string ToXmlText(const XmlNode& node, bool formatted);

// Writes ToXmlText to a file, behind a byte-order mark and declaration that
// match its bytes (see the rules in the .cpp). Returns 0, 16 when the file
// cannot be opened, or 17 when a write or the close fails.
XmlErrorCode WriteXmlFile(const XmlNode& node, const char* fileName, const char* encodingName, bool formatted);
