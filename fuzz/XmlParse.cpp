// Feeds arbitrary bytes to the XML reader (both stepping tables, chosen by
// the first byte), then writes every tree it accepts back out, plain and
// formatted, and reads that again.
#include "models/xml/XmlCharacters.h"
#include "models/xml/XmlNode.h"
#include "models/xml/XmlParser.h"
#include "models/xml/XmlWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetParseOptions(true, (data[0] & 1) == 0);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    XmlParseResult result;
    XmlNode node = ParseXmlText(text.c_str(), (data[0] & 2) ? "a" : nullptr, &result);
    if (result.error > XML_WARNING_UNMATCHED_END_TAG) {
        if (!IsEmpty(node))
            std::abort();
        return 0;
    }
    if (result.error != XML_NO_ERROR && (result.line < 1 || result.column < 1))
        std::abort();
    int cursor = 0;
    for (XmlNode child = ChildByName(node, "a", &cursor); !IsEmpty(child); child = ChildByName(node, "a", &cursor))
        AttributeValue(child, "b");
    for (bool formatted : {false, true}) {
        std::string written = ToXmlText(node, formatted);
        XmlParseResult again;
        ParseXmlText(written.c_str(), nullptr, &again);
    }
    return 0;
}
