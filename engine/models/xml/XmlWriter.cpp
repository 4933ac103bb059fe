#include "models/xml/XmlWriter.h"

#include "models/xml/XmlCharacters.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Escapes the five special characters byte by byte: they are ASCII and never
// part of a longer character, whichever stepping table read the text. Other
// bytes are copied as they are. In attribute values, tab, LF and CR are
// written as character references, since a reader normalises them to spaces.
// In texts, white space at either end is written as references: a reader
// cuts raw white space there, so only references keep it. A CR is always a
// reference, as readers turn raw line ends into LF.
void AppendEscaped(std::string& out, const char* text, bool attribute)
{
    const size_t length = std::strlen(text);
    size_t first = 0;
    size_t last = length;
    if (!attribute) {
        while (first < length && IsWhiteSpace(text[first]))
            ++first;
        while (last > first && IsWhiteSpace(text[last - 1]))
            --last;
    }
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        default: break;
        }
        if (IsWhiteSpace(c) && (attribute ? c != ' ' : (c == '\r' || i < first || i >= last))) {
            out += "&#";
            out += std::to_string(static_cast<int>(c));
            out += ';';
            continue;
        }
        out += c;
    }
}

void Indent(std::string& out, bool formatted, int depth)
{
    if (formatted)
        out.append(static_cast<size_t>(depth), '\t');
}

void EndLine(std::string& out, bool formatted)
{
    if (formatted)
        out += '\n';
}

// Writes the start of an element; returns the depth of its content.
int Open(std::string& out, const XmlNodeData* record, bool formatted, int depth)
{
    if (!record->name)
        return depth;
    Indent(out, formatted, depth);
    out += record->isDeclaration ? "<?" : "<";
    out += record->name;
    const XmlAttribute* attributes = record->Attributes();
    for (int32_t i = 0; i < record->attributeCount; ++i) {
        out += ' ';
        out += attributes[i].name;
        if (attributes[i].value) {
            out += "=\"";
            AppendEscaped(out, attributes[i].value, true);
            out += '"';
        }
    }
    if (record->isDeclaration) {
        out += "?>";
        EndLine(out, formatted);
        return depth;
    }
    out += record->ItemCount() == 0 ? "/>" : ">";
    EndLine(out, formatted);
    return depth + 1;
}

void Close(std::string& out, const XmlNodeData* record, bool formatted, int depth)
{
    if (!record->name || record->isDeclaration || record->ItemCount() == 0)
        return;
    Indent(out, formatted, depth);
    out += "</";
    out += record->name;
    out += '>';
    EndLine(out, formatted);
}

struct OpenElement {
    const XmlNodeData* record;
    int depth;          // of the element's tag
    int contentDepth;
    int32_t next;       // next item to write
};

} // namespace

std::string ToXmlText(const XmlNode& node, bool formatted)
{
    std::string out;
    if (IsEmpty(node))
        return out;
    // An explicit stack: trees may be nested deeper than the call stack allows.
    std::vector<OpenElement> stack;
    stack.push_back(OpenElement{node.Record(), 0, Open(out, node.Record(), formatted, 0), 0});
    while (!stack.empty()) {
        OpenElement& top = stack.back();
        const XmlNodeData* record = top.record;
        if (top.next == record->ItemCount()) {
            Close(out, record, formatted, top.depth);
            stack.pop_back();
            continue;
        }
        XmlOrderEntry entry = record->OrderAt(top.next++);
        int depth = top.contentDepth;
        if (entry.kind == XML_ITEM_CHILD) {
            const XmlNodeData* child = record->Children()[entry.index];
            int contentDepth = Open(out, child, formatted, depth);
            stack.push_back(OpenElement{child, depth, contentDepth, 0});
        } else if (entry.kind == XML_ITEM_TEXT) {
            Indent(out, formatted, depth);
            AppendEscaped(out, record->Texts()[entry.index], false);
            EndLine(out, formatted);
        } else {
            const XmlClearSection& clear = record->Clears()[entry.index];
            Indent(out, formatted, depth);
            out += clear.opening;
            out += clear.content;
            out += clear.closing;
            EndLine(out, formatted);
        }
    }
    return out;
}

namespace {

// True when the bytes are well-formed UTF-8 (ASCII included).
bool IsUtf8(const std::string& text)
{
    const uint8_t* table = XmlUtf8Table();
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n = table[c];
        if (n < 2 || i + n > text.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

bool NamesUtf8(const char* encodingName)
{
    return XmlNamesEqual(encodingName, "utf-8") || XmlNamesEqual(encodingName, "utf8");
}

} // namespace

// The header must tell the truth about the bytes that follow. Text that is
// well-formed UTF-8: the node itself a declaration gets only the byte-order
// mark (with the UTF-8 table), anything else the mark and a UTF-8
// declaration, or, with an encoding name and the single-byte table, a
// declaration of that encoding without mark. Text that is not UTF-8 was read
// one byte per character: no mark, and a declaration of the given encoding
// (ISO-8859-1 when none, or a UTF-8 one, is given).
XmlErrorCode WriteXmlFile(const XmlNode& node, const char* fileName, const char* encodingName, bool formatted)
{
    std::FILE* file = fileName ? std::fopen(fileName, "wb") : nullptr;
    if (!file)
        return XML_ERROR_CANNOT_OPEN_WRITE_FILE;
    std::string text = ToXmlText(node, formatted);
    const bool utf8 = IsUtf8(text);
    std::string head;
    if (IsDeclaration(node)) {
        if (utf8 && XmlUsesUtf8())
            head = "\xEF\xBB\xBF";
    } else if (!utf8) {
        const char* name = encodingName && !NamesUtf8(encodingName) ? encodingName : "ISO-8859-1";
        head = std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?>\n";
    } else if (!encodingName || XmlUsesUtf8()) {
        head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    } else {
        head = std::string("<?xml version=\"1.0\" encoding=\"") + encodingName + "\"?>\n";
    }
    bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok ? XML_NO_ERROR : XML_ERROR_CANNOT_WRITE_INTO_FILE;
}
