#include "models/XmlWriter.h"

#include "models/XmlCharacters.h"

#include <cstdio>
#include <vector>

namespace {

// Escapes the five special characters, copying every other character whole
// by the stepping table so that a reader stepping the same way sees the same
// characters.
void AppendEscaped(std::string& out, const char* text)
{
    const uint8_t* steps = XmlStepTable();
    for (const char* p = text; *p;) {
        switch (*p) {
        case '&': out += "&amp;"; ++p; continue;
        case '<': out += "&lt;"; ++p; continue;
        case '>': out += "&gt;"; ++p; continue;
        case '"': out += "&quot;"; ++p; continue;
        case '\'': out += "&apos;"; ++p; continue;
        default: break;
        }
        size_t n = XmlStep(steps, p);
        out.append(p, n);
        p += n;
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
            AppendEscaped(out, attributes[i].value);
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
            AppendEscaped(out, record->Texts()[entry.index]);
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

// The node itself a declaration: only the byte-order mark (with the UTF-8
// table) goes before the text. Otherwise the mark and a UTF-8 declaration,
// or, with an encoding name and the single-byte table, a declaration of
// that encoding without mark.
XmlErrorCode WriteXmlFile(const XmlNode& node, const char* fileName, const char* encodingName, bool formatted)
{
    std::FILE* file = fileName ? std::fopen(fileName, "wb") : nullptr;
    if (!file)
        return XML_ERROR_CANNOT_OPEN_WRITE_FILE;
    std::string head;
    if (IsDeclaration(node)) {
        if (XmlUsesUtf8())
            head = "\xEF\xBB\xBF";
    } else if (!encodingName || XmlUsesUtf8()) {
        head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    } else {
        head = std::string("<?xml version=\"1.0\" encoding=\"") + encodingName + "\"?>\n";
    }
    std::string text = ToXmlText(node, formatted);
    bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok ? XML_NO_ERROR : XML_ERROR_CANNOT_WRITE_INTO_FILE;
}
