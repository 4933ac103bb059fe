#include "XmlDump.h"

#include "models/xml/XmlCharacters.h"
#include "models/xml/XmlNodeEdit.h"
#include "models/xml/XmlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
    const char* input;
    const char* firstTag;
    const char* tree;
    XmlErrorCode error;
    int line;
    int column;
};

// The lenient rules, one row each: the tree that comes out (or EMPTY) and the
// code with its line and column.
const ParseCase parseCases[] = {
    // Attributes: unquoted, valueless, single-quoted, double-quoted with entities.
    {"<a b=1 c d='x'/>", nullptr, "a{b=1 c d=x}", XML_NO_ERROR, 0, 0},
    {"<a t=\"&lt;&#65;&#x42;&AMP;&apos;\"/>", nullptr, "a{t=<AB&'}", XML_NO_ERROR, 0, 0},
    {"<a b=\"1></a>", nullptr, "a{b=\"1}", XML_NO_ERROR, 0, 0},
    {"<a b='1\"/>", nullptr, "a{b='1\"}", XML_NO_ERROR, 0, 0},
    {"<a b c=>", nullptr, "EMPTY", XML_ERROR_UNEXPECTED_TOKEN, 1, 9},
    {"<a =1>", nullptr, "EMPTY", XML_ERROR_UNEXPECTED_TOKEN, 1, 5},
    {"<a ='1' b='2'>", nullptr, "EMPTY", XML_ERROR_UNEXPECTED_TOKEN, 1, 5},
    // Declarations hold the rest of the document; a first tag is found inside.
    {"<?xml version=\"1.0\"?><root/>", nullptr, "?xml{version=1.0}(root)", XML_NO_ERROR, 0, 0},
    {"<?xml version=\"1.0\"?><root/>", "ROOT", "root", XML_NO_ERROR, 0, 0},
    {"<?xml version=1.0?><r/>", nullptr, "?xml{version=1.0}(r)", XML_NO_ERROR, 0, 0},
    {"<?xml?><?y?><z/>", "z", "z", XML_NO_ERROR, 0, 0},
    {"<a/>", "b", "EMPTY", XML_ERROR_FIRST_TAG_NOT_FOUND, 0, 0},
    {"<a><c><b/></c></a>", "b", "EMPTY", XML_ERROR_FIRST_TAG_NOT_FOUND, 0, 0},
    {"<a/><b/>", "b", "b", XML_NO_ERROR, 0, 0},
    // Unclosed and unmatched elements.
    {"<a><b>", nullptr, "a(b)", XML_WARNING_UNMATCHED_END_TAG, 1, 7},
    {"<a><b></a>", nullptr, "a(b)", XML_WARNING_UNMATCHED_END_TAG, 1, 11},
    {"<a><b><c></a><d/>", nullptr, "#top(a(b(c)),d)", XML_WARNING_UNMATCHED_END_TAG, 1, 14},
    {"<A><B x=\"1\"/></a>", nullptr, "A(B{x=1})", XML_NO_ERROR, 0, 0},
    {"<a></b>", nullptr, "EMPTY", XML_ERROR_UNMATCHED_END_TAG, 1, 8},
    {"<a/></b><c/>", nullptr, "a", XML_WARNING_UNMATCHED_END_TAG, 1, 9},
    {"<ab></a>", nullptr, "EMPTY", XML_ERROR_UNMATCHED_END_TAG, 1, 9},
    {"<a></ab>", nullptr, "EMPTY", XML_ERROR_UNMATCHED_END_TAG, 1, 9},
    {"<a></a/b >", nullptr, "a", XML_NO_ERROR, 0, 0},
    // Missing names and broken end tags.
    {"<>", nullptr, "EMPTY", XML_ERROR_MISSING_TAG_NAME, 1, 3},
    {"<a></>", nullptr, "EMPTY", XML_ERROR_MISSING_END_TAG_NAME, 1, 7},
    {"<a></a", nullptr, "EMPTY", XML_ERROR_MISSING_END_TAG_NAME, 1, 7},
    {"<a></a/>", nullptr, "EMPTY", XML_ERROR_MISSING_END_TAG_NAME, 1, 9},
    // Texts: trimmed at both ends, inner white space kept, entities decoded.
    {"<a>  hello \t world \n</a>", nullptr, "a('hello \t world')", XML_NO_ERROR, 0, 0},
    {"<a>x = \"y\" /> z</a>", nullptr, "a('x = \"y\" /> z')", XML_NO_ERROR, 0, 0},
    {"<a>&quot;q&apos; &#x20AC;</a>", nullptr, "a('\"q' \xE2\x82\xAC')", XML_NO_ERROR, 0, 0},
    {"<a>x &foo; y</a>", nullptr, "EMPTY", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 15},
    {"<a>&#65</a>", nullptr, "EMPTY", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 10},
    {"<a>&#6x;</a>", nullptr, "EMPTY", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 11},
    {"<a>&#0;</a>", nullptr, "EMPTY", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 10},
    {"<a>&#x110000;</a>", nullptr, "EMPTY", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 16},
    {"<a>\n  <b>\n &bad; </b></a>", nullptr, "EMPTY", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 3, 10},
    {"<a b='&'/>", nullptr, "EMPTY", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 9},
    // Clear sections: kept verbatim, no entity decoding, never closed gives 8.
    // (The text before one is decoded like any other text.)
    {"<a><!-- note --></a>", nullptr, "a([<!-- note ])", XML_NO_ERROR, 0, 0},
    {"<a>x &amp;<![CDATA[<y>&amp;]]>z</a>", nullptr, "a('x &',[<![CDATA[<y>&amp;],'z')", XML_NO_ERROR, 0, 0},
    {"<!DOCTYPE html><pre>a</PRE>", nullptr, "#top([<!DOCTYPE html],[<PRE>a])", XML_NO_ERROR, 0, 0},
    {"<a><!-- never", nullptr, "EMPTY", XML_ERROR_UNMATCHED_CLEAR_TAG_END, 1, 8},
    {"<a>\n<pre>x</pre>", nullptr, "EMPTY", XML_ERROR_UNMATCHED_CLEAR_TAG_END, 2, 6},
    {"<!DOCTYPE d><a>[x]</a>", nullptr, "#top([<!DOCTYPE d],a('[x]'))", XML_NO_ERROR, 0, 0},
    {"<!DOCTYPE r [<!ENTITY e 'x'>", nullptr, "EMPTY", XML_ERROR_UNMATCHED_CLEAR_TAG_END, 1, 10},
    {"<!DOCTYPE r [<!ENTITY e 'x>]>", nullptr, "EMPTY", XML_ERROR_UNMATCHED_CLEAR_TAG_END, 1, 10},
    {"<!DOCTYPE r [<!ENTITY e \"]>\">", nullptr, "EMPTY", XML_ERROR_UNMATCHED_CLEAR_TAG_END, 1, 10},
    // Only white space, or nothing, is no element; a lone text stays at the top.
    {"", nullptr, "#top", XML_NO_ERROR, 0, 0},
    {"hello", nullptr, "#top", XML_NO_ERROR, 0, 0},
    {"hello<a/>", nullptr, "#top('hello',a)", XML_NO_ERROR, 0, 0},
    {"  ", "a", "EMPTY", XML_ERROR_FIRST_TAG_NOT_FOUND, 0, 0},
    // Truncated inside a tag, a quote, an entity or a clear marker: the end
    // of the data inside a tag is an unexpected token.
    {"<a b=\"1", nullptr, "EMPTY", XML_ERROR_UNEXPECTED_TOKEN, 1, 8},
    {"<a>&am", nullptr, "a", XML_WARNING_UNMATCHED_END_TAG, 1, 7},
    {"<a><![CDA", nullptr, "EMPTY", XML_ERROR_UNEXPECTED_TOKEN, 1, 10},
    {"<a b", nullptr, "EMPTY", XML_ERROR_UNEXPECTED_TOKEN, 1, 5},
    {"<a>\xE2", nullptr, "a", XML_WARNING_UNMATCHED_END_TAG, 1, 5},
    // An end tag written as its element's name: a name ending in '/' reads
    // as "/>" there, one starting with a quote as a quoted token when the
    // quote is closed before the next '<'.
    {"<a/ b=1></a/>", nullptr, "EMPTY", XML_ERROR_MISSING_END_TAG_NAME, 1, 14},
    {"<r><\"a>x</\"a></r>", nullptr, "r(\"a('x'))", XML_NO_ERROR, 0, 0},
    {"<r><\"a>x</\"a>y\"</r>", nullptr, "EMPTY", XML_ERROR_MISSING_END_TAG_NAME, 1, 16},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTreeCodeLineAndColumn)
{
    const ParseCase& c = GetParam();
    SetParseOptions(true, true);
    XmlParseResult result;
    result.line = result.column = -7;
    XmlNode node = ParseXmlText(c.input, c.firstTag, &result);
    EXPECT_EQ(DumpXml(node), c.tree) << c.input;
    EXPECT_EQ(result.error, c.error) << c.input;
    EXPECT_EQ(result.line, c.line) << c.input;
    EXPECT_EQ(result.column, c.column) << c.input;
}

