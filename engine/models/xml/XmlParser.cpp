#include "models/xml/XmlParser.h"

#include "models/xml/XmlCharacters.h"

#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum TokenKind {
    TOKEN_END,
    TOKEN_CLEAR,
    TOKEN_QUOTED,
    TOKEN_WORD,
    TOKEN_SHORT_CLOSE,          // "/>"
    TOKEN_END_TAG_START,        // "</"
    TOKEN_DECLARATION_START,    // "<?"
    TOKEN_TAG_START,            // "<"
    TOKEN_EQUALS,
    TOKEN_TAG_CLOSE             // ">"
};

struct Token {
    TokenKind kind = TOKEN_END;
    const char* start = nullptr;
    size_t length = 0;
    int clear = -1;             // index into xmlClearMarkers for TOKEN_CLEAR
};

enum Status { STATUS_CONTENT, STATUS_WAIT_NAME, STATUS_NAME_SEEN, STATUS_VALUE };

// A child, text or clear section of an open element, kept until the element
// closes and its arrays are built at their exact size.
struct Item {
    void* pointer;
    XmlItemKind kind;
    int32_t clear;
};

// One open element: what the recursive description keeps on the call stack.
struct Frame {
    XmlNodeData* node;
    size_t attributeMark;
    size_t itemMark;
    Status status;
    const char* textStart;      // first token of pending text, or null
    char* attributeName;        // name seen in the tag, awaiting a value
    size_t attributeNameLength;
    size_t nameLength;          // of node->name
    int32_t counts[3];          // items gathered so far, by XmlItemKind
};

// A stack whose push is a compare and a store in the common case: the
// parser pushes an item or a frame for nearly every token of a tag.
template <typename T>
class Stack {
public:
    explicit Stack(size_t capacity) : slots(capacity), data(slots.data()), capacity(capacity) {}
    T& Push()
    {
        if (count == capacity)
            Grow();
        return data[count++];
    }
    void Pop() { --count; }
    void Truncate(size_t n) { count = n; }
    size_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    T& Back() { return data[count - 1]; }
    T& operator[](size_t i) { return data[i]; }

private:
    void Grow()
    {
        slots.resize(capacity * 2);
        data = slots.data();
        capacity = slots.size();
    }

    std::vector<T> slots;
    T* data;
    size_t capacity;
    size_t count = 0;
};

struct WordEnds {
    bool table[128] = {};
    constexpr WordEnds()
    {
        for (char c : {'\0', ' ', '\t', '\r', '\n', '<', '>', '=', '/'})
            table[static_cast<unsigned char>(c)] = true;
    }
};
constexpr WordEnds wordEnds;

// Whether the character of n bytes at p has a byte below 128 behind its
// first one.
inline bool SwallowsLowByte(const char* p, size_t n)
{
    for (size_t k = 1; k < n; ++k)
        if (static_cast<unsigned char>(p[k]) < 0x80)
            return true;
    return false;
}

// The first byte in [p, end) that is one of the stop bytes a, b, c, d, or,
// when stepping by UTF-8, a lead byte of a character of several bytes that
// would step over a byte below 128 (a 0 too); end when there is none. Every
// byte is tested as if it were a lead byte, so from a character boundary a
// stop byte found is a character boundary too: no character before it
// steps over a byte below 128. A lead byte found may lie inside a character
// that started before it: from there the caller steps by characters.
// Reads 16-byte blocks up to `readable` (the byte behind the last one that
// may be read). Only the first `stopCount` stop bytes are tested.
template <int stopCount>
inline __attribute__((always_inline)) const char* ScanPlain(const char* p, const char* end, const char* readable,
                                                            const uint8_t* steps, bool utf8, char a, char b = 0,
                                                            char c = 0, char d = 0)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    const __m128i vd = _mm_set1_epi8(d);
    // Lead bytes of two, three and four bytes, compared as signed bytes.
    const __m128i above2 = _mm_set1_epi8(static_cast<char>(0xC1));
    const __m128i above3 = _mm_set1_epi8(static_cast<char>(0xDF));
    const __m128i above4 = _mm_set1_epi8(static_cast<char>(0xEF));
    const __m128i belowEnd = _mm_set1_epi8(static_cast<char>(0xF5));
    while (end - p >= 16 && readable - p >= 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stops = _mm_cmpeq_epi8(x, va);
        if (stopCount > 1)
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(x, vb));
        if (stopCount > 2)
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(x, vc));
        if (stopCount > 3)
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(x, vd));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(x));
        if (utf8 && high) {
            const __m128i leads = _mm_cmplt_epi8(x, belowEnd);
            const unsigned lead2 =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(x, above2), leads)));
            if (lead2) {
                // The high bits of this block and the next: a lead byte of
                // n bytes needs the n - 1 bits behind its own set.
                const unsigned lead3 =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(x, above3), leads)));
                const unsigned lead4 =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(x, above4), leads)));
                const unsigned next =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))));
                const unsigned highs = high | (next << 16);
                mask |= ((lead2 & ~(highs >> 1)) | (lead3 & ~(highs >> 2)) | (lead4 & ~(highs >> 3))) & 0xFFFF;
            }
        }
        if (mask)
            return p + __builtin_ctz(mask);
        p += 16;
    }
#else
    (void)readable;
