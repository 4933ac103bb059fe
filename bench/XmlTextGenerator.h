/*
 * Generates deterministic XML documents that mix markup with text in many scripts, so that an XML
 * reader can be timed on input where about a quarter of the bytes belong to multi-byte UTF-8
 * characters. Translations and Settings each append whole blocks until the output reaches a target
 * size, so the result exceeds the target by at most one block. Both draw every choice (word,
 * count, attribute value, optional element) from one linear congruential generator held in the
 * object. As a result, two generators made with the same seed give identical text. ToAscii and
 * NonAsciiShare are static helpers that work on any text.
 */
#pragma once

// Configuration files as other programs write them, for the XML benchmark:
// a declaration, a DOCTYPE, comments, namespaced elements with long
// attribute lists, entities, and interface texts with their translations in
// several scripts (Latin with accents, Greek, Cyrillic, Arabic, Devanagari,
// Chinese, Japanese, Korean, a few symbols of three and four bytes), so that
// about a quarter of the bytes belong to characters of several bytes.
// Deterministic for a seed.

#include <cstddef>
#include <cstdio>
#include <string>

class XmlTextGenerator {
public:
    // The seed is the only state. Inputs in XmlParse.cpp builds two generators with seed 31, one
    // of them for ToAscii, and relies on this to get the same document twice.
    explicit XmlTextGenerator(unsigned seed) : seed(seed) {}

    // A message catalogue: contexts of messages, each an English source
    // with translations, comments and notes. LF line ends, two-space indents.
    std::string Translations(size_t targetBytes)
    {
        // The header carries a DOCTYPE, a multi-line comment and several namespace declarations,
        // so even small catalogues exercise those paths of a parser.
        std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!DOCTYPE catalogue SYSTEM \"catalogue.dtd\">\n"
                          "<!--\n  Interface texts of the model editor with their translations.\n"
                          "  Written by the translation tool: edits by hand are kept, comments too.\n-->\n"
                          "<catalogue xmlns=\"urn:morva:catalogue\" xmlns:tr=\"urn:morva:translation\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2.1\" "
                          "sourceLanguage=\"en\" tr:tool=\"catalogue-editor 4.2\" tr:date=\"2026-11-30T17:04:12Z\">\n";
        // The size is checked only between contexts, so every context is complete and the closing
        // root tag always follows a whole context.
        for (int context = 0; out.size() < targetBytes; ++context) {
            // Number() % 6 adds 0 to 5, giving comments of 6 to 11 English words.
            out += "  <!-- " + Sentence(ENGLISH, 6 + Number() % 6) + " -->\n";
            Append(out, "  <context name=\"%s%d\" file=\"src/editor/%s.cpp\" tr:owner=\"ui\">\n",
                   Word(ENGLISH), context, Word(ENGLISH));
            // Each context holds exactly eight messages, each with one source, 3 to 6 translations
            // and, about one time in four, a reviewer note.
            for (int message = 0; message < 8; ++message) {
                Append(out,
                       "    <message id=\"ctx%d.msg%d\" line=\"%u\" tr:state=\"%s\" tr:reviewed=\"%s\" "
                       "maxLength=\"%u\" type=\"%s\">\n",
                       context, message, Number() % 4000, Number() % 5 ? "translated" : "needs-review",
                       Number() % 2 ? "yes" : "no", 20 + Number() % 60, Number() % 3 ? "label" : "tooltip");
                // About one source in five gains an escaped ampersand and two more words, so
                // entity decoding is exercised in element text.
                out += "      <source>" + Sentence(ENGLISH, 3 + Number() % 8);
                if (Number() % 5 == 0)
                    out += " &amp; " + Sentence(ENGLISH, 2);
                out += "</source>\n";
                // 3 + Number() % 4 gives 3 to 6 translations.
                const int translations = 3 + Number() % 4;
                for (int t = 0; t < translations; ++t) {
                    // 1 + Number() % 9 picks indices 1 to 9, so translations are never English;
                    // the same language can appear twice in one message.
                    const Language language = static_cast<Language>(1 + Number() % (LANGUAGE_COUNT - 1));
                    Append(out, "      <translation xml:lang=\"%s\"%s>", languageCodes[language],
                           Number() % 7 == 0 ? " tr:fuzzy=\"true\"" : "");
                    out += Sentence(language, 2 + Number() % 6);
                    // About one translation in nine ends with either a decimal character
                    // reference, which the parser has to expand, or a few literal multi-byte UTF-8
                    // characters.
                    if (Number() % 9 == 0)
                        out += Number() % 2 ? "&#8230;" : " \xE2\x80\x94 \xE2\x9C\x93";
                    out += "</translation>\n";
                }
                if (Number() % 4 == 0)
                    out += "      <note from=\"reviewer\">" + Sentence(ENGLISH, 5 + Number() % 10) + "</note>\n";
                out += "    </message>\n";
            }
            out += "  </context>\n";
        }
        out += "</catalogue>\n";
        return out;
    }

