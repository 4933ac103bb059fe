#pragma once

#include "XmlNodeData.h"

#include <utility>

// A handle to one element of a parsed (or built) XML tree. Handles share
// reference-counted records: copying a handle adds a reference, dropping it
// removes one, and a record is freed with the last reference to it (its
// parent holds one while it is attached). A default handle is the empty node,
// which every failed lookup returns.
class XmlNode {
public:
    XmlNode() = default;
    // Takes over one reference already counted for the caller in the
    // record's count (that of a new record), counting it as a handle.
    static XmlNode Adopt(XmlNodeData* record)
    {
        XmlNode node;
        node.record = record;
        if (record && record->store)
            ++record->store->handles;
        return node;
    }
    // Adds a reference of its own.
    explicit XmlNode(XmlNodeData* shared) : record(shared)
    {
        if (record)
            XmlAddHandle(record);
    }
    XmlNode(const XmlNode& other) : XmlNode(other.record) {}
    XmlNode(XmlNode&& other) noexcept : record(other.record) { other.record = nullptr; }
    XmlNode& operator=(const XmlNode& other)
    {
        XmlNode copy(other);
        std::swap(record, copy.record);
        return *this;
    }
    XmlNode& operator=(XmlNode&& other) noexcept
    {
        std::swap(record, other.record);
        return *this;
    }
    ~XmlNode()
    {
        if (record)
            XmlDropHandle(record);
    }

    XmlNodeData* Record() const { return record; }
    bool operator==(const XmlNode& other) const { return record == other.record; }
    bool operator!=(const XmlNode& other) const { return record != other.record; }

private:
    XmlNodeData* record = nullptr;
};

// The process-wide empty node.
const XmlNode& EmptyXmlNode();

bool IsEmpty(const XmlNode& node);
// The element name; null for the empty node and the top node of a parse.
const char* NodeName(const XmlNode& node);
bool IsDeclaration(const XmlNode& node);
XmlNode ParentOf(const XmlNode& node);
// The byte offset of a parsed element's '<' in the text it was parsed from;
// -1 for the empty node, the top node of a parse and elements made by edits.
inline long long SourceOffset(const XmlNode& node)
{
    return node.Record() ? node.Record()->sourceOffset : -1;
}

// The first child named `name` (ASCII case ignored) at or after index
// *cursor (0 without a cursor); on success *cursor becomes its index + 1.
XmlNode ChildByName(const XmlNode& node, const char* name, int* cursor = nullptr);
// The i-th (from 0) child named `name`, or the empty node.
XmlNode ChildByNameAt(const XmlNode& node, const char* name, int i);
// Inline: loaders walk every child and attribute of large trees.
inline int ChildCount(const XmlNode& node)
{
    return node.Record() ? node.Record()->childCount : 0;
}
inline XmlNode ChildAt(const XmlNode& node, int i)
{
    const XmlNodeData* record = node.Record();
    if (!record || i < 0 || i >= record->childCount)
        return XmlNode();
    return XmlNode(record->Children()[i]);
}

// Value of the first attribute named `name` (case ignored) at or after index
// *cursor; on success *cursor becomes its index + 1. Null when there is no
// such attribute, and also for one written without "=": test found-ness with
// a cursor when that matters. The text lives as long as the node's record.
const char* AttributeValue(const XmlNode& node, const char* name, int* cursor = nullptr);
inline int AttributeCount(const XmlNode& node)
{
    return node.Record() ? node.Record()->attributeCount : 0;
}
inline XmlAttribute AttributeAt(const XmlNode& node, int i)
{
    const XmlNodeData* record = node.Record();
    if (!record || i < 0 || i >= record->attributeCount)
        return XmlAttribute();
    return record->Attributes()[i];
}

int TextCount(const XmlNode& node);
const char* TextAt(const XmlNode& node, int i);         // null when out of range
int ClearCount(const XmlNode& node);
XmlClearSection ClearAt(const XmlNode& node, int i);    // all null when out of range

// Attributes + children + texts + clear sections.
int ItemCount(const XmlNode& node);
// Children, texts and clear sections in the order they were added; i from
// 0 to ChildCount + TextCount + ClearCount - 1.
XmlOrderEntry ItemAt(const XmlNode& node, int i);