#endif
    for (; p < end; ++p) {
        const char x = *p;
        if (x == a || (stopCount > 1 && x == b) || (stopCount > 2 && x == c) || (stopCount > 3 && x == d))
            return p;
        if (utf8 && static_cast<unsigned char>(x) >= 0x80 && SwallowsLowByte(p, steps[static_cast<unsigned char>(x)]))
            return p;
    }
    return end;
}

struct SpaceBytes {
    bool table[256] = {};
    constexpr SpaceBytes()
    {
        for (char c : {' ', '\t', '\r', '\n'})
            table[static_cast<unsigned char>(c)] = true;
    }
};
constexpr SpaceBytes spaceBytes;

// Space, tab, CR or LF.
inline bool IsSpace(char c)
{
    return spaceBytes.table[static_cast<unsigned char>(c)];
}

int DigitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

size_t Utf8Length(uint32_t code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

char* PutUtf8(char* out, uint32_t code)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Byte classes of the scanning loops, for one stepping table.
struct ScanTables {
    // Bytes that continue a word whatever follows them.
    bool wordPlain[256] = {};

    explicit ScanTables(const uint8_t* steps)
    {
        for (int c = 1; c < 256; ++c) {
            const bool whole = steps[c] == 1;
            wordPlain[c] = whole && !(c < 128 && wordEnds.table[c]);
        }
    }

    static const ScanTables& For(const uint8_t* steps)
    {
        static const ScanTables utf8(XmlUtf8Table());
        static const ScanTables single(XmlSingleByteTable());
        return steps == XmlUtf8Table() ? utf8 : single;
    }
};

// The element parser of the lenient grammar, run with its own stack of open
// elements so that nesting depth is limited by memory only.
//
// Names, values and texts are kept inside the buffer being parsed, 0-terminated
// there: where they stand when the byte behind them has already been read
// (element names, quoted values, their names, most texts), else moved
// towards the front to the write cursor. The write cursor never passes a
// byte still to be read: a text kept in place moves it behind that text's
// end, a moved text behind its copy, and a text that starts right at the
// cursor and cannot be ended inside itself is copied to the store instead.
// The buffer is therefore no longer the text it was: the position of an
// error is kept as a pointer into it and turned into line and column on the
// caller's unchanged copy of the text.
class Parser {
public:
    // The text is `length` bytes at buffer + 1, followed by a 0 byte.
    Parser(XmlStore* store, char* buffer, size_t length, const uint8_t* steps)
        : store(store), text(buffer + 1), limit(buffer + 1 + length), pos(buffer + 1), out(buffer), steps(steps),
          utf8(steps == XmlUtf8Table()), tables(ScanTables::For(steps))
    {
    }

    XmlNodeData* Run();
    XmlErrorCode Error() const { return error; }
    // Offset into the text where the error (or the last warning) was found.
    size_t ErrorOffset() const
    {
        return static_cast<size_t>((error == XML_WARNING_UNMATCHED_END_TAG ? warningPos : pos) - text);
    }

private:
    Token Next();
    Token NextInTag();
    Token TagStart(const char* p);
    Token NameAfter(const Token& tagStart);
    bool TagCloseFollows();
    Token Word(const char* start);
    const char* QuotedEnd(const char* start) const;
    const char* SkipText(const char* start);
    // The first character boundary behind `at`, stepping by characters from
    // the boundary p (at most end).
    const char* StepPast(const char* p, const char* at, const char* end) const
    {
        while (p <= at && p < end)
            p += XmlStep(steps, p);
        return p < end ? p : end;
    }
    // ScanPlain over the text from p to `end` (at most the end of the text).
    template <int stopCount>
    const char* Scan(const char* p, const char* end, char a, char b = 0, char c = 0, char d = 0) const
    {
        return ScanPlain<stopCount>(p, end, limit + 1, steps, utf8, a, b, c, d);
    }
    bool QuotedAttribute(const Token& name);
    void PlainAttributes();
    char* Keep(const char* source, size_t length, bool decode, bool inPlace = false);
    // The end of the run of bytes from p (not an '&') that decoding copies as
    // they are: at least one whole character, never past end.
    const char* PlainRunEnd(const char* p, const char* end) const;
    size_t MeasureDecoded(const char* source, size_t length);
    void Decode(const char* source, size_t length, char* target);
    XmlNodeData* NewRecord(const char* name, XmlNodeData* parent, bool declaration);
    bool EndText(Frame& frame, const Token& next);
    void CloseFrame();
    void AfterChildClosed();
    void Fail(XmlErrorCode code)
    {
        error = code;
        running = false;
    }
    void RecordWarning()
    {
        error = XML_WARNING_UNMATCHED_END_TAG;
        warningPos = pos;
    }
    // Stored field by field: building the pair first and copying it whole
    // makes the processor wait for the two halves to be written.
    void AddAttribute(const char* name, const char* value)
    {
        XmlAttribute& attribute = attributes.Push();
        attribute.name = name;
        attribute.value = value;
    }
    // Adds an item to the innermost open element.
    void AddItem(void* pointer, XmlItemKind kind, int32_t clear)
    {
        Item& item = items.Push();
        item.pointer = pointer;
        item.kind = kind;
        item.clear = clear;
        ++frames.Back().counts[kind];
    }
    void PushFrame(XmlNodeData* node, Status status, size_t nameLength)
    {
        Frame& frame = frames.Push();
        frame.node = node;
        frame.attributeMark = attributes.Size();
        frame.itemMark = items.Size();
        frame.status = status;
        frame.textStart = nullptr;
        frame.attributeName = nullptr;
        frame.attributeNameLength = 0;
        frame.nameLength = nameLength;
        frame.counts[0] = frame.counts[1] = frame.counts[2] = 0;
    }
    void InTag(size_t index);
    void InContent(size_t index);

    XmlStore* store;
    const char* text;
    const char* limit;
    const char* pos;
    char* out;
    const uint8_t* steps;
    const bool utf8;
    XmlErrorCode error = XML_NO_ERROR;
    bool running = true;
    const char* warningPos = nullptr;
    const ScanTables& tables;

    // Whether the pending text of content may hold an '&'.
    bool textAmpersand = false;

    // The name of an end tag that closed an element it did not name, left
    // for the elements around it to match.
    const char* pendingEnd = nullptr;

    // Room for what typical files keep open at once, so that small files
    // grow none of them.
    Stack<Frame> frames{64};
    Stack<XmlAttribute> attributes{256};
    Stack<Item> items{256};
};

Token Parser::Word(const char* start)
{
    const char* q = start;
    for (;;) {
        while (tables.wordPlain[static_cast<unsigned char>(*q)])
            ++q;
        unsigned char c = static_cast<unsigned char>(*q);
        if (c < 0x80) {
            if (wordEnds.table[c] && !(c == '/' && q[1] != '>'))
                break;
            ++q;
        } else {
            q += XmlStep(steps, q);
        }
    }
    Token t;
    t.kind = TOKEN_WORD;
    t.start = start;
    t.length = static_cast<size_t>(q - start);
    pos = q;
    return t;
}

// Behind the quote that closes the quoted token at start, or null when a
// '<' or the end comes first.
const char* Parser::QuotedEnd(const char* start) const
{
    const char quote = *start;
    const char* q = start + 1;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*q);
        if (c == static_cast<unsigned char>(quote))
            return q + 1;
        if (c == '<' || c == 0)
            return nullptr;
        q += c < 0x80 ? 1 : XmlStep(steps, q);
    }
}

