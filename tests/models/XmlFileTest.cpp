/*
 * Tests reading XML files from disk: querying a sample model, getting one tree from every
 * byte-order mark and UTF-16 form, converting wide text to the narrow encoding, reporting missing
 * and empty files, guessing UTF-8, and opening a file or exiting. Trees are compared through their
 * DumpXml strings. OpenXmlFileOrExit ends the process on failure, so it runs in a forked child
 * whose stderr and exit status are collected. Parse options are global state, so the test that
 * changes them sets both flags back on afterwards.
 */
#include "XmlDump.h"

#include "models/xml/XmlCharacters.h"
#include "models/XmlFile.h"
#include "models/xml/XmlWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string dataDir = std::string(MORVA_TEST_DATA) + "/xml/";

// Writes the bytes into gtest's temporary folder, replacing any file of that name; the unnamed
// stream closes at the end of the statement, so the file is complete when the path is returned.
std::string TempFile(const std::string& name, const std::string& bytes)
{
    std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct ChildRun {
    // Stays -1 when the child did not exit normally, for example when a signal killed it.
    int exitStatus = -1;
    std::string err;
    bool returned = false;
};

// Runs OpenXmlFileOrExit in a forked child and collects its exit status and
// what it wrote on stderr. A child in which the call returned exits with 0.
ChildRun OpenInChild(const std::string& fileName, const char* firstTag)
{
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        // The child's stderr now goes into the pipe, so the parent sees exactly what the call
        // printed.
        dup2(pipeEnds[1], 2);
        XmlNode node = OpenXmlFileOrExit(fileName.c_str(), firstTag);
        // _exit skips exit handlers and the test framework's teardown in the child; status 1 marks
        // a call that returned an empty node.
        _exit(IsEmpty(node) ? 1 : 0);
    }
    // The parent closes its write end so that read reaches end of file once the child's copy
    // closes too.
    close(pipeEnds[1]);
    ChildRun run;
    char buffer[512];
    ssize_t n;
    // Draining the pipe before waitpid keeps a child with more output than the pipe holds from
    // blocking forever.
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.err.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Only the low 8 bits of an exit code survive, so a child exiting with -1 reports 255.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.returned = run.exitStatus == 0;
    return run;
}

TEST(XmlFile, ModelParsesAndAnswersTheLoadersQueries)
{
    SetParseOptions(true, true);
    XmlParseResult result;
    XmlNode root = ParseXmlFile((dataDir + "model.xml").c_str(), "MorvaModelFormat", &result);
    ASSERT_EQ(result.error, XML_NO_ERROR);
    XmlNode model = ChildByName(root, "model");
    EXPECT_STREQ(AttributeValue(model, "Name"), "crate & lid");
    XmlNode object = ChildByNameAt(model, "object", 0);
    EXPECT_STREQ(AttributeValue(ChildByNameAt(object, "vertex", 1), "u0"), "1");
    // Vertex 2 exists but has no u0 attribute, so it gives null; vertex 3 does not exist, so it
    // gives the empty node.
    EXPECT_EQ(AttributeValue(ChildByNameAt(object, "vertex", 2), "u0"), nullptr);
    EXPECT_TRUE(IsEmpty(ChildByNameAt(object, "vertex", 3)));
    // Runs of spaces inside the text are kept as they are.
    EXPECT_STREQ(TextAt(object, 0), "Plain text <kept> between   elements");
    EXPECT_STREQ(ClearAt(object, 0).content, "raw <b>bytes</b> & more");
    EXPECT_STREQ(AttributeValue(ChildByName(ChildByName(model, "material"), "texture"), "colormap"), "Data/wood.png");
}

TEST(XmlFile, ByteOrderMarksAndUtf16GiveTheSameTree)
{
    SetParseOptions(true, true);
    const std::string expected = DumpXml(ParseXmlFile((dataDir + "model.xml").c_str()));
    // The reference must include the declaration so that the comparison covers it too.
    ASSERT_NE(expected.find("?xml"), std::string::npos);
    for (const char* name : {"model-bom.xml", "model-utf16le.xml", "model-utf16be.xml"}) {
        XmlParseResult result;
        EXPECT_EQ(DumpXml(ParseXmlFile((dataDir + name).c_str(), nullptr, &result)), expected) << name;
        EXPECT_EQ(result.error, XML_NO_ERROR) << name;
    }
}

TEST(XmlFile, Utf16ConvertsToTheNarrowEncodingInUse)
{
    // "<a>é€</a>" in UTF-16LE behind its mark.
    std::string wide("\xFF\xFE<\0a\0>\0\xE9\0\xAC\x20<\0/\0a\0>\0", 20);
    std::string path = TempFile("wide.xml", wide);
    SetParseOptions(true, true);
    EXPECT_EQ(DumpXml(ParseXmlFile(path.c_str())), "a('\xC3\xA9\xE2\x82\xAC')");
    SetParseOptions(true, false);
    EXPECT_EQ(DumpXml(ParseXmlFile(path.c_str())), "a('\xE9\x80')");
    // The options are restored so that later parses see the usual setting.
    SetParseOptions(true, true);

    // Characters the narrow encoding cannot hold, and a lone surrogate,
    // become replacement characters: "<a>", U+4E2D, U+1F600, a lone high
    // surrogate, "</a>".
    std::string foreign("\xFF\xFE<\0a\0>\0\x2D\x4E\x3D\xD8\x00\xDE\x00\xD8<\0/\0a\0>\0", 24);
    path = TempFile("foreign.xml", foreign);
    XmlParseResult result;
    SetParseOptions(true, false);
    // The question marks are escaped so that no trigraph forms from the run of them before the
    // quote.
    EXPECT_EQ(DumpXml(ParseXmlFile(path.c_str(), nullptr, &result)), "a('\?\?\?')");
    EXPECT_EQ(result.error, XML_NO_ERROR);
    SetParseOptions(true, true);
    XmlNode tree = ParseXmlFile(path.c_str(), nullptr, &result);
    EXPECT_EQ(DumpXml(tree), "a('\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBD')");
    EXPECT_EQ(result.error, XML_NO_ERROR);
    // The converted tree writes out and reads back the same.
    const std::string written = testing::TempDir() + "foreign-written.xml";
    ASSERT_EQ(WriteXmlFile(tree, written.c_str(), nullptr, false), XML_NO_ERROR);
    // The written file is read back with "a" required as its first tag.
    EXPECT_EQ(DumpXml(ParseXmlFile(written.c_str(), "a", &result)), DumpXml(tree));
}