INSTANTIATE_TEST_SUITE_P(Xml, ParseTable, ::testing::ValuesIn(parseCases));

TEST(XmlParser, LineEndsInErrorPositions)
{
    // Only LF starts a line: CR LF ends a line once, a lone CR is a column.
    struct Case {
        const char* input;
        XmlErrorCode error;
        int line;
        int column;
    };
    const Case cases[] = {
        {"<a>\n&x;</a>", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 2, 6},
        {"<a>\r\n&x;</a>", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 2, 6},
        {"<a>\r&x;</a>", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 1, 10},
        {"<a>\r\n\r\n\r&x;</a>", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 3, 7},
        {"\n\r\r\n<a>\r</b>", XML_ERROR_UNMATCHED_END_TAG, 3, 9},
        // Texts and values kept before the error were moved in the buffer.
        {"<a>x\r\ny\rz &q;</a>", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 2, 10},
        {"<a\r\nb='1\r\n2'\rc='&q;'/>", XML_ERROR_UNKNOWN_CHARACTER_ENTITY, 3, 11},
        {"<a>\r\n<b>\r\n</a>", XML_WARNING_UNMATCHED_END_TAG, 3, 5},
        {"<a>\r\n x\r", XML_WARNING_UNMATCHED_END_TAG, 2, 4},
        {"<a>\r\n<!--\r", XML_ERROR_UNMATCHED_CLEAR_TAG_END, 2, 5},
    };
    SetParseOptions(true, true);
    for (const Case& c : cases) {
        XmlParseResult result;
        ParseXmlText(c.input, nullptr, &result);
        EXPECT_EQ(result.error, c.error) << testing::PrintToString(c.input);
        EXPECT_EQ(result.line, c.line) << testing::PrintToString(c.input);
        EXPECT_EQ(result.column, c.column) << testing::PrintToString(c.input);
    }
}

