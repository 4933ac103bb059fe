#include "models/XmlFile.h"

#include "models/xml/XmlCharacters.h"
#include "models/xml/XmlParser.h"
#include "util/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// UTF-16 text (without its byte-order mark) to the narrow encoding, into a
// new buffer laid out for ParseXmlBuffer; null when iconv cannot set up the
// conversion. A character the narrow encoding cannot hold, or a broken
// surrogate, becomes a replacement character ('?' in Windows-1252, U+FFFD in
// UTF-8) and the conversion goes on.
std::unique_ptr<char[]> ConvertWide(const char* wide, size_t characters, bool bigEndian, bool toUtf8)
{
    iconv_t converter = iconv_open(toUtf8 ? "UTF-8" : "WINDOWS-1252", bigEndian ? "UTF-16BE" : "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    const char* replacement = toUtf8 ? "\xEF\xBF\xBD" : "?";
    const size_t replacementLength = std::strlen(replacement);
    // One UTF-16 unit gives at most 3 UTF-8 bytes (a surrogate pair, two
    // units, gives 4), and is replaced by at most 3.
    size_t capacity = characters * 3 + 1;
    std::unique_ptr<char[]> buffer(new char[capacity + 1]);
    buffer[0] = ' ';
    char* in = const_cast<char*>(wide);
    size_t inLeft = characters * 2;
    char* outPtr = buffer.get() + 1;
    size_t outLeft = capacity - 1;
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if ((errno != EILSEQ && errno != EINVAL) || outLeft < replacementLength) {
            iconv_close(converter);
            return nullptr;
        }
        // Step over the unit iconv stopped at, or the whole pair when it
        // starts a well-formed one.
        const unsigned char* u = reinterpret_cast<const unsigned char*>(in);
        unsigned lead = bigEndian ? u[0] : u[1];
        unsigned next = inLeft >= 4 ? (bigEndian ? u[2] : u[3]) : 0;
        size_t skip = (lead & 0xFC) == 0xD8 && (next & 0xFC) == 0xDC ? 4 : 2;
        in += skip;
        inLeft -= skip;
        std::memcpy(outPtr, replacement, replacementLength);
        outPtr += replacementLength;
        outLeft -= replacementLength;
    }
    iconv_close(converter);
    *outPtr = 0;
    return buffer;
}

XmlNode Fail(XmlParseResult* result, XmlErrorCode code)
{
    if (result)
        result->error = code;
    return XmlNode();
}

// Parses a whole file's bytes: UTF-16 text (when the options guess it) is
// converted first, a UTF-8 byte-order mark skipped.
XmlNode ParseXmlBytes(const std::vector<uint8_t>& data, const char* firstTag, XmlParseResult* result)
{
    if (data.empty())
        return Fail(result, XML_ERROR_NO_XML_DATA);
    const size_t size = data.size();
    // One spare byte in front for ParseXmlBuffer, and the terminating 0.
    std::unique_ptr<char[]> buffer(new char[size + 2]);
    buffer[0] = ' ';
    std::memcpy(buffer.get() + 1, data.data(), size);
    buffer[size + 1] = 0;

    // The parse overwrites the buffer; the file's bytes (or, for wide text,
    // a copy of the converted text) stay as they were for error positions.
    const unsigned char* bytes = data.data();
    std::string_view original(reinterpret_cast<const char*>(bytes), size);
    std::string converted;
    if (XmlGuessesWideText() && IsWideText(bytes, size)) {
        std::unique_ptr<char[]> narrow =
            ConvertWide(buffer.get() + 3, (size - 2) / 2, bytes[0] == 0xFE, XmlUsesUtf8());
        if (!narrow)
            return Fail(result, XML_ERROR_CHAR_CONVERSION);
        buffer = std::move(narrow);
        converted = buffer.get() + 1;
        original = converted;
    } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // Skip the byte-order mark, keeping the spare byte in front.
        std::memmove(buffer.get() + 1, buffer.get() + 4, size - 3 + 1);
        original.remove_prefix(3);
    }
    return ParseXmlBuffer(std::move(buffer), original, firstTag, result);
}

} // namespace

XmlNode ParseXmlFile(const char* fileName, const char* firstTag, XmlParseResult* result)
{
    if (result)
        *result = XmlParseResult();
    std::vector<uint8_t> bytes;
    std::string message;
    if (!ReadFileBytes(fileName, bytes, message))
        return Fail(result, XML_ERROR_FILE_NOT_FOUND);
    return ParseXmlBytes(bytes, firstTag, result);
}

std::string XmlFatalMessage(const char* fileName, const char* firstTag, const XmlParseResult& result)
{
    std::string message = "XML Parsing error inside file '";
    message += fileName ? fileName : "";
    message += "'.\n";
    message += ErrorText(result.error);
    message += "\nAt line " + std::to_string(result.line) + ", column " + std::to_string(result.column) + ".\n";
    if (result.error == XML_ERROR_FIRST_TAG_NOT_FOUND) {
        message += "First Tag should be '";
        message += firstTag ? firstTag : "";
        message += "'.\n";
    }
    return message;
}

XmlNode OpenXmlFileOrExit(const char* fileName, const char* firstTag)
{
    XmlParseResult result;
    XmlNode node;
    std::vector<uint8_t> bytes;
    std::string readError;
    if (ReadFileBytes(fileName, bytes, readError)) {
        // The encoding is guessed from the start of the file.
        SetParseOptions(true, GuessUtf8(bytes.data(), std::min<size_t>(bytes.size(), 200), true));
        node = ParseXmlBytes(bytes, firstTag, &result);
    } else {
        Fail(&result, XML_ERROR_FILE_NOT_FOUND);
    }
    if (result.error == XML_NO_ERROR)
        return node;
    std::string message = XmlFatalMessage(fileName, firstTag, result);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
    std::exit(255);
}