bool IsTextToken(TokenKind kind)
{
    return kind == TOKEN_WORD || kind == TOKEN_QUOTED || kind == TOKEN_EQUALS || kind == TOKEN_TAG_CLOSE ||
           kind == TOKEN_SHORT_CLOSE;
}

// Where the text tokens of content that start at `start` (a token boundary)
// end: at the next '<' or the end of the text. Every token in content that
// does not start with '<' is text, and none reaches past a '<' unless a
// character of several bytes steps over it. Where one might, the tokens are
// read one by one from the last token boundary until it is behind. Notes in
// textAmpersand when the text may hold an entity.
const char* Parser::SkipText(const char* start)
{
    const char* boundary = start;
    const char* p = start;
    for (;;) {
        const char* q = Scan<3>(p, limit, '<', 0, '&');
        if (*q == '<' || *q == 0)
            return q;
        textAmpersand = true;
        if (*q == '&') {
            p = q + 1;
            continue;
        }
        pos = boundary;
        do {
            Token t = Next();
            if (!IsTextToken(t.kind))
                return t.start;
        } while (pos <= q);
        p = boundary = pos;
    }
}

// Next, reading the words of a tag (mostly attribute names) directly.
Token Parser::NextInTag()
{
    const char* p = pos;
    while (IsSpace(*p))
        ++p;
    const char c = *p;
    if (tables.wordPlain[static_cast<unsigned char>(c)] && c != '"' && c != '\'')
        return Word(p);
    if (c == '>' || (c == '/' && p[1] == '>')) {
        Token t;
        t.kind = c == '>' ? TOKEN_TAG_CLOSE : TOKEN_SHORT_CLOSE;
        t.start = p;
        t.length = c == '>' ? 1 : 2;
        pos = p + t.length;
        return t;
    }
    return Next();
}

// Next at p, where pos stands and no white space is: a tag start ("<"
// with a name, "</" or "<?") is told by its first bytes; the rest, clear
// sections included, goes through Next.
Token Parser::TagStart(const char* p)
{
    if (*p == '<') {
        const char c1 = p[1];
        Token t;
        t.start = p;
        if (c1 == '/' || c1 == '?') {
            t.kind = c1 == '/' ? TOKEN_END_TAG_START : TOKEN_DECLARATION_START;
            t.length = 2;
            pos = p + 2;
            return t;
        }
        // Markers of clear sections start "<!", "<P", "<S" in either case.
        if (c1 != '!' && XmlLower(c1) != 'p' && XmlLower(c1) != 's') {
            t.kind = TOKEN_TAG_START;
            t.length = 1;
            pos = p + 1;
            return t;
        }
    }
    return Next();
}

// The token behind a tag start: mostly a name that starts right there.
Token Parser::NameAfter(const Token& tagStart)
{
    const char* p = tagStart.start + tagStart.length;
    const char c = *p;
    if (tables.wordPlain[static_cast<unsigned char>(c)] && c != '"' && c != '\'')
        return Word(p);
    return Next();
}

// Reads the next token and tells whether it is '>'.
bool Parser::TagCloseFollows()
{
    const char* p = pos;
    while (IsSpace(*p))
        ++p;
    if (*p == '>') {
        pos = p + 1;
        return true;
    }
    return Next().kind == TOKEN_TAG_CLOSE;
}

