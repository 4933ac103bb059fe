/*
 * Tests for writing XML trees back out as text and files, and for editing trees. Trees come from
 * ParseXmlText or from the edit calls, are turned into text by ToXmlText or WriteXmlFile, and are
 * checked against exact strings or parsed again and compared through DumpXml. The second argument
 * of SetParseOptions is shared, process-wide state that changes how headers are written, so each
 * test that clears it sets it back to true before it ends.
 */
#include "XmlDump.h"

#include "models/xml/XmlCharacters.h"
#include "models/XmlFile.h"
#include "models/xml/XmlNodeEdit.h"
#include "models/xml/XmlParser.h"
#include "models/xml/XmlWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(XmlWriter, PlainAndFormattedText)
{
    SetParseOptions(true, true);
    XmlNode root = ParseXmlText("<r a='x&quot;y' b><e/>t &amp; u<!--c--><f k=1>v</f></r>");
    EXPECT_EQ(ToXmlText(root, false), "<r a=\"x&quot;y\" b><e/>t &amp; u<!--c--><f k=\"1\">v</f></r>");
    // Formatted output puts each item on its own line, indents by one tab per depth and ends with
    // a newline.
    EXPECT_EQ(ToXmlText(root, true),
              "<r a=\"x&quot;y\" b>\n\t<e/>\n\tt &amp; u\n\t<!--c-->\n\t<f k=\"1\">\n\t\tv\n\t</f>\n</r>\n");
    XmlNode declared = ParseXmlText("<?xml version=\"1.0\"?><r/>");
    EXPECT_EQ(ToXmlText(declared, false), "<?xml version=\"1.0\"?><r/>");
    EXPECT_EQ(ToXmlText(EmptyXmlNode(), true), "");
}

TEST(XmlWriter, RoundTripKeepsTheTree)
{
    SetParseOptions(true, true);
    const std::string model = ReadAll(std::string(MORVA_TEST_DATA) + "/xml/model.xml");
    const char* documents[] = {
        model.c_str(),
        "<a b=1 c d='x'/>",
        "<a t=\"&lt;&#65;&#x42;&AMP;&apos;\"> x = \"y\" /> z <b/>&gt;<![CDATA[ <raw> ]]></a>",
        "<!DOCTYPE d><a><pre>\n keep </PRE><Script>if (a < b) x();</Script></a>",
        "<a><b><c></a>",
        "hello<a/><b/>",
    };
    for (const char* text : documents) {
        XmlParseResult first;
        XmlNode tree = ParseXmlText(text, nullptr, &first);
        // Allows no error or codes up to the unmatched-end-tag warning, since "<a><b><c></a>"
        // parses with that warning; the rewritten text must then parse with no error at all.
        ASSERT_LE(first.error, XML_WARNING_UNMATCHED_END_TAG) << text;
        for (bool formatted : {false, true}) {
            std::string written = ToXmlText(tree, formatted);
            XmlParseResult again;
            // Trees are compared through their dumps, because writing closes elements that the
            // input left open.
            EXPECT_EQ(DumpXml(ParseXmlText(written.c_str(), nullptr, &again)), DumpXml(tree)) << written;
            EXPECT_EQ(again.error, XML_NO_ERROR) << written;
        }
    }
}

