/*
 * Edits XML trees: it creates free-standing records, attaches and deletes children, and adds,
 * updates and deletes attributes, texts and clear sections. Each change first makes the record
 * editable, then updates the vector of that kind, the matching count and the order list together,
 * so the accessors and OrderAt stay consistent. Caller texts are copied into the record's owned
 * set, and Drop frees only those copies, leaving texts that point into a parse's text alone.
 */
#include "models/xml/XmlNodeEdit.h"

#include "models/xml/XmlCharacters.h"

#include <cstring>

namespace {

// A null record stays null; otherwise the packed items become vectors and the store is marked
// edited.
XmlNodeData* EditableRecord(const XmlNode& node)
{
    XmlNodeData* record = node.Record();
    if (record)
        XmlMakeEditable(record);
    return record;
}

// The copy is recorded in owned, so Drop or ~XmlEditedItems frees it later.
const char* Copy(XmlEditedItems* items, const char* text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    items->owned.insert(copy);
    return copy;
}

void Drop(XmlEditedItems* items, const char* text)
{
    // erase returns 0 for texts this record never copied, such as parsed text or static markers,
    // so those are not deleted.
    if (text && items->owned.erase(text))
        delete[] text;
}

void AppendItem(XmlNodeData* record, XmlItemKind kind, int32_t index)
{
    record->Edited()->order.push_back(XmlOrderEntry{index, kind});
}

// Removes item `index` of `kind` from the order, renumbering later items of
// that kind.
void RemoveItem(XmlNodeData* record, XmlItemKind kind, int32_t index)
{
    std::vector<XmlOrderEntry>& order = record->Edited()->order;
    // Removing child 1 from [C0, T0, C1, C2] leaves [C0, T0, C1], where the last entry is the old
    // C2.
    for (size_t i = 0; i < order.size();) {
        if (order[i].kind == kind && order[i].index == index) {
            order.erase(order.begin() + static_cast<long>(i));
            continue;
        }
        if (order[i].kind == kind && order[i].index > index)
            --order[i].index;
        ++i;
    }
}

bool IsAncestorOrSelf(const XmlNodeData* candidate, const XmlNodeData* record)
{
    // Walks up from record through parent links; finding the candidate means the attach would
    // create a cycle.
    for (; record; record = record->parent)
        if (record == candidate)
            return true;
    return false;
}

} // namespace

XmlNode CreateXmlNode(const char* name, bool isDeclaration)
{
    // The new record has no store and an offset of -1, and its single reference is handed to the
    // handle by Adopt.
    XmlNodeData* record = new XmlNodeData;
    record->items = new XmlEditedItems;
    record->edited = 1;
    record->hasOrder = 1;
    record->isDeclaration = isDeclaration ? 1 : 0;
    // A null name becomes an owned empty name.
    record->name = Copy(record->Edited(), name ? name : "");
    return XmlNode::Adopt(record);
}

bool AttachChild(const XmlNode& parent, const XmlNode& child)
{
    XmlNodeData* record = parent.Record();
    XmlNodeData* attached = child.Record();
    // Rejects empty handles, a child that already has a parent, and attaching a node under itself
    // or one of its own descendants.
    if (!record || !attached || attached->parent || IsAncestorOrSelf(attached, record))
        return false;
    XmlMakeEditable(record);
    // Marking the child's store edited stops its parsed tree from being freed as a whole while a
    // foreign parent holds it.
    if (attached->store)
        attached->store->edited = true;
    attached->parent = record;
    // This is the parent's reference, given back by DeleteChild or when the parent is freed.
    ++attached->referenceCount;
    record->Edited()->children.push_back(attached);
    // The child's index is the old childCount; the count is raised afterwards.
    AppendItem(record, XML_ITEM_CHILD, record->childCount++);
    return true;
}

XmlNode AddChild(const XmlNode& parent, const char* name, bool isDeclaration)
{
    if (IsEmpty(parent))
        return XmlNode();
    // The returned handle keeps a reference of its own besides the parent's.
    XmlNode child = CreateXmlNode(name, isDeclaration);
    AttachChild(parent, child);
    return child;
}

bool DeleteChild(const XmlNode& node, int i)
{
    // Bounds are checked on the current counts before the record is converted.
    if (i < 0 || i >= ChildCount(node))
        return false;
    XmlNodeData* record = EditableRecord(node);
    std::vector<XmlNodeData*>& children = record->Edited()->children;
    XmlNodeData* child = children[i];
    children.erase(children.begin() + i);
    --record->childCount;
    RemoveItem(record, XML_ITEM_CHILD, i);
    // The parent link is cleared before the release, so a child that survives is a free root that
    // can be attached again.
    child->parent = nullptr;
    // When the parent's reference was the last one, the child goes with its whole subtree.
    XmlReleaseRecord(child);
    return true;
}

