#pragma once

#include "XmlNode.h"

// Building and changing trees outside a parse. Texts are copied; the tree
// owns its copies. Every operation on the empty node does nothing and
// returns false (or the empty node). Indices are those of the array of that
// kind (ChildAt, TextAt, ClearAt, AttributeAt).

// A new parentless element.
XmlNode CreateXmlNode(const char* name, bool isDeclaration = false);

// A new element appended as the last child of parent.
XmlNode AddChild(const XmlNode& parent, const char* name, bool isDeclaration = false);
// Appends a parentless node (not an ancestor of parent) as the last child.
bool AttachChild(const XmlNode& parent, const XmlNode& child);
// Detaches and releases the i-th child; handles to it stay valid.
bool DeleteChild(const XmlNode& node, int i);

// value may be null: an attribute written without "=".
bool AddAttribute(const XmlNode& node, const char* name, const char* value);
// Sets the value of the first attribute named `name` (case ignored).
bool UpdateAttribute(const XmlNode& node, const char* name, const char* value);
bool DeleteAttribute(const XmlNode& node, const char* name);

bool AddText(const XmlNode& node, const char* text);
bool UpdateText(const XmlNode& node, int i, const char* text);
bool DeleteText(const XmlNode& node, int i);

// marker: index of the clear-section kind in the table of markers
// (0 "<![CDATA[", 1 "<PRE>", 2 "<Script>", 3 "<!--", 4 "<!DOCTYPE").
bool AddClear(const XmlNode& node, const char* content, int marker = 0);
bool UpdateClear(const XmlNode& node, int i, const char* content);
bool DeleteClear(const XmlNode& node, int i);