TEST(XmlFile, MissingAndEmptyFiles)
{
    XmlParseResult result;
    EXPECT_TRUE(IsEmpty(ParseXmlFile((dataDir + "no-such.xml").c_str(), nullptr, &result)));
    EXPECT_EQ(result.error, XML_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(result.line, 0);
    // A directory is reported like a missing file.
    EXPECT_TRUE(IsEmpty(ParseXmlFile(dataDir.c_str(), nullptr, &result)));
    EXPECT_EQ(result.error, XML_ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(IsEmpty(ParseXmlFile((dataDir + "empty.xml").c_str(), nullptr, &result)));
    EXPECT_EQ(result.error, XML_ERROR_NO_XML_DATA);
}

TEST(XmlFile, GuessUtf8)
{
    const std::string pad = "<root>twenty-five bytes or more</root>";
    // Four bytes are too few to judge, so the answer is false even when the third argument is
    // true.
    EXPECT_FALSE(GuessUtf8("<a/>", 4, true));
    EXPECT_TRUE(GuessUtf8(pad.data(), pad.size(), true));
    std::string latin = "<root>caf\xE9 au lait et cetera</root>";
    EXPECT_FALSE(GuessUtf8(latin.data(), latin.size(), false));
    std::string utf8 = "<root>caf\xC3\xA9 au lait et cetera</root>";
    EXPECT_TRUE(GuessUtf8(utf8.data(), utf8.size(), false));
    std::string declared = "<?xml version='1.0' encoding = ' ISO-8859-1'?>" + pad;
    EXPECT_TRUE(GuessUtf8(declared.data(), declared.size(), false));
    EXPECT_FALSE(GuessUtf8(declared.data(), declared.size(), true));
    std::string utf8Declared = "<?xml encoding=\"UTF8\"?>" + pad;
    EXPECT_TRUE(GuessUtf8(utf8Declared.data(), utf8Declared.size(), true));
    std::string wide = "\xFF\xFE" + pad;
    // A UTF-16 byte-order mark gives false, while a UTF-8 mark gives true even when another
    // encoding is declared after it.
    EXPECT_FALSE(GuessUtf8(wide.data(), wide.size(), true));
    std::string bom = "\xEF\xBB\xBF<?xml encoding='latin1'?>" + pad;
    EXPECT_TRUE(GuessUtf8(bom.data(), bom.size(), true));
}

TEST(XmlFile, OpenOrExitReturnsTheFirstTag)
{
    ChildRun run = OpenInChild(dataDir + "model.xml", "MorvaModelFormat");
    // The call runs in this process only after the child shows that it returns, because a failure
    // here would end the whole test run.
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.err, "");
    XmlNode root = OpenXmlFileOrExit((dataDir + "model.xml").c_str(), "MorvaModelFormat");
    EXPECT_STREQ(NodeName(root), "MorvaModelFormat");
}

TEST(XmlFile, OpenOrExitEndsTheProcessWithTheWholeMessage)
{
    struct Case {
        std::string file;
        const char* firstTag;
        std::string message;
    };
    const std::string missing = dataDir + "no-such.xml";
    const std::string unclosed = TempFile("unclosed.xml", "<MorvaModelFormat>\n  <model>\n");
    const std::string badEntity = TempFile("entity.xml", "<a>\n &nope;</a>");
    const Case cases[] = {
        {missing, "MorvaModelFormat",
         "XML Parsing error inside file '" + missing + "'.\nError: File not found\nAt line 0, column 0.\n"},
        {dataDir + "model.xml", "Scene",
         "XML Parsing error inside file '" + dataDir +
             "model.xml'.\nError: First Tag not found\nAt line 0, column 0.\nFirst Tag should be 'Scene'.\n"},
        {unclosed, "MorvaModelFormat",
         "XML Parsing error inside file '" + unclosed + "'.\nWarning: Unmatched end tag\nAt line 3, column 1.\n"},
        {badEntity, "a",
         "XML Parsing error inside file '" + badEntity +
             "'.\nError: Unknown character entity\nAt line 2, column 10.\n"},
    };
    for (const Case& c : cases) {
        ChildRun run = OpenInChild(c.file, c.firstTag);
        // Every failure ends the process with 255, including the unmatched end tag that is
        // reported as a warning.
        EXPECT_EQ(run.exitStatus, 255) << c.file;
        EXPECT_EQ(run.err, c.message);
    }
    // A name longer than any fixed buffer is printed whole.
    std::string longName = "/nonexistent/" + std::string(5000, 'x') + ".xml";
    // Matching the length of XmlFatalMessage and finding the whole name shows that nothing is cut;
    // each call forks a new child.
    EXPECT_EQ(OpenInChild(longName, "a").err.size(), XmlFatalMessage(longName.c_str(), "a", {XML_ERROR_FILE_NOT_FOUND, 0, 0}).size());
    EXPECT_NE(OpenInChild(longName, "a").err.find(longName), std::string::npos);
}

} // namespace
