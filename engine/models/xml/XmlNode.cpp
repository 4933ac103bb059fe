/*
 * Implements the store's block allocator, the freeing of records, the conversion of packed items
 * to growable vectors, and the read-only lookups behind XmlNode. Records of a parse live in
 * XmlStore blocks: FreeRecord destroys them in place and deletes the store with its last live
 * record, while records made by edits are deleted one by one. XmlFreeUnreferenced either drops an
 * untouched store whole or walks children with a worklist. The lookups read through the
 * XmlNodeData accessors, so they work the same on packed and edited records.
 */
#include "models/xml/XmlNode.h"

#include "models/xml/XmlCharacters.h"

#include <cstdlib>
#include <cstring>

// Records placed inside the blocks are not destroyed one by one here; freeing the char arrays
// releases their memory.
XmlStore::~XmlStore()
{
    for (char* block : blocks)
        delete[] block;
    delete[] text;
}

void* XmlStore::AllocateBlock(size_t bytes)
{
    // Blocks double up to 32 KiB, below the size from which the C library
    // maps memory of its own for each block, so that the heap keeps them
    // for the next parse; a larger request gets a block of its own so the
    // current block's remaining space is not wasted.
    if (bytes > nextBlockBytes / 4) {
        // With nextBlockBytes at 4096, any request above 1024 rounded bytes gets its own block,
        // and free and freeBytes keep pointing into the current block.
        char* own = new char[bytes];
        blocks.push_back(own);
        return own;
    }
    char* block = new char[nextBlockBytes];
    blocks.push_back(block);
    // The new block becomes the current one, and the space left in the previous block is no longer
    // used.
    free = block + bytes;
    freeBytes = nextBlockBytes - bytes;
    // Block sizes go 4096, 8192, 16384, 32768 and then stay at 32768.
    if (nextBlockBytes < (32u << 10))
        nextBlockBytes *= 2;
    return block;
}

XmlEditedItems::~XmlEditedItems()
{
    for (const char* text : owned)
        delete[] text;
}

size_t XmlPackedItemsSize(int32_t attributes, int32_t children, int32_t texts, int32_t clears, bool withOrder)
{
    // Counts are summed in size_t, and the terms follow the layout the accessors assume; order
    // entries are added only when withOrder is set.
    size_t items = static_cast<size_t>(children) + texts + clears;
    return sizeof(XmlAttribute) * attributes + sizeof(XmlNodeData*) * children + sizeof(const char*) * texts +
           sizeof(XmlClearSection) * clears + (withOrder ? sizeof(XmlOrderEntry) * items : 0);
}

XmlOrderEntry XmlNodeData::OrderAt(int32_t i) const
{
    if (edited)
        return Edited()->order[i];
    // Packed order entries sit right after the clear-section array.
    if (hasOrder)
        return reinterpret_cast<const XmlOrderEntry*>(Clears() + clearCount)[i];
    XmlOrderEntry entry;
    entry.index = i;
    // With a single kind, entry i is simply index i of whichever kind is present, children tested
    // first. With 3 texts only, i = 2 gives {2, XML_ITEM_TEXT}.
    entry.kind = childCount ? XML_ITEM_CHILD : textCount ? XML_ITEM_TEXT : XML_ITEM_CLEAR;
    return entry;
}

static void FreeRecord(XmlNodeData* record)
{
    // Edited items go first, which also frees the texts they own.
    if (record->edited)
        delete record->Edited();
    if (XmlStore* store = record->store) {
        // A store record is destroyed in place, and its memory stays in the block; the last live
        // record deletes the whole store.
        record->~XmlNodeData();
        if (--store->liveRecords == 0)
            delete store;
    } else {
        delete record;
    }
}

void XmlReleaseRecord(XmlNodeData* record)
{
    if (--record->referenceCount == 0)
        XmlFreeUnreferenced(record);
}

void XmlFreeUnreferenced(XmlNodeData* record)
{
    // A parsed tree that no edit has touched, with no handle left to any of
    // its records: every record still alive hangs below this one by parent
    // links alone, so the whole store goes at once.
    XmlStore* store = record->store;
    // Both conditions are needed: an edit could have linked outside records into the tree, and a
    // live handle would otherwise dangle.
    if (store && !store->edited && store->handles == 0) {
        delete store;
        return;
    }
    // A worklist instead of recursion: trees may be nested very deeply.
    std::vector<XmlNodeData*> pending;
    for (;;) {
        XmlNodeData** children = record->Children();
        // Each child loses its parent link and the reference its parent held. Children whose count
        // reaches zero are queued, and the rest survive as detached roots.
        for (int32_t i = 0; i < record->childCount; ++i) {
            XmlNodeData* child = children[i];
            child->parent = nullptr;
            if (--child->referenceCount == 0)
                pending.push_back(child);
        }
        FreeRecord(record);
        if (pending.empty())
            return;
        record = pending.back();
        pending.pop_back();
    }
}