    // Application settings: sections of controls with many attributes, whose
    // labels and tool tips are in the user's languages. CR LF line ends and
    // tab indents, as programs on some platforms write them.
    std::string Settings(size_t targetBytes)
    {
        // Every line ends in CR LF, and the DOCTYPE has an internal subset declaring an entity,
        // unlike the catalogue's external DOCTYPE.
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                          "<!DOCTYPE settings [\r\n  <!ENTITY product \"Morva Editor\">\r\n]>\r\n"
                          "<!-- Saved by the settings dialogue; the order of sections is kept. -->\r\n"
                          "<settings xmlns=\"urn:morva:settings\" xmlns:ui=\"urn:morva:ui\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" format=\"3\">\r\n";
        // As in Translations, the size is checked only between whole sections.
        for (int section = 0; out.size() < targetBytes; ++section) {
            // One language, never English, is chosen per section and used for its title and for
            // all labels, tooltips and texts of its ten controls.
            const Language language = static_cast<Language>(1 + Number() % (LANGUAGE_COUNT - 1));
            out += "\t<!-- " + Sentence(ENGLISH, 4 + Number() % 8) + " -->\r\n";
            Append(out, "\t<ui:section name=\"section%d\" enabled=\"true\" order=\"%d\" xml:lang=\"%s\" title=\"",
                   section, section * 10, languageCodes[language]);
            // The title attribute value is two words in the section's language; the quote closes
            // right after it.
            out += Sentence(language, 2) + "\">\r\n";
            for (int item = 0; item < 10; ++item) {
                Append(out,
                       "\t\t<ui:control id=\"control%d_%d\" ui:type=\"%s\" x=\"%u\" y=\"%u\" width=\"%u\" "
                       "height=\"%u\" min=\"0\" max=\"%u\" value=\"%u\" xsi:nil=\"false\" label=\"",
                       section, item, Word(ENGLISH), Number() % 1024, Number() % 768, Number() % 400,
                       Number() % 40, Number() % 1000, Number() % 100);
                // The label gets 1 to 3 words and the tooltip 3 to 7; the tooltip's closing quote
                // is written by the next line.
                out += Sentence(language, 1 + Number() % 3) + "\" tooltip=\"" + Sentence(language, 3 + Number() % 5);
                // One tooltip in six ends with a quoted word escaped as &quot;, so attribute
                // values also need entity decoding.
                out += Number() % 6 == 0 ? " &quot;" + Sentence(language, 1) + "&quot;\"" : std::string("\"");
                // Two controls in three are self-closing; the rest carry 4 to 11 words of element
                // text and an end tag.
                out += Number() % 3 ? "/>\r\n" : ">" + Sentence(language, 4 + Number() % 8) + "</ui:control>\r\n";
            }
            out += "\t</ui:section>\r\n";
        }
        out += "</settings>\r\n";
        return out;
    }

    // The same text with every byte above 127 replaced by an ASCII letter,
    // so that its size and markup stay as they were.
    static std::string ToAscii(std::string text)
    {
        // Each byte is replaced by exactly one byte, so the length and every offset stay the same.
        // Because markup is all ASCII, only text is changed. For example, byte 200 becomes 'a' +
        // 200 % 26 = 's'.
        for (char& c : text) {
            const unsigned char b = static_cast<unsigned char>(c);
            if (b >= 0x80)
                c = static_cast<char>('a' + b % 26);
        }
        return text;
    }