Token Parser::Next()
{
    const char* p = pos;
    while (IsSpace(*p))
        ++p;
    Token t;
    t.start = p;
    switch (*p) {
    case 0:
        pos = p;
        t.kind = TOKEN_END;
        return t;
    case '<': {
        char c1 = p[1];
        if (c1 == '!' || c1 == 'p' || c1 == 'P' || c1 == 's' || c1 == 'S') {
            // The markers differ in their second or third byte, so testing
            // those first keeps the table order and passes over tag names
            // such as "setting" at once.
            const char c2 = XmlLower(p[2]);
            for (int k = 0; k < XML_CLEAR_MARKER_COUNT; ++k) {
                const XmlClearMarker& marker = xmlClearMarkers[k];
                if (XmlLower(c1) == XmlLower(marker.opening[1]) && c2 == XmlLower(marker.opening[2]) &&
                    XmlEqualsIgnoringCase(p, marker.opening, marker.openingLength)) {
                    t.kind = TOKEN_CLEAR;
                    t.clear = k;
                    t.length = marker.openingLength;
                    pos = p + marker.openingLength;
                    return t;
                }
            }
        }
        if (c1 == '/') {
            t.kind = TOKEN_END_TAG_START;
            t.length = 2;
        } else if (c1 == '?') {
            t.kind = TOKEN_DECLARATION_START;
            t.length = 2;
        } else {
            t.kind = TOKEN_TAG_START;
            t.length = 1;
        }
        pos = p + t.length;
        return t;
    }
    case '"':
    case '\'': {
        const char* end = QuotedEnd(p);
        if (!end)
            return Word(p);     // unmatched: a plain word beginning at the quote
        t.kind = TOKEN_QUOTED;
        t.length = static_cast<size_t>(end - p);
        pos = end;
        return t;
    }
    case '/':
        if (p[1] != '>')
            return Word(p);
        t.kind = TOKEN_SHORT_CLOSE;
        t.length = 2;
        pos = p + 2;
        return t;
    case '=':
        t.kind = TOKEN_EQUALS;
        t.length = 1;
        pos = p + 1;
        return t;
    case '>':
        t.kind = TOKEN_TAG_CLOSE;
        t.length = 1;
        pos = p + 1;
        return t;
    default:
        return Word(p);
    }
}

const char* Parser::PlainRunEnd(const char* p, const char* end) const
{
    const char* q = Scan<1>(p, end, '&');
    return q == end || *q == '&' ? q : StepPast(p, q, end);
}

// Output length of source with entities decoded, or (size_t)-1 for an
// unknown entity, a bad or unterminated numeric reference, or a code that
// the narrow encoding in use cannot hold.
size_t Parser::MeasureDecoded(const char* source, size_t length)
{
    const size_t bad = static_cast<size_t>(-1);
    const char* p = source;
    const char* end = source + length;
    const bool utf8 = steps == XmlUtf8Table();
    size_t n = 0;
    while (p < end) {
        if (*p != '&') {
            const char* q = PlainRunEnd(p, end);
            n += static_cast<size_t>(q - p);
            p = q;
            continue;
        }
        if (p + 1 < end && p[1] == '#') {
            const char* q = p + 2;
            int base = 10;
            if (q < end && (*q == 'x' || *q == 'X')) {
                base = 16;
                ++q;
            }
            uint32_t code = 0;
            for (; q < end && *q != ';'; ++q) {
                int digit = DigitValue(*q, base);
                if (digit < 0)
                    return bad;
                code = code * base + digit;
                if (code > 0x10FFFF)
                    return bad;
            }
            if (q == end || code == 0 || (!utf8 && code > 0xFF))
                return bad;
            n += utf8 ? Utf8Length(code) : 1;
            p = q + 1;
            continue;
        }
        int k = 0;
        for (; k < XML_ENTITY_COUNT; ++k) {
            const XmlEntity& entity = xmlEntities[k];
            if (static_cast<size_t>(end - p) >= entity.length && XmlEqualsIgnoringCase(p, entity.text, entity.length))
                break;
        }
        if (k == XML_ENTITY_COUNT)
            return bad;
        n += 1;
        p += xmlEntities[k].length;
    }
    return n;
}

// Second pass of MeasureDecoded, on the same source that it accepted.
void Parser::Decode(const char* source, size_t length, char* target)
{
    const char* p = source;
    const char* end = source + length;
    const bool utf8 = steps == XmlUtf8Table();
    while (p < end) {
        if (*p != '&') {
            const char* q = PlainRunEnd(p, end);
            const size_t s = static_cast<size_t>(q - p);
            std::memmove(target, p, s);
            target += s;
            p = q;
            continue;
        }
        if (p[1] == '#') {
            const char* q = p + 2;
            int base = 10;
            if (*q == 'x' || *q == 'X') {
                base = 16;
                ++q;
            }
            uint32_t code = 0;
            for (; *q != ';'; ++q)
                code = code * base + DigitValue(*q, base);
            target = utf8 ? PutUtf8(target, code) : (*target++ = static_cast<char>(code), target);
            p = q + 1;
            continue;
        }
        for (int k = 0; k < XML_ENTITY_COUNT; ++k) {
            const XmlEntity& entity = xmlEntities[k];
            if (static_cast<size_t>(end - p) >= entity.length && XmlEqualsIgnoringCase(p, entity.text, entity.length)) {
                *target++ = entity.character;
                p += entity.length;
                break;
            }
        }
    }
}

