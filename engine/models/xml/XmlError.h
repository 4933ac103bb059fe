#pragma once

// Result codes of the XML reader and writer and of the Base64 functions.
// 1, 18 and 20 are warnings: the result is still usable.
enum XmlErrorCode {
    XML_NO_ERROR = 0,
    XML_WARNING_UNMATCHED_END_TAG = 1,
    XML_ERROR_NO_XML_DATA = 2,
    XML_ERROR_FIRST_NOT_START_TAG = 3,
    XML_ERROR_MISSING_TAG_NAME = 4,
    XML_ERROR_MISSING_END_TAG_NAME = 5,
    XML_ERROR_UNMATCHED_QUOTE = 6,
    XML_ERROR_UNMATCHED_END_TAG = 7,
    XML_ERROR_UNMATCHED_CLEAR_TAG_END = 8,
    XML_ERROR_UNEXPECTED_TOKEN = 9,
    XML_ERROR_INVALID_TAG = 10,
    XML_ERROR_NO_ELEMENTS = 11,
    XML_ERROR_FILE_NOT_FOUND = 12,
    XML_ERROR_FIRST_TAG_NOT_FOUND = 13,
    XML_ERROR_UNKNOWN_CHARACTER_ENTITY = 14,
    XML_ERROR_CHAR_CONVERSION = 15,
    XML_ERROR_CANNOT_OPEN_WRITE_FILE = 16,
    XML_ERROR_CANNOT_WRITE_INTO_FILE = 17,
    XML_WARNING_BASE64_LENGTH = 18,
    XML_ERROR_BASE64_ILLEGAL_CHARACTER = 19,
    XML_WARNING_BASE64_TRUNCATED = 20,
    XML_ERROR_BASE64_OUTPUT_TOO_SMALL = 21
};

// Where a parse stopped: the code, and line and column counted from 1
// (0 and 0 when there is no position, e.g. for a missing file).
struct XmlParseResult {
    XmlErrorCode error = XML_NO_ERROR;
    int line = 0;
    int column = 0;
};

// The fixed text of a code; "Unknown" for a value outside the table.
const char* ErrorText(int code);