TEST(XmlWriter, FileHeaderRules)
{
    const std::string path = testing::TempDir() + "written.xml";
    XmlNode root = ParseXmlText("<r>\xC3\xA9</r>");
    SetParseOptions(true, true);
    EXPECT_EQ(WriteXmlFile(root, path.c_str(), "ISO-8859-1", false), XML_NO_ERROR);
    // While the second option is true, the requested ISO-8859-1 is overridden: the file gets a
    // UTF-8 byte order mark and a utf-8 header.
    EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>\xC3\xA9</r>");
    XmlParseResult result;
    EXPECT_EQ(DumpXml(ParseXmlFile(path.c_str(), "r", &result)), "r('\xC3\xA9')");

    XmlNode declared = ParseXmlText("<?xml v=1?><r/>");
    EXPECT_EQ(WriteXmlFile(declared, path.c_str(), nullptr, false), XML_NO_ERROR);
    // A declaration node supplies its own header, so only the byte order mark is added, and its
    // unquoted value comes out quoted.
    EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF<?xml v=\"1\"?><r/>");

    SetParseOptions(true, false);
    EXPECT_EQ(WriteXmlFile(declared, path.c_str(), nullptr, false), XML_NO_ERROR);
    // With the second option false, no byte order mark is written.
    EXPECT_EQ(ReadAll(path), "<?xml v=\"1\"?><r/>");
    EXPECT_EQ(WriteXmlFile(root, path.c_str(), "ISO-8859-1", true), XML_NO_ERROR);
    // Here the given encoding name is kept, and the bytes of the text are written as they are.
    EXPECT_EQ(ReadAll(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n\t\xC3\xA9\n</r>\n");
    SetParseOptions(true, true);

    EXPECT_EQ(WriteXmlFile(root, "/nonexistent-dir/x.xml", nullptr, false), XML_ERROR_CANNOT_OPEN_WRITE_FILE);
    // Opening a file in a missing directory and writing into a device that cannot take data give
    // two different codes.
    EXPECT_EQ(WriteXmlFile(root, "/dev/full", nullptr, false), XML_ERROR_CANNOT_WRITE_INTO_FILE);
}

TEST(XmlNodeEdit, BuildChangeAndDeleteKeepTheOrder)
{
    XmlNode root = CreateXmlNode("scene");
    XmlNode light = AddChild(root, "light");
    EXPECT_TRUE(AddAttribute(light, "on", nullptr));
    EXPECT_TRUE(AddAttribute(light, "colour", "red & blue"));
    EXPECT_TRUE(AddText(root, "between"));
    EXPECT_TRUE(AddClear(root, " note ", 3));
    XmlNode camera = AddChild(root, "camera");
    EXPECT_EQ(ToXmlText(root, false),
              "<scene><light on colour=\"red &amp; blue\"/>between<!-- note --><camera/></scene>");

    // Attribute names match without regard to case, so "COLOUR" changes "colour".
    EXPECT_TRUE(UpdateAttribute(light, "COLOUR", "green"));
    EXPECT_TRUE(DeleteAttribute(light, "on"));
    EXPECT_TRUE(UpdateText(root, 0, "after"));
    // Texts, clear sections and child elements are each indexed on their own, so index 0 in the
    // next calls still finds the text and the comment.
    EXPECT_TRUE(DeleteChild(root, 0));
    EXPECT_TRUE(UpdateClear(root, 0, "changed"));
    EXPECT_EQ(DumpXml(root), "scene('after',[<!--changed],camera)");
    // The deleted child lives on through its handle, parentless.
    EXPECT_EQ(DumpXml(light), "light{colour=green}");
    EXPECT_TRUE(IsEmpty(ParentOf(light)));

    // A node cannot become its own ancestor, nor have two parents.
    EXPECT_FALSE(AttachChild(camera, root));
    // camera already has root as its parent, so a second parent is refused.
    EXPECT_FALSE(AttachChild(light, camera));
    EXPECT_TRUE(AttachChild(camera, light));
    EXPECT_TRUE(DeleteText(root, 0));
    EXPECT_TRUE(DeleteClear(root, 0));
    EXPECT_EQ(DumpXml(root), "scene(camera(light{colour=green}))");
    // Only one child is left, so index 1 is out of range.
    EXPECT_FALSE(DeleteChild(root, 1));
    EXPECT_FALSE(AddText(EmptyXmlNode(), "x"));
    EXPECT_TRUE(IsEmpty(AddChild(EmptyXmlNode(), "x")));
}

TEST(XmlNodeEdit, ParsedTreesCanBeEdited)
{
    XmlNode root = ParseXmlText("<r a=1><x/>t<y/></r>");
    EXPECT_TRUE(AddAttribute(root, "b", "2"));
    EXPECT_TRUE(AddText(root, "end"));
    // Index 0 counts only elements, so x goes and the text 't' stays.
    EXPECT_TRUE(DeleteChild(root, 0));
    EXPECT_EQ(DumpXml(root), "r{a=1 b=2}('t',y,'end')");
    EXPECT_EQ(ToXmlText(root, false), "<r a=\"1\" b=\"2\">t<y/>end</r>");
}

} // namespace