void XmlMakeEditable(XmlNodeData* record)
{
    // The store is marked even when the record is already editable, so any later free goes record
    // by record.
    if (record->store)
        record->store->edited = true;
    if (record->edited)
        return;
    XmlEditedItems* edited = new XmlEditedItems;
    XmlAttribute* attributes = record->Attributes();
    edited->attributes.assign(attributes, attributes + record->attributeCount);
    XmlNodeData** children = record->Children();
    edited->children.assign(children, children + record->childCount);
    const char** texts = record->Texts();
    edited->texts.assign(texts, texts + record->textCount);
    XmlClearSection* clears = record->Clears();
    edited->clears.assign(clears, clears + record->clearCount);
    // Order is copied through OrderAt, so a single-kind packed record gets explicit entries;
    // hasOrder is then set to match.
    edited->order.reserve(record->ItemCount());
    for (int32_t i = 0; i < record->ItemCount(); ++i)
        edited->order.push_back(record->OrderAt(i));
    // The packed block stays in the store until the store goes.
    record->items = edited;
    record->edited = 1;
    record->hasOrder = 1;
}

const XmlNode& EmptyXmlNode()
{
    // This static handle holds no record, so it never touches any reference count.
    static const XmlNode empty;
    return empty;
}

bool IsEmpty(const XmlNode& node)
{
    return node.Record() == nullptr;
}

const char* NodeName(const XmlNode& node)
{
    return node.Record() ? node.Record()->name : nullptr;
}

bool IsDeclaration(const XmlNode& node)
{
    return node.Record() && node.Record()->isDeclaration;
}

XmlNode ParentOf(const XmlNode& node)
{
    return node.Record() ? XmlNode(node.Record()->parent) : XmlNode();
}

XmlNode ChildByName(const XmlNode& node, const char* name, int* cursor)
{
    const XmlNodeData* record = node.Record();
    if (!record || !name)
        return XmlNode();
    XmlNodeData** children = record->Children();
    // A missing or negative cursor starts the search at 0; children with a null name never match.
    for (int i = cursor && *cursor > 0 ? *cursor : 0; i < record->childCount; ++i) {
        const char* childName = children[i]->name;
        if (childName && XmlNamesEqual(childName, name)) {
            if (cursor)
                *cursor = i + 1;
            return XmlNode(children[i]);
        }
    }
    return XmlNode();
}

XmlNode ChildByNameAt(const XmlNode& node, const char* name, int i)
{
    if (i < 0)
        return XmlNode();
    int cursor = 0;
    XmlNode child;
    // Calls ChildByName i + 1 times with an advancing cursor, so i = 1 gives the second match. It
    // stops early with the empty node when there are fewer matches.
    for (int k = 0; k <= i; ++k) {
        child = ChildByName(node, name, &cursor);
        if (IsEmpty(child))
            break;
    }
    return child;
}

const char* AttributeValue(const XmlNode& node, const char* name, int* cursor)
{
    const XmlNodeData* record = node.Record();
    if (!record || !name)
        return nullptr;
    const XmlAttribute* attributes = record->Attributes();
    // Returns the first matching value from the cursor on; that value may be null for an attribute
    // written without "=".
    for (int i = cursor && *cursor > 0 ? *cursor : 0; i < record->attributeCount; ++i) {
        if (XmlNamesEqual(attributes[i].name, name)) {
            if (cursor)
                *cursor = i + 1;
            return attributes[i].value;
        }
    }
    return nullptr;
}

int TextCount(const XmlNode& node)
{
    return node.Record() ? node.Record()->textCount : 0;
}

const char* TextAt(const XmlNode& node, int i)
{
    const XmlNodeData* record = node.Record();
    if (!record || i < 0 || i >= record->textCount)
        return nullptr;
    return record->Texts()[i];
}

int ClearCount(const XmlNode& node)
{
    return node.Record() ? node.Record()->clearCount : 0;
}

XmlClearSection ClearAt(const XmlNode& node, int i)
{
    const XmlNodeData* record = node.Record();
    if (!record || i < 0 || i >= record->clearCount)
        return XmlClearSection();
    return record->Clears()[i];
}

int ItemCount(const XmlNode& node)
{
    const XmlNodeData* record = node.Record();
    // Unlike record->ItemCount and the range ItemAt takes, this count includes the attributes.
    return record ? record->attributeCount + record->ItemCount() : 0;
}

XmlOrderEntry ItemAt(const XmlNode& node, int i)
{
    const XmlNodeData* record = node.Record();
    // The range excludes attributes; an index out of range gives the default entry, index 0 of
    // kind child.
    if (!record || i < 0 || i >= record->ItemCount())
        return XmlOrderEntry();
    return record->OrderAt(i);
}
