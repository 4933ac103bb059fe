/*
 * Renders a parsed node and its whole subtree as one string by recursion, so two trees compare
 * equal as strings when their names, attributes and items match. Items are walked through ItemAt
 * in the node's own order, which interleaves child elements, text runs and clear blocks.
 */
#pragma once

#include "models/xml/XmlNode.h"

#include <string>

// A one-line picture of a tree for comparisons in tests:
//   name{attr=value attr}(child,'text',[<!--content])
// "?" marks a declaration, "#top" a node without a name, EMPTY the empty node.
inline std::string DumpXml(const XmlNode& node)
{
    if (IsEmpty(node))
        return "EMPTY";
    std::string out = IsDeclaration(node) ? "?" : "";
    out += NodeName(node) ? NodeName(node) : "#top";
    if (AttributeCount(node) > 0) {
        out += '{';
        for (int i = 0; i < AttributeCount(node); ++i) {
            XmlAttribute a = AttributeAt(node, i);
            out += (i ? " " : "") + std::string(a.name);
            // An attribute with a null value prints as its bare name, which keeps it apart from
            // one with an empty value.
            if (a.value)
                out += "=" + std::string(a.value);
        }
        out += '}';
    }
    // The three counts together give the length of the ordering that ItemAt indexes, and each
    // entry's index then points into the list of its own kind.
    int items = ChildCount(node) + TextCount(node) + ClearCount(node);
    if (items > 0) {
        out += '(';
        for (int i = 0; i < items; ++i) {
            XmlOrderEntry e = ItemAt(node, i);
            out += i ? "," : "";
            if (e.kind == XML_ITEM_CHILD)
                out += DumpXml(ChildAt(node, e.index));
            else if (e.kind == XML_ITEM_TEXT)
                out += "'" + std::string(TextAt(node, e.index)) + "'";
            else
                out += "[" + std::string(ClearAt(node, e.index).opening) + ClearAt(node, e.index).content + "]";
        }
        out += ')';
    }
    return out;
}
