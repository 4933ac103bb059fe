/*
 * Maps a result code to its fixed English message.
 */
#include "models/xml/XmlError.h"

const char* ErrorText(int code)
{
    // The index is the XmlErrorCode value, so the entries must follow the enum order: 22 texts for
    // codes 0 to 21.
    static const char* const texts[] = {
        "No error",
        "Warning: Unmatched end tag",
        "Error: No XML data",
        "Error: First token not start tag",
        "Error: Missing start tag name",
        "Error: Missing end tag name",
        "Error: Unmatched quote",
        "Error: Unmatched end tag",
        "Error: Unmatched clear tag end",
        "Error: Unexpected token found",
        "Error: Invalid tag found",
        "Error: No elements found",
        "Error: File not found",
        "Error: First Tag not found",
        "Error: Unknown character entity",
        "Error: unable to convert between UNICODE and MultiByte chars",
        "Error: unable to open file for writing",
        "Error: cannot write into file",
        "Warning: Base64-string length is not a multiple of 4",
        "Error: Base64-string contains an illegal character",
        "Warning: Base64-string is truncated",
        "Error: Base64 decode output buffer is too small",
    };
    // A negative or past-the-end code gives "Unknown" instead of reading outside the array.
    if (code < 0 || code >= static_cast<int>(sizeof(texts) / sizeof(texts[0])))
        return "Unknown";
    return texts[code];
}