bool AddAttribute(const XmlNode& node, const char* name, const char* value)
{
    XmlNodeData* record = EditableRecord(node);
    if (!record || !name)
        return false;
    XmlEditedItems* items = record->Edited();
    // Name and value are copied, and a null value stays null. A repeated name is appended as a new
    // attribute, and lookups find the first one.
    items->attributes.push_back(XmlAttribute{Copy(items, name), Copy(items, value)});
    ++record->attributeCount;
    return true;
}

static int FindAttribute(const XmlNode& node, const char* name)
{
    // A null name gives -1; the search works on packed records, so nothing is converted before a
    // match is found.
    for (int i = 0; name && i < AttributeCount(node); ++i)
        if (XmlNamesEqual(AttributeAt(node, i).name, name))
            return i;
    return -1;
}

bool UpdateAttribute(const XmlNode& node, const char* name, const char* value)
{
    int i = FindAttribute(node, name);
    if (i < 0)
        return false;
    // Only the first attribute with that name, ignoring case, is changed.
    XmlEditedItems* items = EditableRecord(node)->Edited();
    // The old value is freed only if an edit copied it.
    Drop(items, items->attributes[i].value);
    items->attributes[i].value = Copy(items, value);
    return true;
}

bool DeleteAttribute(const XmlNode& node, const char* name)
{
    int i = FindAttribute(node, name);
    if (i < 0)
        return false;
    XmlNodeData* record = EditableRecord(node);
    XmlEditedItems* items = record->Edited();
    Drop(items, items->attributes[i].name);
    Drop(items, items->attributes[i].value);
    items->attributes.erase(items->attributes.begin() + i);
    --record->attributeCount;
    return true;
}

bool AddText(const XmlNode& node, const char* text)
{
    XmlNodeData* record = EditableRecord(node);
    if (!record || !text)
        return false;
    XmlEditedItems* items = record->Edited();
    items->texts.push_back(Copy(items, text));
    // The new text takes index textCount, and the count is raised afterwards.
    AppendItem(record, XML_ITEM_TEXT, record->textCount++);
    return true;
}

bool UpdateText(const XmlNode& node, int i, const char* text)
{
    if (!text || i < 0 || i >= TextCount(node))
        return false;
    XmlEditedItems* items = EditableRecord(node)->Edited();
    Drop(items, items->texts[i]);
    items->texts[i] = Copy(items, text);
    return true;
}

bool DeleteText(const XmlNode& node, int i)
{
    if (i < 0 || i >= TextCount(node))
        return false;
    XmlNodeData* record = EditableRecord(node);
    XmlEditedItems* items = record->Edited();
    Drop(items, items->texts[i]);
    items->texts.erase(items->texts.begin() + i);
    --record->textCount;
    RemoveItem(record, XML_ITEM_TEXT, i);
    return true;
}

bool AddClear(const XmlNode& node, const char* content, int marker)
{
    // marker indexes xmlClearMarkers. The opening and closing fields point at those static texts
    // and are never copied or freed.
    if (!content || marker < 0 || marker >= XML_CLEAR_MARKER_COUNT)
        return false;
    XmlNodeData* record = EditableRecord(node);
    if (!record)
        return false;
    XmlEditedItems* items = record->Edited();
    const XmlClearMarker& m = xmlClearMarkers[marker];
    items->clears.push_back(XmlClearSection{m.opening, Copy(items, content), m.closing});
    AppendItem(record, XML_ITEM_CLEAR, record->clearCount++);
    return true;
}

bool UpdateClear(const XmlNode& node, int i, const char* content)
{
    if (!content || i < 0 || i >= ClearCount(node))
        return false;
    XmlEditedItems* items = EditableRecord(node)->Edited();
    // The old content is freed only if an edit copied it; parsed content stays in the parsed text.
    Drop(items, items->clears[i].content);
    items->clears[i].content = Copy(items, content);
    return true;
}

bool DeleteClear(const XmlNode& node, int i)
{
    if (i < 0 || i >= ClearCount(node))
        return false;
    XmlNodeData* record = EditableRecord(node);
    XmlEditedItems* items = record->Edited();
    // The markers are static, so only the content needs dropping.
    Drop(items, items->clears[i].content);
    items->clears.erase(items->clears.begin() + i);
    --record->clearCount;
    RemoveItem(record, XML_ITEM_CLEAR, i);
    return true;
}