TEST(XmlParser, NoTextIsError11)
{
    XmlParseResult result;
    EXPECT_TRUE(IsEmpty(ParseXmlText(nullptr, nullptr, &result)));
    EXPECT_EQ(result.error, XML_ERROR_NO_ELEMENTS);
    EXPECT_EQ(result.line, 0);
}

TEST(XmlParser, ColumnsCountCharactersByTheSteppingTable)
{
    // "é" is one character in UTF-8 and two with the single-byte table.
    const char* text = "<a>\xC3\xA9 &x;</a>";
    XmlParseResult result;
    SetParseOptions(true, true);
    ParseXmlText(text, nullptr, &result);
    EXPECT_EQ(result.column, 11);
    SetParseOptions(true, false);
    ParseXmlText(text, nullptr, &result);
    EXPECT_EQ(result.column, 12);
    // A numeric reference past one byte cannot be held by the single-byte
    // encoding; one that fits is stored as that byte.
    EXPECT_EQ(DumpXml(ParseXmlText("<a>&#233;</a>")), "a('\xE9')");
    ParseXmlText("<a>&#x20AC;</a>", nullptr, &result);
    EXPECT_EQ(result.error, XML_ERROR_UNKNOWN_CHARACTER_ENTITY);
    SetParseOptions(true, true);
    EXPECT_EQ(DumpXml(ParseXmlText("<a>&#233;</a>")), "a('\xC3\xA9')");
}