// Keeps a 0-terminated copy of source, with entities decoded when asked:
// moved to the write cursor, or (inPlace) decoded and ended where it stands,
// which the caller allows only when the byte behind it has been read. A text
// that would stay as long as it is where the write cursor stands at its
// start would be ended on the unread byte behind it: it is copied to the
// store instead.
char* Parser::Keep(const char* source, size_t length, bool decode, bool inPlace)
{
    size_t outLength = length;
    bool entities = decode && std::memchr(source, '&', length) != nullptr;
    if (entities) {
        outLength = MeasureDecoded(source, length);
        if (outLength == static_cast<size_t>(-1)) {
            Fail(XML_ERROR_UNKNOWN_CHARACTER_ENTITY);
            return nullptr;
        }
    }
    char* target = inPlace ? const_cast<char*>(source) : out;
    if (!inPlace && target == source && outLength == length) {
        target = static_cast<char*>(store->Allocate(length + 1));
        std::memcpy(target, source, length);
        target[length] = 0;
        return target;
    }
    if (entities)
        Decode(source, length, target);
    else if (!inPlace)
        std::memmove(target, source, length);
    target[outLength] = 0;
    out = inPlace ? target + length + 1 : target + outLength + 1;
    return target;
}

XmlNodeData* Parser::NewRecord(const char* name, XmlNodeData* parent, bool declaration)
{
    XmlNodeData* record = new (store->Allocate(sizeof(XmlNodeData))) XmlNodeData;
    record->name = name;
    record->parent = parent;
    record->store = store;
    record->isDeclaration = declaration ? 1 : 0;
    ++store->liveRecords;
    return record;
}

// Ends the pending text before the token just read. The text stays where it
// is unless that token is a lone '<' right behind it: the name that follows
// starts one byte behind the text's end, too close to keep in front of it.
bool Parser::EndText(Frame& frame, const Token& next)
{
    if (!frame.textStart)
        return true;
    const char* start = frame.textStart;
    const char* end = next.start;
    frame.textStart = nullptr;
    while (end > start && IsSpace(end[-1]))
        --end;
    const bool inPlace = end < next.start || next.kind != TOKEN_TAG_START;
    char* kept = Keep(start, static_cast<size_t>(end - start), textAmpersand, inPlace);
    textAmpersand = false;
    if (!kept)
        return false;
    AddItem(kept, XML_ITEM_TEXT, -1);
    return true;
}

// Builds the innermost open element's arrays at their exact size.
void Parser::CloseFrame()
{
    Frame& frame = frames.Back();
    XmlNodeData* record = frame.node;
    int32_t attributeCount = static_cast<int32_t>(attributes.Size() - frame.attributeMark);
    const int32_t* counts = frame.counts;
    if (counts[XML_ITEM_CLEAR] == 0 && (counts[XML_ITEM_CHILD] == 0 || counts[XML_ITEM_TEXT] == 0)) {
        // Attributes and one kind of item or none, as most elements hold:
        // the items' own order is the only one.
        const size_t itemCount = items.Size() - frame.itemMark;
        const size_t attributeBytes = sizeof(XmlAttribute) * static_cast<size_t>(attributeCount);
        const size_t bytes = attributeBytes + sizeof(void*) * itemCount;
        record->attributeCount = attributeCount;
        record->childCount = counts[XML_ITEM_CHILD];
        record->textCount = counts[XML_ITEM_TEXT];
        if (bytes > 0) {
            char* block = static_cast<char*>(store->Allocate(bytes));
            record->items = block;
            if (attributeCount > 0)
                std::memcpy(block, &attributes[frame.attributeMark], attributeBytes);
            void** target = reinterpret_cast<void**>(block + attributeBytes);
            for (size_t i = 0; i < itemCount; ++i)
                target[i] = items[frame.itemMark + i].pointer;
        }
        attributes.Truncate(frame.attributeMark);
        items.Truncate(frame.itemMark);
        frames.Pop();
        return;
    }
    int kinds = (counts[0] > 0) + (counts[1] > 0) + (counts[2] > 0);
    size_t bytes = XmlPackedItemsSize(attributeCount, counts[0], counts[1], counts[2], kinds > 1);
    record->attributeCount = attributeCount;
    record->childCount = counts[0];
    record->textCount = counts[1];
    record->clearCount = counts[2];
    record->hasOrder = kinds > 1;
    if (bytes > 0) {
        record->items = store->Allocate(bytes);
        XmlAttribute* a = record->Attributes();
        for (int32_t i = 0; i < attributeCount; ++i)
            a[i] = attributes[frame.attributeMark + i];
        XmlNodeData** children = record->Children();
        const char** texts = record->Texts();
        XmlClearSection* clears = record->Clears();
        XmlOrderEntry* order = reinterpret_cast<XmlOrderEntry*>(clears + counts[2]);
        int32_t next[3] = {0, 0, 0};
        for (size_t i = frame.itemMark; i < items.Size(); ++i) {
            const Item& item = items[i];
            int32_t index = next[item.kind]++;
            if (item.kind == XML_ITEM_CHILD) {
                children[index] = static_cast<XmlNodeData*>(item.pointer);
            } else if (item.kind == XML_ITEM_TEXT) {
                texts[index] = static_cast<const char*>(item.pointer);
            } else {
                const XmlClearMarker& marker = xmlClearMarkers[item.clear];
                clears[index] = XmlClearSection{marker.opening, static_cast<const char*>(item.pointer), marker.closing};
            }
            if (kinds > 1)
                order[i - frame.itemMark] = XmlOrderEntry{index, item.kind};
        }
    }
    attributes.Truncate(frame.attributeMark);
    items.Truncate(frame.itemMark);
    frames.Pop();
}