    // Share of the bytes that are above 127.
    static double NonAsciiShare(const std::string& text)
    {
        size_t count = 0;
        for (char c : text)
            count += static_cast<unsigned char>(c) >= 0x80;
        // Empty text returns 0 rather than dividing by zero.
        return text.empty() ? 0 : static_cast<double>(count) / text.size();
    }

private:
    // The enumerators index both languageCodes and words; LANGUAGE_COUNT is last so that it equals
    // the number of languages, 10.
    enum Language { ENGLISH, GERMAN, FRENCH, RUSSIAN, GREEK, ARABIC, HINDI, CHINESE, JAPANESE, KOREAN, LANGUAGE_COUNT };
    // Every row of words holds exactly this many entries; Word relies on it through Number() %
    // WORDS.
    static constexpr int WORDS = 12;
    static constexpr const char* languageCodes[LANGUAGE_COUNT] = {"en", "de", "fr", "ru", "el",
                                                                   "ar", "hi", "zh", "ja", "ko"};
    // Words of each language; the languages written without spaces run
    // their words together.
    static constexpr const char* words[LANGUAGE_COUNT][WORDS] = {
        {"open", "the", "model", "file", "texture", "shadow", "quality", "light", "camera", "save", "settings",
         "scene"},
        {"Modelldatei", "\xC3\xB6" "ffnen", "speichern", "Einstellungen", "Fenster", "Textur", "Schatten",
         "Qualit\xC3\xA4t", "Lautst\xC3\xA4rke", "gr\xC3\xB6\xC3\x9F" "er", "f\xC3\xBCr", "\xC3\xBC" "ber"},
        {"ouvrir", "fichier", "mod\xC3\xA8le", "enregistrer", "param\xC3\xA8tres", "fen\xC3\xAAtre",
         "lumi\xC3\xA8re", "ombre", "cam\xC3\xA9ra", "qualit\xC3\xA9", "sc\xC3\xA8ne", "\xC3\xA0"},
        {"\xD0\xBE\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB",
         "\xD0\xBC\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB8",
         "\xD1\x81\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C",
         "\xD0\xBD\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8", "\xD0\xBE\xD0\xBA\xD0\xBD\xD0\xBE",
         "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82\xD1\x83\xD1\x80\xD0\xB0", "\xD1\x81\xD0\xB2\xD0\xB5\xD1\x82",
         "\xD1\x82\xD0\xB5\xD0\xBD\xD1\x8C", "\xD0\xBA\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x80\xD0\xB0",
         "\xD0\xBA\xD0\xB0\xD1\x87\xD0\xB5\xD1\x81\xD1\x82\xD0\xB2\xD0\xBE", "\xD1\x81\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0"},
        {"\xCE\xAC\xCE\xBD\xCE\xBF\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1", "\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF",
         "\xCE\xBC\xCE\xBF\xCE\xBD\xCF\x84\xCE\xAD\xCE\xBB\xCE\xBF\xCF\x85", "\xCF\x81\xCF\x85\xCE\xB8\xCE\xBC\xCE\xAF\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82",
         "\xCF\x80\xCE\xB1\xCF\x81\xCE\xAC\xCE\xB8\xCF\x85\xCF\x81\xCE\xBF", "\xCF\x85\xCF\x86\xCE\xAE",
         "\xCF\x86\xCF\x89\xCF\x82", "\xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC", "\xCE\xBA\xCE\xAC\xCE\xBC\xCE\xB5\xCF\x81\xCE\xB1",
         "\xCF\x80\xCE\xBF\xCE\xB9\xCF\x8C\xCF\x84\xCE\xB7\xCF\x84\xCE\xB1", "\xCE\xAE\xCF\x87\xCE\xBF\xCF\x82",
         "\xCF\x83\xCE\xBA\xCE\xB7\xCE\xBD\xCE\xAE"},
        {"\xD9\x81\xD8\xAA\xD8\xAD", "\xD9\x85\xD9\x84\xD9\x81", "\xD8\xA7\xD9\x84\xD9\x86\xD9\x85\xD9\x88\xD8\xB0\xD8\xAC",
         "\xD8\xAD\xD9\x81\xD8\xB8", "\xD8\xA7\xD9\x84\xD8\xA5\xD8\xB9\xD8\xAF\xD8\xA7\xD8\xAF\xD8\xA7\xD8\xAA",
         "\xD9\x86\xD8\xA7\xD9\x81\xD8\xB0\xD8\xA9", "\xD8\xA7\xD9\x84\xD9\x86\xD8\xB3\xD9\x8A\xD8\xAC",
         "\xD8\xA7\xD9\x84\xD8\xB6\xD9\x88\xD8\xA1", "\xD8\xA7\xD9\x84\xD8\xB8\xD9\x84",
         "\xD8\xA7\xD9\x84\xD9\x83\xD8\xA7\xD9\x85\xD9\x8A\xD8\xB1\xD8\xA7", "\xD8\xA7\xD9\x84\xD8\xAC\xD9\x88\xD8\xAF\xD8\xA9",
         "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB4\xD9\x87\xD8\xAF"},
        {"\xE0\xA4\xAE\xE0\xA5\x89\xE0\xA4\xA1\xE0\xA4\xB2", "\xE0\xA4\xAB\xE0\xA4\xBC\xE0\xA4\xBE\xE0\xA4\x87\xE0\xA4\xB2",
         "\xE0\xA4\x96\xE0\xA5\x8B\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82", "\xE0\xA4\xB8\xE0\xA4\xB9\xE0\xA5\x87\xE0\xA4\x9C\xE0\xA5\x87\xE0\xA4\x82",
         "\xE0\xA4\xB5\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA1\xE0\xA5\x8B", "\xE0\xA4\xAA\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xB6",
         "\xE0\xA4\x9B\xE0\xA4\xBE\xE0\xA4\xAF\xE0\xA4\xBE", "\xE0\xA4\x95\xE0\xA5\x88\xE0\xA4\xAE\xE0\xA4\xB0\xE0\xA4\xBE",
         "\xE0\xA4\x97\xE0\xA5\x81\xE0\xA4\xA3", "\xE0\xA4\xA7\xE0\xA5\x8D\xE0\xA4\xB5\xE0\xA4\xA8\xE0\xA4\xBF",
         "\xE0\xA4\xA8\xE0\xA4\xAF\xE0\xA4\xBE", "\xE0\xA4\xA6\xE0\xA5\x83\xE0\xA4\xB6\xE0\xA5\x8D\xE0\xA4\xAF"},
        {"\xE6\x89\x93\xE5\xBC\x80", "\xE6\xA8\xA1\xE5\x9E\x8B", "\xE6\x96\x87\xE4\xBB\xB6", "\xE4\xBF\x9D\xE5\xAD\x98",
         "\xE8\xAE\xBE\xE7\xBD\xAE", "\xE7\xAA\x97\xE5\x8F\xA3", "\xE7\xBA\xB9\xE7\x90\x86", "\xE5\x85\x89\xE7\x85\xA7",
         "\xE9\x98\xB4\xE5\xBD\xB1", "\xE7\x9B\xB8\xE6\x9C\xBA", "\xE8\xB4\xA8\xE9\x87\x8F", "\xE5\x9C\xBA\xE6\x99\xAF"},
        {"\xE3\x83\xA2\xE3\x83\x87\xE3\x83\xAB", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB",
         "\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x8F", "\xE4\xBF\x9D\xE5\xAD\x98", "\xE8\xA8\xAD\xE5\xAE\x9A",
         "\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\xB3\xE3\x83\x89\xE3\x82\xA6", "\xE3\x83\x86\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x81\xE3\x83\xA3",
         "\xE5\x85\x89", "\xE5\xBD\xB1", "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9", "\xE5\x93\x81\xE8\xB3\xAA",
         "\xF0\x9F\x8E\xAE"},
        {"\xEB\xAA\xA8\xEB\x8D\xB8", "\xED\x8C\x8C\xEC\x9D\xBC", "\xEC\x97\xB4\xEA\xB8\xB0", "\xEC\xA0\x80\xEC\x9E\xA5",
         "\xEC\x84\xA4\xEC\xA0\x95", "\xEC\xB0\xBD", "\xED\x85\x8D\xEC\x8A\xA4\xEC\xB2\x98", "\xEC\xA1\xB0\xEB\xAA\x85",
         "\xEA\xB7\xB8\xEB\xA6\xBC\xEC\x9E\x90", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC", "\xED\x92\x88\xEC\xA7\x88",
         "\xEC\x9E\xA5\xEB\xA9\xB4"},
    };

    // The same multiplier and increment as the generators in XmlParse.cpp. Bits 8 to 31 are kept,
    // giving values from 0 to 16777215, because the low bits of such a generator repeat with short
    // periods.
    unsigned Number()
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    }
    // Consumes one number per word, so any change in how many words are drawn shifts every later
    // choice in the document.
    const char* Word(Language language) { return words[language][Number() % WORDS]; }
    std::string Sentence(Language language, int count)
    {
        // Chinese and Japanese words are joined with no separator. Other languages get a space, or
        // about one time in eleven a comma and a space.
        const bool spaced = language != CHINESE && language != JAPANESE;
        std::string out;
        for (int i = 0; i < count; ++i) {
            if (i && spaced)
                out += Number() % 11 == 0 ? ", " : " ";
            out += Word(language);
        }
        return out;
    }
    // Formats into a 512-byte stack buffer; snprintf cuts anything longer, so a format and its
    // arguments must stay under 511 characters to be appended whole.
    template <typename... Args>
    static void Append(std::string& out, const char* format, Args... args)
    {
        char line[512];
        std::snprintf(line, sizeof line, format, args...);
        out += line;
    }

    // Advanced by every Number() call; it is the generator's whole state.
    unsigned seed;
};
