// Prints error, line, column and the whole tree for many inputs, under both
// stepping tables and several first tags; tools/xml_differential.sh builds it
// against two versions of the XML reader and compares the outputs.
//   XmlDifferential FILE...   (DIFF_RANDOM: number of random documents,
//                              DIFF_SHOW: one of them to print on stderr)
#include "models/xml/XmlCharacters.h"
#include "models/xml/XmlNode.h"
#include "models/xml/XmlParser.h"
#include "XmlTextGenerator.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Appends `s` in quotes. Control bytes, bytes from 0x7F up, quotes and backslashes become \xNN, so
// each dump line stays printable ASCII whatever the input. For example, the bytes C3 A9 come out
// as \xC3\xA9. A null pointer gives (null) without quotes.
static void Escaped(std::string& out, const char* s)
{
    if (!s) { out += "(null)"; return; }
    out += '"';
    for (; *s; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

static void Dump(std::string& out, const XmlNode& node, int depth)
{
    // An empty node prints EMPTY, unindented, and nothing else.
    if (IsEmpty(node)) { out += "EMPTY\n"; return; }
    out.append(depth, ' ');
    out += IsDeclaration(node) ? "?" : "";
    Escaped(out, NodeName(node));
    char b[64];
    // Puts the five counts on the node's line, so the two readers must agree on them as well as on
    // the entries.
    std::snprintf(b, sizeof b, " a%d c%d t%d k%d i%d", AttributeCount(node), ChildCount(node), TextCount(node),
                  ClearCount(node), ItemCount(node));
    out += b;
    for (int i = 0; i < AttributeCount(node); ++i) {
        XmlAttribute a = AttributeAt(node, i);
        out += ' ';
        Escaped(out, a.name);
        out += '=';
        Escaped(out, a.value);
    }
    out += '\n';
    // Walks the order entries rather than each list, so children, texts and clear sections appear
    // in document order. An entry's index points into the list of its own kind.
    int items = ChildCount(node) + TextCount(node) + ClearCount(node);
    for (int i = 0; i < items; ++i) {
        XmlOrderEntry e = ItemAt(node, i);
        if (e.kind == XML_ITEM_CHILD) {
            Dump(out, ChildAt(node, e.index), depth + 1);
        } else {
            out.append(depth + 1, ' ');
            if (e.kind == XML_ITEM_TEXT) {
                out += "T ";
                Escaped(out, TextAt(node, e.index));
            } else {
                XmlClearSection c = ClearAt(node, e.index);
                out += "C ";
                Escaped(out, c.opening);
                Escaped(out, c.content);
                Escaped(out, c.closing);
            }
            out += '\n';
        }
    }
}

// Returns the first tag name found, taken over letters and digits only, so "<x:y" gives "x". Text
// with no '<' followed by a letter gives "a".
static std::string Root(const std::string& text)
{
    // The first name behind a '<' that is a letter: a first tag that exists.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '<' && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
            size_t j = i + 1;
            while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
                ++j;
            return text.substr(i + 1, j - i - 1);
        }
    return "a";
}

static void Run(const std::string& id, const std::string& text)
{
    const std::string root = Root(text);
    // Four first-tag choices: none, empty, one that exists in the text and one that does not.
    const char* tags[] = {nullptr, "", root.c_str(), "NoSuchTag"};
    std::string out;
    for (bool utf8 : {true, false}) {
        // Every tag is parsed once with UTF-8 and once with single-byte characters.
        SetParseOptions(true, utf8);
        for (const char* tag : tags) {
            out.clear();
            out += "== " + id + (utf8 ? " utf8 " : " single ") + (tag ? "'" + std::string(tag) + "'" : "null") + "\n";
            XmlParseResult result;
            XmlNode node = ParseXmlText(text.c_str(), tag, &result);
            char b[64];
            std::snprintf(b, sizeof b, "error %d line %d column %d\n", result.error, result.line, result.column);
            out += b;
            Dump(out, node, 0);
            // Parsing from text.c_str() stops at the first NUL byte, so text holding one is also
            // parsed from a buffer of its full length. The buffer holds a leading space, the
            // bytes, then a terminator, hence size + 2.
            if (text.find('\0') != std::string::npos) {
                std::unique_ptr<char[]> buffer(new char[text.size() + 2]);
                buffer[0] = ' ';
                std::memcpy(buffer.get() + 1, text.data(), text.size());
                buffer[text.size() + 1] = 0;
                XmlParseResult r2;
                XmlNode n2 = ParseXmlBuffer(std::move(buffer), text, tag, &r2);
                std::snprintf(b, sizeof b, "buffer error %d line %d column %d\n", r2.error, r2.line, r2.column);
                out += b;
                Dump(out, n2, 0);
            }
            // Each combination is written as soon as it is done, so a crash leaves the output of
            // all earlier ones.
            std::fwrite(out.data(), 1, out.size(), stdout);
        }
    }
}

struct Random {
    unsigned long long s;
    // A 64-bit linear congruential step. The high 31 bits are returned, because the low bits of
    // such a generator repeat with short periods.
    unsigned Next() { s = s * 6364136223846793005ULL + 1442695040888963407ULL; return static_cast<unsigned>(s >> 33); }
    unsigned Below(unsigned n) { return Next() % n; }
};

// Pieces of markup, text and characters, valid and broken alike.
static const char* const pieces[] = {
    "<", "</", "<?", ">", "/>", "/", "=", "\"", "'", " ", "  ", "\t", "\r\n", "\n", "a", "b", "ab", "item", "A",
    "x:y", "name", "?", "?>", "&amp;", "&lt;", "&GT;", "&quot;", "&apos;", "&#65;", "&#x263A;", "&#xZ;", "&#;", "&#0;",
    "&#1114112;", "&#233;", "&bogus;", "&", "&am", ";", "<!--", "-->", "--", "<![CDATA[", "]]>", "<!DOCTYPE", "[", "]",
    "<!ENTITY e \"v\">", "<PRE>", "</PRE>", "<pre>", "<Script>", "</Script>", "<script>", "\xC3\xA9", "\xD0\xB6\xD0\xB8",
    "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x8E\xAE", "\xC3", "\xE4\xB8", "\xF0\x9F", "\xE4", "\xF0", "\x80", "\xBF",
    "\xC0", "\xC1", "\xF5", "\xFF", "\xEF\xBB\xBF", "\xC3<", "\xE4<a", "\xF0\"", "\xC3'", "\xE4 >", "\xC2=", "\xE0&",
    "\xE4/>", "\xC3\n", "\xF0\x9F\x8E", "1", "0.5", "-", "text", "more text", "x=\"1\"", "y='2'", "z=3", "w"};

// Pieces that keep a document well formed in text and values: most random
// documents should parse, so that their trees are compared.
static const char* const safePieces[] = {
    " ", "\t", "\r\n", "\n", "a", "text", "1", "0.5", "-", "&amp;", "&lt;", "&#233;", "&#x263A;", "\xC3\xA9",
    "\xD0\xB6\xD0\xB8", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x8E\xAE", "\x80", "\xC1", "\xF5", "\xFF",
    "\xC3", "\xE4\xB8", "\xF0 ", "\xE4 x", "=", ">", "?", "/", "'"};
// Set by RandomDocument for each document and read by Piece and Element, so Piece draws from one
// table for the whole document.
static bool safe = false;
static const char* Piece(Random& r)
{
    if (safe)
        return safePieces[r.Below(sizeof safePieces / sizeof safePieces[0])];
    return pieces[r.Below(sizeof pieces / sizeof pieces[0])];
}

static std::string RandomSoup(Random& r)
{
    std::string s;
    // From 1 to 60 pieces.
    const unsigned n = 1 + r.Below(60);
    for (unsigned i = 0; i < n; ++i)
        s += Piece(r);
    return s;
}

// A mostly well-formed document, then mutated.
static void Element(Random& r, std::string& s, int depth)
{
    static const char* const names[] = {"a", "b", "item", "x:y", "Caf\xC3\xA9", "\xE4\xB8\xAD", "n\xF0\x9F\x8E\xAE"};
    // 7 is the length of names.
    const char* name = names[r.Below(7)];
    s += "<";
    s += name;
    const unsigned attributes = r.Below(6);
    for (unsigned i = 0; i < attributes; ++i) {
        s += r.Below(3) ? " " : "\n\t";
        s += names[r.Below(7)];
        // Cases 0 and 1 give a bare name and an unquoted value, case 2 a single-quoted value, and
        // cases 3, 4 and 5 a double-quoted one, so half of all attributes are double-quoted.
        switch (r.Below(6)) {
        case 0: break;
        case 1: s += "=v"; break;
        case 2: s += "='" + (safe ? "v\xC3\xA9 &quot;" : RandomSoup(r).substr(0, 8)) + "'"; break;
        default: s += "=\""; s += Piece(r); s += "\xD0\xB6\""; break;
        }
    }
    // Nesting stops after depth 4; otherwise one element in four closes itself.
    if (depth > 4 || r.Below(4) == 0) { s += r.Below(2) ? "/>" : " />"; return; }
    s += ">";
    const unsigned items = r.Below(5);
    for (unsigned i = 0; i < items; ++i) {
        switch (r.Below(5)) {
        case 0: Element(r, s, depth + 1); break;
        case 1: s += "<!-- " + RandomSoup(r) + " -->"; break;
        case 2: s += "<![CDATA[" + RandomSoup(r) + "]]>"; break;
        default:
            for (unsigned k = r.Below(6); k > 0; --k)
                s += Piece(r);
            s += " \xE6\x96\x87\xE5\xAD\x97 text ";
        }
    }
    // Seven times in eight the matching end tag; otherwise a wrong end tag or none, half each.
    s += r.Below(8) ? "</" + std::string(name) + ">" : (r.Below(2) ? "</other>" : "");
}

static std::string RandomDocument(Random& r)
{
    std::string s;
    // Half of the documents are safe, and those are never mutated below.
    safe = r.Below(2) == 0;
    // One draw in four is plain soup; the rest are built element documents.
    switch (r.Below(4)) {
    case 0: s = RandomSoup(r); break;
    default:
        if (r.Below(2)) s += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        if (r.Below(3) == 0) s += "<!DOCTYPE a [ <!ENTITY e \"]>\"> ]>\n";
        Element(r, s, 0);
    }
    // Mutations: replace, insert or cut bytes.
    for (unsigned m = safe ? 0 : r.Below(4); m > 0 && !s.empty(); --m) {
        size_t at = r.Below(static_cast<unsigned>(s.size()));
        switch (r.Below(4)) {
        // Mutations replace a byte with any value, insert a piece, erase up to 3 bytes, or cut off
        // the rest.
        case 0: s[at] = static_cast<char>(r.Below(256)); break;
        case 1: s.insert(at, pieces[r.Below(sizeof pieces / sizeof pieces[0])]); break;
        case 2: s.erase(at, r.Below(4)); break;
        case 3: s.resize(at); break;
        }
    }
    return s;
}

int main(int argc, char** argv)
{
    // Files named on the command line.
    for (int i = 1; i < argc; ++i) {
        std::ifstream f(argv[i], std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        Run(argv[i], ss.str());
    }
    // Generated documents of real text.
    for (unsigned seed : {31u, 47u, 5u}) {
        // Two generators with one seed, so the settings text does not depend on how much the
        // translations text drew.
        XmlTextGenerator a(seed), b(seed);
        // t is also cut below into 429 prefixes, of 1, 8, 15 and so on up to 2997 bytes.
        std::string t = a.Translations(40000 + seed * 100);
        std::string s = b.Settings(30000 + seed * 100);
        Run("translations" + std::to_string(seed), t);
        Run("translations-ascii" + std::to_string(seed), XmlTextGenerator::ToAscii(t));
        Run("settings" + std::to_string(seed), s);
        Run("settings-ascii" + std::to_string(seed), XmlTextGenerator::ToAscii(s));
        // Cut at many places: the ends of the text land inside every kind of token.
        for (size_t cut = 1; cut < 3000; cut += 7)
            Run("translations-cut" + std::to_string(seed) + "-" + std::to_string(cut), t.substr(0, cut));
    }
    // Random documents.
    Random r{12345};
    // DIFF_RANDOM sets how many random documents are made, 30000 when it is unset. The fixed seed
    // 12345 gives both builds the same documents.
    const int count = argc > 0 && std::getenv("DIFF_RANDOM") ? std::atoi(std::getenv("DIFF_RANDOM")) : 30000;
    const int show = std::getenv("DIFF_SHOW") ? std::atoi(std::getenv("DIFF_SHOW")) : -1;
    for (int i = 0; i < count; ++i) {
        std::string doc = RandomDocument(r);
        // The shown document goes to stderr, so stdout, which is what gets compared, is unchanged.
        if (i == show)
            std::fwrite(doc.data(), 1, doc.size(), stderr);
        Run("random" + std::to_string(i), doc);
    }
    return 0;
}
