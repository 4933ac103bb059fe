// Decodes arbitrary text as Base64. The size Base64DecodedSize reports must
// always be enough for Base64Decode, and what decodes cleanly must encode
// back to the same significant characters.
#include "models/xml/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));     // the functions read 0-terminated text
    XmlErrorCode sizeError = XML_NO_ERROR;
    size_t needed = Base64DecodedSize(text.c_str(), &sizeError);
    std::vector<unsigned char> out(needed);
    XmlErrorCode error = XML_NO_ERROR;
    size_t written = 0;
    bool ok = Base64Decode(text.c_str(), out.data(), out.size(), &error, &written);
    if (written > needed)
        std::abort();
    if (sizeError != XML_ERROR_BASE64_ILLEGAL_CHARACTER && error == XML_ERROR_BASE64_OUTPUT_TOO_SMALL)
        std::abort();
    if (ok && error == XML_NO_ERROR && sizeError == XML_NO_ERROR && text.find('=') == std::string::npos) {
        std::string compact;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                compact += c;
        if (Base64Encode(out.data(), written, false) != compact)
            std::abort();
    }
    return 0;
}