void DropTrailingQuestionMark(char* name)
{
    size_t n = std::strlen(name);
    if (n > 0 && name[n - 1] == '?')
        name[n - 1] = 0;
}

// Where a DOCTYPE that starts at text ends: at its first '>', unless an
// internal subset ("[...]") opens before it; then at the first '>' behind
// the subset's ']', stepping over quoted texts and comments inside the
// subset, whose '>' and ']' end nothing. Null when there is no end, also
// for a subset that never closes.
const char* DoctypeEnd(const char* text)
{
    const char* first = std::strchr(text, '>');
    if (!first)
        return nullptr;
    const char* p = static_cast<const char*>(std::memchr(text, '[', static_cast<size_t>(first - text)));
    if (!p)
        return first;
    for (++p; *p && *p != ']';) {
        if (*p == '"' || *p == '\'') {
            const char* close = std::strchr(p + 1, *p);
            if (!close)
                return nullptr;
            p = close + 1;
        } else if (std::strncmp(p, "<!--", 4) == 0) {
            const char* close = std::strstr(p + 4, "-->");
            if (!close)
                return nullptr;
            p = close + 3;
        } else {
            ++p;
        }
    }
    return *p ? std::strchr(p, '>') : nullptr;
}

// The end tag "</word>" names `name` when they agree ignoring case over the
// name's length and the tag goes on with a character that ends a name there.
// The text of the word ends before `readable`.
bool EndTagNames(const char* word, const char* name, size_t n, const char* readable)
{
    // Mostly written as the start tag was: compare exactly first (stopping
    // at the first difference, as the end of the text is one).
    size_t i = 0;
    while (n - i >= 8 && readable - (word + i) >= 8 && std::memcmp(word + i, name + i, 8) == 0)
        i += 8;
    while (i < n && word[i] == name[i])
        ++i;
    if (i < n && !XmlEqualsIgnoringCase(word + i, name + i, n - i))
        return false;
    char c = word[n];
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '<' || c == '=' || c == '>';
}

// An element has returned "closed" to its parent (now the innermost frame).
void Parser::AfterChildClosed()
{
    while (pendingEnd && !frames.Empty()) {
        XmlNodeData* record = frames.Back().node;
        if (!record->name) {
            Fail(XML_ERROR_UNMATCHED_END_TAG);
            return;
        }
        if (EndTagNames(pendingEnd, record->name, frames.Back().nameLength, limit + 1))
            pendingEnd = nullptr;
        CloseFrame();
    }
}

// The word just read is an attribute name: when an equals sign and a
// quoted value follow, as they mostly do, reads them too and adds the
// attribute; otherwise reads nothing more and returns false.
bool Parser::QuotedAttribute(const Token& name)
{
    const char* p = pos;
    while (IsSpace(*p))
        ++p;
    if (*p != '=')
        return false;
    ++p;
    while (IsSpace(*p))
        ++p;
    if (*p != '"' && *p != '\'')
        return false;
    // The closing quote, noting on the way whether an entity needs decoding.
    const char quote = *p;
    const char* q = p + 1;
    bool entities = false;
    for (;;) {
        const char* stop = Scan<4>(q, limit, quote, '<', '&', 0);
        const char c = *stop;
        if (c == quote) {
            q = stop;
            break;
        }
        if (c == '<' || c == 0)
            return false;
        if (c == '&') {
            entities = true;
            q = stop + 1;
        } else {
            q = StepPast(q, stop, limit);
        }
    }
    const char* end = q + 1;
    pos = end;
    // Without entities name and value stay where they are, ended by a 0 on
    // the '=' (or the white space) behind the name and on the closing quote.
    // This needs the next kept text to start at least one byte behind `end`,
    // so that moving it keeps its end in place: true when white space, '>'
    // or "/>" follows.
    const char after = *end;
    if (!entities && (IsSpace(after) || after == '>' || (after == '/' && end[1] == '>'))) {
        char* nameStart = const_cast<char*>(name.start);
        char* valueStart = const_cast<char*>(p + 1);
        nameStart[name.length] = 0;
        valueStart[q - p - 1] = 0;
        out = const_cast<char*>(end);
        AddAttribute(nameStart, valueStart);
        return true;
    }
    char* kept = Keep(name.start, name.length, false);
    if (char* value = Keep(p + 1, static_cast<size_t>(end - p) - 2, entities))
        AddAttribute(kept, value);
    return true;
}

// Reads the attributes written name="value" (or with single quotes) from
// pos on, as the tokens and QuotedAttribute would, while each is a plain
// word directly followed by '=' and a quote, a value without entities or
// characters that step over a byte below 128, and white space, '>' or "/>" behind it.
// Stops at the first other one, leaving it unread.
void Parser::PlainAttributes()
{
    for (;;) {
        const char* p = pos;
        while (IsSpace(*p))
            ++p;
        const char* nameEnd = p;
        while (tables.wordPlain[static_cast<unsigned char>(*nameEnd)])
            ++nameEnd;
        if (nameEnd == p || *nameEnd != '=' || *p == '"' || *p == '\'')
            break;
        const char quote = nameEnd[1];
        if (quote != '"' && quote != '\'')
            break;
        const char* valueEnd = Scan<4>(nameEnd + 2, limit, quote, '<', '&', 0);
        if (*valueEnd != quote)
            break;
        const char* end = valueEnd + 1;
        const char after = *end;
        if (!(IsSpace(after) || after == '>' || (after == '/' && end[1] == '>')))
            break;
        const_cast<char*>(nameEnd)[0] = 0;
        const_cast<char*>(valueEnd)[0] = 0;
        AddAttribute(p, nameEnd + 2);
        pos = end;
        out = const_cast<char*>(end);
    }
}

