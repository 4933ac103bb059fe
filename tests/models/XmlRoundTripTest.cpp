#include "XmlDump.h"

#include "models/xml/XmlCharacters.h"
#include "models/XmlFile.h"
#include "models/xml/XmlNodeEdit.h"
#include "models/xml/XmlParser.h"
#include "models/xml/XmlWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tree read by the second reader, pictured like DumpXml pictures ours.
// Our reader nests everything behind a declaration or processing
// instruction inside it, and lifts a lone top element out of the top node;
// the picture does the same.
std::string DumpPugiItems(pugi::xml_node node);

std::string DumpPugiNode(pugi::xml_node node, bool& consumedRest)
{
    consumedRest = false;
    switch (node.type()) {
    case pugi::node_pcdata:
        return "'" + std::string(node.value()) + "'";
    case pugi::node_cdata:
        return "[<![CDATA[" + std::string(node.value()) + "]";
    case pugi::node_comment:
        return "[<!--" + std::string(node.value()) + "]";
    case pugi::node_doctype:
        return "[<!DOCTYPE " + std::string(node.value()) + "]";
    default:
        break;
    }
    const bool declaration = node.type() == pugi::node_declaration || node.type() == pugi::node_pi;
    std::string out = (declaration ? "?" : "") + std::string(node.name());
    if (node.first_attribute()) {
        out += '{';
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            out += (a == node.first_attribute() ? "" : " ") + std::string(a.name()) + "=" + a.value();
        out += '}';
    }
    if (node.type() == pugi::node_pi && *node.value())
        out += "{" + std::string(node.value()) + "}";
    std::string items = declaration ? DumpPugiItems(node.next_sibling()) : DumpPugiItems(node.first_child());
    consumedRest = declaration;
    if (!items.empty())
        out += "(" + items + ")";
    return out;
}

std::string DumpPugiItems(pugi::xml_node node)
{
    std::string out;
    for (; node; node = node.next_sibling()) {
        bool consumedRest = false;
        out += (out.empty() ? "" : ",") + DumpPugiNode(node, consumedRest);
        if (consumedRest)
            break;
    }
    return out;
}

std::string DumpPugi(const pugi::xml_document& document)
{
    pugi::xml_node first = document.first_child();
    bool consumedRest = false;
    if (first && first.type() != pugi::node_pcdata && first.type() != pugi::node_comment) {
        std::string one = DumpPugiNode(first, consumedRest);
        if (consumedRest || !first.next_sibling())
            return one;
    }
    std::string items = DumpPugiItems(first);
    return items.empty() ? "#top" : "#top(" + items + ")";
}

const unsigned pugiOptions = pugi::parse_full;

struct RoundTrip {
    const char* document;
    const char* tree;   // what our reader makes of it
};

// Each document is read by us, written plain and formatted, and read again
// by us and by the second reader; every reading must give the same tree.
const RoundTrip roundTrips[] = {
    // A processing instruction without attributes keeps its name.
    {"<?empty?><r/>", "?empty(r)"},
    {"<?xml version=\"1.0\"?><?style?><r/>", "?xml{version=1.0}(?style(r))"},
    // Tab, LF and CR in values survive readers that turn raw ones into spaces.
    {"<r a=\"x&#9;y&#10;z&#13;w\" b='&#9;'/>", "r{a=x\ty\nz\rw b=\t}"},
    // White space from references at the ends of a text, and a CR inside.
    {"<r><a>&#9;x&#32;</a><b> &#10; </b><c>y &#13;&#10;z</c></r>", "r(a('\tx '),b('\n'),c('y \r\nz'))"},
    // The specials everywhere, and the clear sections both readers know.
    {"<r q='&apos;&quot;&lt;&gt;&amp;'>&apos;&quot;&lt;&gt;&amp;<!-- c --><![CDATA[<&>]]></r>",
     "r{q='\"<>&}('\'\"<>&',[<!-- c ],[<![CDATA[<&>])"},
    // An internal subset, with '>' and ']' inside quotes and a comment.
    {"<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ATTLIST r a CDATA \"x>]\">\n<!-- ]> -->\n]>\n<r a=\"1\">t</r>",
     "#top([<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ATTLIST r a CDATA \"x>]\">\n<!-- ]> -->\n]],r{a=1}('t'))"},
    {"<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY e 'v'>]><r/>",
     "?xml{version=1.0}([<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY e 'v'>]],r)"},
    {"<r>caf\xC3\xA9 \xE2\x82\xAC</r>", "r('caf\xC3\xA9 \xE2\x82\xAC')"},
};

void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << testing::PrintToString(c.document);
}

class XmlRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(XmlRoundTrip, BothReadersReadBackTheSameTree)
{
    const RoundTrip& c = GetParam();
    SetParseOptions(true, true);
    XmlParseResult result;
    XmlNode tree = ParseXmlText(c.document, nullptr, &result);
    ASSERT_EQ(result.error, XML_NO_ERROR) << c.document;
    ASSERT_EQ(DumpXml(tree), c.tree);
    for (bool formatted : {false, true}) {
        const std::string written = ToXmlText(tree, formatted);
        XmlNode again = ParseXmlText(written.c_str(), nullptr, &result);
        EXPECT_EQ(result.error, XML_NO_ERROR) << written;
        EXPECT_EQ(DumpXml(again), c.tree) << written;

        pugi::xml_document document;
        pugi::xml_parse_result parsed = document.load_string(written.c_str(), pugiOptions);
        ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset << " in\n" << written;
        // Formatting adds white space around texts, which only we cut.
        if (!formatted) {
            EXPECT_EQ(DumpPugi(document), c.tree) << written;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Xml, XmlRoundTrip, ::testing::ValuesIn(roundTrips));

// A special character outside an entity or character reference.
bool HasRawSpecial(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' || c == '>' || c == '"' || c == '\'')
            return true;
        if (c == '&') {
            bool known = false;
            for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#"})
                known = known || text.compare(i, std::strlen(entity), entity) == 0;
            if (!known)
                return true;
        }
    }
    return false;
}

TEST(XmlWriter, EscapesEverySpecialBehindEveryByte)
{
    // Written while the UTF-8 table is in use, as after reading a UTF-8 file;
    // the tree holds single-byte text, where any byte may precede a special.
    SetParseOptions(true, true);
    const char specials[] = "<>&\"'";
    for (int b = 1; b < 256; ++b) {
        for (const char* s = specials; *s; ++s) {
            const std::string text = std::string(1, static_cast<char>(b)) + *s + "x";
            XmlNode root = CreateXmlNode("r");
            AddAttribute(root, "v", text.c_str());
            AddText(root, text.c_str());
            const std::string written = ToXmlText(root, false);
            const std::string value = written.substr(6, written.find("\">") - 6);
            const std::string content = written.substr(written.find("\">") + 2, written.size() - 4 - written.find("\">") - 2);
            ASSERT_FALSE(HasRawSpecial(value)) << b << *s << " -> " << written;
            ASSERT_FALSE(HasRawSpecial(content)) << b << *s << " -> " << written;

            SetParseOptions(true, false);
            XmlNode again = ParseXmlText(written.c_str());
            SetParseOptions(true, true);
            ASSERT_STREQ(AttributeValue(again, "v"), text.c_str()) << b << *s;
            ASSERT_EQ(TextCount(again), 1);
            ASSERT_STREQ(TextAt(again, 0), text.c_str()) << b << *s;
        }
    }
}

TEST(XmlWriter, FileHeaderTellsTheTruthAboutSingleByteText)
{
    const std::string path = testing::TempDir() + "latin1.xml";
    // Read one byte per character, then written after a UTF-8 file has
    // switched the table back.
    SetParseOptions(true, false);
    XmlNode latin = ParseXmlText("<r a=\"caf\xE9&quot;\">\xE9t\xE9 &lt; \xFC\"</r>");
    const std::string tree = DumpXml(latin);
    ASSERT_EQ(tree, "r{a=caf\xE9\"}('\xE9t\xE9 < \xFC\"')");
    SetParseOptions(true, true);
    for (const char* encoding : {static_cast<const char*>(nullptr), "utf-8", "ISO-8859-1"}) {
        ASSERT_EQ(WriteXmlFile(latin, path.c_str(), encoding, false), XML_NO_ERROR);
        const std::string bytes = ReadAll(path);
        EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r", 0), 0u) << bytes;

        // Read back the way the model loader opens files.
        SetParseOptions(true, GuessUtf8(bytes.data(), bytes.size(), true));
        XmlParseResult result;
        EXPECT_EQ(DumpXml(ParseXmlFile(path.c_str(), "r", &result)), tree);
        EXPECT_EQ(result.error, XML_NO_ERROR);
        SetParseOptions(true, true);

        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(path.c_str(), pugiOptions));
        EXPECT_STREQ(document.child("r").attribute("a").value(), "caf\xC3\xA9\"");
        EXPECT_STREQ(document.child("r").text().get(), "\xC3\xA9t\xC3\xA9 < \xC3\xBC\"");
    }
    // A name the caller gives for single-byte text is kept.
    ASSERT_EQ(WriteXmlFile(latin, path.c_str(), "windows-1252", false), XML_NO_ERROR);
    EXPECT_EQ(ReadAll(path).rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r", 0), 0u);

    // A declaration node writes its own header: no UTF-8 mark over single bytes.
    XmlNode declared = CreateXmlNode("xml", true);
    AddAttribute(declared, "encoding", "ISO-8859-1");
    AttachChild(declared, latin);
    ASSERT_EQ(WriteXmlFile(declared, path.c_str(), nullptr, false), XML_NO_ERROR);
    EXPECT_EQ(ReadAll(path).rfind("<?xml encoding=\"ISO-8859-1\"?><r", 0), 0u);
}

} // namespace