TEST(XmlParser, InvalidUtf8LeadSwallowsTheNextByteLikeTheTableSays)
{
    // 0xC3 steps two bytes, so the '"' after it does not end the value.
    SetParseOptions(true, true);
    EXPECT_EQ(DumpXml(ParseXmlText("<a b=\"\xC3\"x\"/>")), "a{b=\xC3\"x}");
    SetParseOptions(true, false);
    EXPECT_EQ(DumpXml(ParseXmlText("<a b=\"\xC3\"x\"/>")), "a{b=\xC3 x\"}");
    // In text too: 0xE0 steps three bytes, over the '<' of what would be <b/>.
    EXPECT_EQ(DumpXml(ParseXmlText("<a>x \xE0<b/>y</a>")), "a('x \xE0',b,'y')");
    SetParseOptions(true, true);
    EXPECT_EQ(DumpXml(ParseXmlText("<a>x \xE0<b/>y</a>")), "a('x \xE0<b/>y')");
}

// Texts and values long enough to be scanned in blocks, with the bytes of
// interest at every offset from a block's start: whole characters of two,
// three and four bytes are kept as they are, and a lead byte whose
// character steps over a '<', a quote or an '&' swallows it as in short
// texts, also where that lead byte lies inside an earlier character.
TEST(XmlParser, CharactersOfSeveralBytesInLongRuns)
{
    struct Case {
        const char* input;  // P stands for the run of characters
        const char* tree;
    };
    const Case cases[] = {
        {"<a>P<b/></a>", "a('P',b)"},
        {"<a b=\"P\" c='P'/>", "a{b=P c=P}"},
        {"<a>P &lt;</a>", "a('P <')"},
        {"<a>P\xE0<b/>y</a>", "a('P\xE0<b/>y')"},
        {"<a>P\xE4\xB8<b/>y</a>", "a('P\xE4\xB8<b/>y')"},
        {"<a>P\xF0\x9F\x8E<b/>y</a>", "a('P\xF0\x9F\x8E<b/>y')"},
        {"<a b=\"P\xC3\"x\"/>", "a{b=P\xC3\"x}"},
        {"<a>&lt;P\xC3&amp;</a>", "a('<P\xC3&amp;')"},
        // F0 9F 8E E0 is one character; its last byte is no lead byte.
        {"<a b=\"P\xF0\x9F\x8E\xE0&amp;\"/>", "a{b=P\xF0\x9F\x8E\xE0&}"},
        {"<a>P\xF0\x9F\x8E\xE0&amp;</a>", "a('P\xF0\x9F\x8E\xE0&')"},
        {"<a>P\xF0\x9F\x8E\xE0<b/></a>", "a('P\xF0\x9F\x8E\xE0',b)"},
    };
    const std::string characters = "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xAE\xD0\xB6";
    auto withRun = [](std::string text, const std::string& run) {
        text.replace(text.find('P'), 1, run);
        size_t second = text.find('P');
        if (second != std::string::npos)
            text.replace(second, 1, run);
        return text;
    };
    SetParseOptions(true, true);
    for (const Case& c : cases) {
        for (size_t shift = 0; shift < 40; ++shift) {
            const std::string run = std::string(shift, 'x') + characters + characters + characters;
            // Trailing white space, which makes no item, lets the blocks
            // reach the end of the root element.
            const std::string input = withRun(c.input, run) + std::string(48, ' ');
            EXPECT_EQ(DumpXml(ParseXmlText(input.c_str())), withRun(c.tree, run))
                << c.input << ", shifted by " << shift;
        }
    }
    // Stepped by single bytes, the lead byte swallows nothing.
    SetParseOptions(true, false);
    const std::string run = std::string(5, 'x') + characters + characters + characters;
    EXPECT_EQ(DumpXml(ParseXmlText(withRun("<a>P\xE0<b/>y</a>", run).c_str())),
              withRun("a('P\xE0',b,'y')", run));
    SetParseOptions(true, true);
}