void Parser::InTag(size_t index)
{
    Frame& frame = frames[index];
    const bool declaration = frame.node->isDeclaration;
    if (frame.status == STATUS_WAIT_NAME)
        PlainAttributes();
    Token t = NextInTag();
    switch (frame.status) {
    case STATUS_WAIT_NAME:
        while (t.kind == TOKEN_WORD && QuotedAttribute(t)) {
            if (!running)
                return;
            t = NextInTag();
        }
        if (t.kind == TOKEN_WORD) {
            frame.attributeName = Keep(t.start, t.length, false);
            frame.attributeNameLength = t.length;
            frame.status = STATUS_NAME_SEEN;
        } else if (t.kind == TOKEN_TAG_CLOSE || t.kind == TOKEN_SHORT_CLOSE) {
            // "<?name?>": the '?' closes the tag, as it does after an
            // attribute. The name lies in the parsed buffer, which is ours.
            if (declaration && attributes.Size() == frame.attributeMark) {
                DropTrailingQuestionMark(const_cast<char*>(frame.node->name));
                frame.nameLength = std::strlen(frame.node->name);
            }
            if (t.kind == TOKEN_SHORT_CLOSE) {
                CloseFrame();
                AfterChildClosed();
            } else {
                frame.status = STATUS_CONTENT;
            }
        } else {
            Fail(XML_ERROR_UNEXPECTED_TOKEN);
        }
        return;
    case STATUS_NAME_SEEN:
        if (t.kind == TOKEN_WORD) {
            AddAttribute(frame.attributeName, nullptr);
            frame.attributeName = Keep(t.start, t.length, false);
            frame.attributeNameLength = t.length;
        } else if (t.kind == TOKEN_TAG_CLOSE || t.kind == TOKEN_SHORT_CLOSE) {
            if (declaration && frame.attributeNameLength > 0 &&
                frame.attributeName[frame.attributeNameLength - 1] == '?')
                frame.attributeName[--frame.attributeNameLength] = 0;
            if (frame.attributeNameLength > 0)
                AddAttribute(frame.attributeName, nullptr);
            if (t.kind == TOKEN_SHORT_CLOSE) {
                CloseFrame();
                AfterChildClosed();
            } else {
                frame.status = STATUS_CONTENT;
            }
        } else if (t.kind == TOKEN_EQUALS) {
            frame.status = STATUS_VALUE;
        } else {
            Fail(XML_ERROR_UNEXPECTED_TOKEN);
        }
        return;
    case STATUS_VALUE:
        if (t.kind == TOKEN_WORD || t.kind == TOKEN_QUOTED) {
            const char* start = t.start;
            size_t length = t.length;
            if (declaration && start[length - 1] == '?')
                --length;
            if (t.kind == TOKEN_QUOTED) {
                ++start;
                length -= 2;
            }
            char* value = Keep(start, length, true);
            if (!value)
                return;
            AddAttribute(frame.attributeName, value);
            frame.status = STATUS_WAIT_NAME;
        } else {
            Fail(XML_ERROR_UNEXPECTED_TOKEN);
        }
        return;
    case STATUS_CONTENT:
        return;
    }
}

