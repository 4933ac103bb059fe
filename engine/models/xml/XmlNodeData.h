#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// The shared record behind XmlNode handles, and the store that one parse
// allocates its records, item arrays and texts from. Used by the reader,
// the writer and the editing functions; other code goes through XmlNode.h.

struct XmlAttribute {
    const char* name = nullptr;
    const char* value = nullptr;    // null for an attribute written without "="
};

struct XmlClearSection {
    const char* opening = nullptr;  // static marker texts
    const char* content = nullptr;
    const char* closing = nullptr;
};

enum XmlItemKind : int32_t { XML_ITEM_CHILD = 0, XML_ITEM_TEXT = 1, XML_ITEM_CLEAR = 2 };

// One entry of the order in which children, texts and clear sections were
// added: the index into the array of that kind.
struct XmlOrderEntry {
    int32_t index = 0;
    XmlItemKind kind = XML_ITEM_CHILD;
};

// Everything a parse produced, freed together when its last record goes:
// the parsed text (names, values and texts are 0-terminated inside it) and
// blocks holding records and their exactly sized item arrays.
struct XmlStore {
    char* text = nullptr;
    std::vector<char*> blocks;
    char* free = nullptr;
    size_t freeBytes = 0;
    size_t nextBlockBytes = 4096;
    int64_t liveRecords = 0;
    // Handles to records of this store; parent links are not counted.
    int64_t handles = 0;
    // Set once an edit has touched a record of this store (changed its
    // items or given it a parent): then records may hold or be held by
    // records outside the parsed tree, and each is freed on its own.
    bool edited = false;

    XmlStore() = default;
    XmlStore(const XmlStore&) = delete;
    XmlStore& operator=(const XmlStore&) = delete;
    ~XmlStore();

    // 8-byte aligned memory that lives as long as the store.
    void* Allocate(size_t bytes)
    {
        bytes = (bytes + 7) & ~static_cast<size_t>(7);
        if (bytes > freeBytes)
            return AllocateBlock(bytes);
        void* result = free;
        free += bytes;
        freeBytes -= bytes;
        return result;
    }

private:
    void* AllocateBlock(size_t bytes);
};

// Item arrays of a record changed after its parse, or made outside one.
// Texts listed in `owned` were copied by an edit and are freed here.
struct XmlEditedItems {
    std::vector<XmlAttribute> attributes;
    std::vector<struct XmlNodeData*> children;
    std::vector<const char*> texts;
    std::vector<XmlClearSection> clears;
    std::vector<XmlOrderEntry> order;
    std::unordered_set<const char*> owned;

    XmlEditedItems() = default;
    XmlEditedItems(const XmlEditedItems&) = delete;
    XmlEditedItems& operator=(const XmlEditedItems&) = delete;
    ~XmlEditedItems();
};

// A parsed record keeps its items in one block of its store, laid out as
// attributes, children, texts, clear sections and, only when more than one
// kind of item is present, the order entries (with a single kind the order
// is that array's own). The counts are signed 32-bit as the file format of
// trees allows no more.
struct XmlNodeData {
    const char* name = nullptr;         // null for the top node of a parse
    XmlNodeData* parent = nullptr;
    XmlStore* store = nullptr;          // null for a record made by an edit
    void* items = nullptr;              // packed block, or XmlEditedItems when edited
    int32_t childCount = 0;
    int32_t textCount = 0;
    int32_t clearCount = 0;
    int32_t attributeCount = 0;
    int32_t referenceCount = 1;         // handles, plus one while it has a parent
    // Parsed records: the byte offset of the element's '<' in the parsed text
    // (for messages about its place in a file); -1 for records made by edits
    // and for the top node of a parse.
    int64_t sourceOffset = -1;
    uint8_t isDeclaration = 0;
    uint8_t edited = 0;
    uint8_t hasOrder = 0;

    XmlEditedItems* Edited() const { return static_cast<XmlEditedItems*>(items); }

    XmlAttribute* Attributes() const
    {
        return edited ? Edited()->attributes.data() : static_cast<XmlAttribute*>(items);
    }
    XmlNodeData** Children() const
    {
        if (edited)
            return Edited()->children.data();
        return reinterpret_cast<XmlNodeData**>(static_cast<char*>(items) + sizeof(XmlAttribute) * attributeCount);
    }
    const char** Texts() const
    {
        if (edited)
            return Edited()->texts.data();
        return reinterpret_cast<const char**>(reinterpret_cast<char*>(Children() + childCount));
    }
    XmlClearSection* Clears() const
    {
        if (edited)
            return Edited()->clears.data();
        return reinterpret_cast<XmlClearSection*>(Texts() + textCount);
    }
    int32_t ItemCount() const { return childCount + textCount + clearCount; }
    XmlOrderEntry OrderAt(int32_t i) const;
};

// Bytes of the packed block for the given counts.
size_t XmlPackedItemsSize(int32_t attributes, int32_t children, int32_t texts, int32_t clears, bool withOrder);

// Drops one reference; at zero frees the record and, without recursion,
// every child record whose count reaches zero with it.
void XmlReleaseRecord(XmlNodeData* record);

// Frees a record whose last reference has gone, with what goes with it.
void XmlFreeUnreferenced(XmlNodeData* record);

// Drops the reference of a handle (XmlReleaseRecord for handles).
inline void XmlDropHandle(XmlNodeData* record)
{
    if (record->store)
        --record->store->handles;
    if (--record->referenceCount == 0)
        XmlFreeUnreferenced(record);
}

// Adds the reference of a new handle.
inline void XmlAddHandle(XmlNodeData* record)
{
    if (record->store)
        ++record->store->handles;
    ++record->referenceCount;
}

// Turns a parsed record's packed items into XmlEditedItems so they can grow.
void XmlMakeEditable(XmlNodeData* record);