TEST(XmlParser, DeepNestingParsesWithoutRecursion)
{
    const int depth = 100000;
    std::string open, close;
    for (int i = 0; i < depth; ++i)
        open += "<e>";
    for (int i = 0; i < depth; ++i)
        close += "</e>";
    XmlParseResult result;
    XmlNode node = ParseXmlText((open + close).c_str(), nullptr, &result);
    EXPECT_EQ(result.error, XML_NO_ERROR);
    int levels = 0;
    for (XmlNode n = node; !IsEmpty(n); n = ChildAt(n, 0))
        ++levels;
    EXPECT_EQ(levels, depth);

    node = ParseXmlText(open.c_str(), nullptr, &result);
    EXPECT_EQ(result.error, XML_WARNING_UNMATCHED_END_TAG);
    EXPECT_EQ(result.column, 3 * depth + 1);
}

TEST(XmlParser, QueriesIgnoreCaseAndFollowCursors)
{
    XmlNode root = ParseXmlText("<m><v name=1 Name=2 x/><o/><V/><v/></m>");
    int cursor = 0;
    XmlNode v = ChildByName(root, "V", &cursor);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(NodeName(ChildByName(root, "v", &cursor)), std::string("V"));
    EXPECT_EQ(cursor, 3);
    EXPECT_FALSE(IsEmpty(ChildByName(root, "v", &cursor)));
    EXPECT_TRUE(IsEmpty(ChildByName(root, "v", &cursor)));
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(NodeName(ChildByNameAt(root, "v", 1)), std::string("V"));
    EXPECT_TRUE(IsEmpty(ChildByNameAt(root, "v", 3)));
    EXPECT_TRUE(IsEmpty(ChildAt(root, 4)));
    EXPECT_TRUE(IsEmpty(ChildAt(root, -1)));

    int a = 0;
    EXPECT_STREQ(AttributeValue(v, "NAME", &a), "1");
    EXPECT_STREQ(AttributeValue(v, "NAME", &a), "2");
    EXPECT_EQ(a, 2);
    EXPECT_EQ(AttributeValue(v, "name", &a), nullptr);
    a = 0;
    EXPECT_EQ(AttributeValue(v, "x", &a), nullptr);   // valueless, but found:
    EXPECT_EQ(a, 3);
    EXPECT_EQ(ItemCount(v), 3);
    EXPECT_EQ(ItemCount(root), 4);

    const XmlNode& empty = EmptyXmlNode();
    EXPECT_TRUE(IsEmpty(ChildByName(empty, "v")));
    EXPECT_EQ(AttributeValue(empty, "x"), nullptr);
    EXPECT_EQ(NodeName(empty), nullptr);
    EXPECT_EQ(ChildCount(empty), 0);
    EXPECT_EQ(ItemCount(empty), 0);
}

TEST(XmlParser, RecordsLiveAsLongAsTheirHandles)
{
    XmlNode child;
    {
        XmlNode root = ParseXmlText("<r><c k='v'><g/></c><d/></r>");
        child = ChildByName(root, "c");
        EXPECT_EQ(NodeName(ParentOf(child)), std::string("r"));
    }
    // The root is gone; the child and what it holds are still there.
    EXPECT_TRUE(IsEmpty(ParentOf(child)));
    EXPECT_STREQ(AttributeValue(child, "k"), "v");
    EXPECT_EQ(DumpXml(child), "c{k=v}(g)");
}

// Records of a parsed tree that an edit has given a new owner stay alive when
// the rest of their tree goes, whichever handle goes last.
TEST(XmlParser, ParsedRecordsOutliveTheirTreeWhereverTheyHang)
{
    XmlNode other = CreateXmlNode("o");
    {
        XmlNode c;
        XmlNode d;
        {
            XmlNode root = ParseXmlText("<r><c k='v'><g/></c><d/></r>");
            c = ChildByName(root, "c");
            d = ChildByName(root, "d");
        }
        ASSERT_TRUE(AttachChild(other, c));
        c = XmlNode();
        // d is now the last handle into the parsed records: dropping it must
        // not take c, which `other` holds.
    }
    EXPECT_EQ(DumpXml(other), "o(c{k=v}(g))");

    // A parsed tree holding an element made by an edit frees it with itself.
    XmlNode root = ParseXmlText("<r><x/></r>");
    XmlNode added = AddChild(ChildAt(root, 0), "added");
    ASSERT_TRUE(AddText(added, "text"));
    added = XmlNode();
    EXPECT_EQ(DumpXml(root), "r(x(added('text')))");
}

} // namespace