void Parser::InContent(size_t index)
{
    const char* p = pos;
    while (IsSpace(*p))
        ++p;
    if (*p != '<' && *p != 0) {
        if (!frames[index].textStart)
            frames[index].textStart = p;
        p = SkipText(p);
    }
    pos = p;
    Token t = TagStart(p);
    switch (t.kind) {
    case TOKEN_WORD:
    case TOKEN_QUOTED:
    case TOKEN_EQUALS:
    case TOKEN_TAG_CLOSE:
    case TOKEN_SHORT_CLOSE:
        if (!frames[index].textStart)
            frames[index].textStart = t.start;
        textAmpersand = true;
        return;
    case TOKEN_TAG_START:
    case TOKEN_DECLARATION_START: {
        if (!EndText(frames[index], t))
            return;
        Token name = NameAfter(t);
        if (name.kind != TOKEN_WORD) {
            Fail(XML_ERROR_MISSING_TAG_NAME);
            return;
        }
        const bool declaration = t.kind == TOKEN_DECLARATION_START;
        // Behind the name of an element stands white space, '>' or "/>"
        // mostly: that byte is read here, so the name is ended on it where
        // it stands. A declaration's name may lose a trailing '?' later.
        char* nameEnd = const_cast<char*>(name.start + name.length);
        const char after = *nameEnd;
        const bool inPlace = !declaration && (IsSpace(after) || after == '>' || after == '/');
        char* kept = inPlace ? const_cast<char*>(name.start) : Keep(name.start, name.length, false);
        XmlNodeData* child = NewRecord(kept, frames[index].node, declaration);
        child->sourceOffset = static_cast<int64_t>(t.start - text);
        AddItem(child, XML_ITEM_CHILD, -1);
        if (!inPlace) {
            PushFrame(child, STATUS_WAIT_NAME, name.length);
            return;
        }
        *nameEnd = 0;
        // Word ends a name at '/' only when '>' follows.
        pos = nameEnd + (after == '/' ? 2 : 1);
        out = const_cast<char*>(pos);
        PushFrame(child, after == '>' ? STATUS_CONTENT : STATUS_WAIT_NAME, name.length);
        if (after == '/') {
            CloseFrame();
            AfterChildClosed();
        }
        return;
    }
    case TOKEN_END_TAG_START: {
        if (!EndText(frames[index], t))
            return;
        // Mostly the element's own name follows as it was written, and '>'
        // right behind it. A name that starts with a quote or ends with '/'
        // would be read otherwise here, so those take the long way.
        const char* name = frames[index].node->name;
        const size_t n = frames[index].nameLength;
        const char* p = t.start + 2;
        if (name && n > 0 && static_cast<size_t>(limit - p) >= n && name[0] != '"' && name[0] != '\'' &&
            name[n - 1] != '/' && p[n] == '>' && std::memcmp(p, name, n) == 0) {
            pos = p + n + 1;
            CloseFrame();
            AfterChildClosed();
            return;
        }
        Token word = NameAfter(t);
        if (word.kind != TOKEN_WORD) {
            Fail(XML_ERROR_MISSING_END_TAG_NAME);
            return;
        }
        if (!TagCloseFollows()) {
            Fail(XML_ERROR_MISSING_END_TAG_NAME);
            return;
        }
        if (!name || !EndTagNames(word.start, name, n, limit + 1)) {
            RecordWarning();
            pendingEnd = word.start;
        }
        CloseFrame();
        AfterChildClosed();
        return;
    }
    case TOKEN_CLEAR: {
        // Entities are decoded here too: a text kept raw only because a
        // clear section follows it would be read wrongly and escaped twice
        // by the writer.
        if (!EndText(frames[index], t))
            return;
        const XmlClearMarker& marker = xmlClearMarkers[t.clear];
        const bool doctype = std::strcmp(marker.opening, "<!DOCTYPE") == 0;
        const char* closing = doctype ? DoctypeEnd(pos) : std::strstr(pos, marker.closing);
        if (!closing) {
            Fail(XML_ERROR_UNMATCHED_CLEAR_TAG_END);
            return;
        }
        const char* contentStart = pos;
        pos = closing + std::strlen(marker.closing);
        char* content = Keep(contentStart, static_cast<size_t>(closing - contentStart), false);
        AddItem(content, XML_ITEM_CLEAR, t.clear);
        return;
    }
    case TOKEN_END: {
        const XmlNodeData* record = frames[index].node;
        if (!record->isDeclaration && record->parent)
            RecordWarning();
        running = false;
        return;
    }
    }
}

XmlNodeData* Parser::Run()
{
    XmlNodeData* top = NewRecord(nullptr, nullptr, false);
    PushFrame(top, STATUS_CONTENT, 0);
    while (running && !frames.Empty()) {
        size_t index = frames.Size() - 1;
        if (frames[index].status == STATUS_CONTENT)
            InContent(index);
        else
            InTag(index);
    }
    // Elements still open at the end of the data (or at an error) keep what
    // they had gathered.
    while (!frames.Empty())
        CloseFrame();
    return top;
}

} // namespace

XmlNode ParseXmlBuffer(std::unique_ptr<char[]> buffer, std::string_view original, const char* firstTag,
                       XmlParseResult* result)
{
    if (result)
        *result = XmlParseResult();
    XmlStore* store = new XmlStore;
    store->text = buffer.release();   // the store frees it with the tree
    const uint8_t* steps = XmlStepTable();
    Parser parser(store, store->text, original.size(), steps);
    XmlNode node = XmlNode::Adopt(parser.Run());
    XmlErrorCode error = parser.Error();
    int line = 0;
    int column = 0;
    if (error != XML_NO_ERROR && result)
        XmlTextPosition(original, parser.ErrorOffset(), steps, &line, &column);

    const XmlNodeData* top = node.Record();
    if (top->childCount == 1 && top->attributeCount + top->ItemCount() == 1)
        node = XmlNode(top->Children()[0]);
    if (error > XML_WARNING_UNMATCHED_END_TAG)
        node = XmlNode();

    if (error <= XML_WARNING_UNMATCHED_END_TAG && firstTag && *firstTag) {
        const char* name = NodeName(node);
        if (!name || !XmlNamesEqual(name, firstTag)) {
            XmlNode searched = node;
            XmlNode found;
            for (int i = 0; i < ChildCount(searched);) {
                XmlNode child = ChildAt(searched, i);
                const char* childName = NodeName(child);
                if (childName && XmlNamesEqual(childName, firstTag)) {
                    found = child;
                    break;
                }
                if (IsDeclaration(child)) {
                    searched = child;
                    i = 0;
                } else {
                    ++i;
                }
            }
            if (IsEmpty(found)) {
                if (result)
                    result->error = XML_ERROR_FIRST_TAG_NOT_FOUND;
                return XmlNode();
            }
            node = found;
        }
    }
    if (result) {
        result->error = error;
        if (error != XML_NO_ERROR) {
            result->line = line;
            result->column = column;
        }
    }
    return node;
}

XmlNode ParseXmlText(const char* text, const char* firstTag, XmlParseResult* result)
{
    if (!text) {
        if (result)
            *result = XmlParseResult{XML_ERROR_NO_ELEMENTS, 0, 0};
        return XmlNode();
    }
    size_t length = std::strlen(text);
    std::unique_ptr<char[]> buffer(new char[length + 2]);
    buffer[0] = ' ';
    std::memcpy(buffer.get() + 1, text, length + 1);
    return ParseXmlBuffer(std::move(buffer), std::string_view(text, length), firstTag, result);
}
