/*
 * Reads effect settings from XML text and writes them back as XML. EffectReader parses the text
 * into a tree, finds the <effect> element and walks it element by element, checking attribute
 * names, parsing numbers, colours and names against their allowed ranges, and keeping only the
 * first error, reported as file:line:column. Once every layer is read, CheckSubEmitters turns
 * sub-emitter layer names into indices and refuses cycles. EffectWriter works the other way: it
 * updates an existing tree in place (such as the one Read handed back), reusing elements by
 * position, appending missing ones, omitting new attributes whose values are defaults and trimming
 * surplus children. The EnumName tables are shared by both directions, so each name a file may
 * hold is the one the writer emits.
 */
#include "EffectFile.h"

#include "../models/xml/XmlCharacters.h"
#include "../models/xml/XmlNodeEdit.h"
#include "../models/xml/XmlParser.h"
#include "../models/xml/XmlWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Pairs a name used in the file with its enum value. Reading maps name to value through Enum, and
// writing maps value to name through NameOf.
struct EnumName {
    const char* name;
    int value;
};

// Table order sets the order of choices in error messages, as NameList shows.
const EnumName CULLING_NAMES[] = {{"always", CULLING_ALWAYS_SIMULATE}, {"pauseWhenHidden", CULLING_PAUSE_WHEN_HIDDEN}};
const EnumName SHAPE_NAMES[] = {{"point", SHAPE_POINT}, {"box", SHAPE_BOX},   {"sphere", SHAPE_SPHERE},
                                {"hemisphere", SHAPE_HEMISPHERE}, {"disc", SHAPE_DISC}, {"ring", SHAPE_RING},
                                {"cone", SHAPE_CONE},   {"line", SHAPE_LINE}};
const EnumName EMIT_FROM_NAMES[] = {
    {"volume", EMIT_FROM_VOLUME}, {"surface", EMIT_FROM_SURFACE}, {"edge", EMIT_FROM_EDGE}};
const EnumName DIRECTION_NAMES[] = {{"normal", DIRECTION_NORMAL}, {"fixed", DIRECTION_FIXED}, {"cone", DIRECTION_CONE}};
const EnumName FORCE_NAMES[] = {{"gravity", FORCE_GRAVITY},       {"drag", FORCE_DRAG},
                                {"constant", FORCE_CONSTANT},     {"turbulence", FORCE_TURBULENCE},
                                {"vortex", FORCE_VORTEX},         {"attractor", FORCE_ATTRACTOR},
                                {"speedLimit", FORCE_SPEED_LIMIT}};
const EnumName COLLIDER_NAMES[] = {
    {"plane", COLLIDER_PLANE}, {"box", COLLIDER_BOX}, {"sphere", COLLIDER_SPHERE}, {"heightGrid", COLLIDER_HEIGHT_GRID}};
const EnumName RESPONSE_NAMES[] = {{"bounce", COLLISION_BOUNCE}, {"stick", COLLISION_STICK}, {"die", COLLISION_DIE}};
const EnumName EVENT_NAMES[] = {{"birth", EVENT_BIRTH}, {"death", EVENT_DEATH}, {"collision", EVENT_COLLISION}};
const EnumName SUB_COLOR_NAMES[] = {{"own", SUB_COLOR_OWN}, {"multiply", SUB_COLOR_MULTIPLY}, {"replace", SUB_COLOR_REPLACE}};
const EnumName DRAW_NAMES[] = {{"pointSprites", DRAW_POINT_SPRITES}, {"billboards", DRAW_BILLBOARDS},
                               {"stretched", DRAW_STRETCHED},        {"fixedAxis", DRAW_FIXED_AXIS},
                               {"trails", DRAW_TRAILS},              {"ribbon", DRAW_RIBBON}};
const EnumName BLEND_NAMES[] = {{"additive", BLEND_ADDITIVE}, {"alpha", BLEND_ALPHA}, {"premultiplied", BLEND_PREMULTIPLIED}};
const EnumName FLIPBOOK_NAMES[] = {{"byAge", FLIPBOOK_BY_AGE}, {"byRate", FLIPBOOK_BY_RATE}, {"random", FLIPBOOK_RANDOM}};
const EnumName NORMALS_NAMES[] = {{"facing", NORMALS_FACING}, {"spherical", NORMALS_SPHERICAL}};
const EnumName SPACING_NAMES[] = {{"byTime", TRAIL_BY_TIME}, {"byDistance", TRAIL_BY_DISTANCE}};
const EnumName RIBBON_NAMES[] = {{"byBirth", RIBBON_BY_BIRTH}, {"alongLine", RIBBON_ALONG_LINE}};

// Linear search that returns the first entry with the value. A value missing from the table comes
// back as "?", which Enum does not accept when the file is read again.
template <size_t N>
const char* NameOf(const EnumName (&table)[N], int value)
{
    for (const EnumName& entry : table)
        if (entry.value == value)
            return entry.name;
    return "?";
}

// Joins the names for error messages, e.g. {always, pauseWhenHidden} gives "always or
// pauseWhenHidden" and three names give "a, b or c". A one-entry table gives the bare name.
template <size_t N>
std::string NameList(const EnumName (&table)[N])
{
    std::string list;
    for (size_t i = 0; i < N; ++i) {
        if (i)
            list += i + 1 == N ? " or " : ", ";
        list += table[i].name;
    }
    return list;
}

// The shortest text that reads back as the same float, bit for bit.
std::string FloatText(float value)
{
    // std::to_chars with no format argument gives the shortest text that round-trips, e.g. 0.1f
    // gives "0.1". 64 bytes is more than any float needs, so r.ptr always marks a complete result.
    char buffer[64];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Space-separated shortest forms, e.g. {1, 0.5, 2} gives "1 0.5 2", the same layout Numbers reads
// back.
std::string FloatsText(std::initializer_list<float> values)
{
    std::string text;
    for (float value : values) {
        if (!text.empty())
            text += ' ';
        text += FloatText(value);
    }
    return text;
}

// Compares bit patterns rather than values, so 0.0f and -0.0f differ and a NaN equals itself when
// its bits match. Default checks therefore treat a value as default only when it would write out
// identically.
bool SameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Parent folder in forward-slash form, e.g. "fx/smoke.xml" gives "fx". A bare file name gives an
// empty string.
std::string Folder(const std::string& fileName)
{
    return std::filesystem::path(fileName).parent_path().generic_string();
}

// ----------------------------------------------------------------------------
// Reading

const char* const ELEMENT_NONE[] = {nullptr};

// Holds a reference to the source text, which must outlive the reader, because errors are located
// by mapping node offsets back into it.
class EffectReader {
public:
    // The folder of the effect file is kept so that texture paths in <draw> can be resolved
    // against it.
    EffectReader(const std::string& text, const std::string& fileName) : text(text), fileName(fileName)
    {
        folder = Folder(fileName);
    }

    // Returns false with Error() set on any problem. On success it fills the settings and
    // optionally hands back the parsed tree.
    bool Read(EffectSettings& settings, XmlNode* tree);
    const std::string& Error() const { return error; }

private:
    // The first error only: later ones may follow from it.
    void Fail(const XmlNode& node, const char* attribute, const std::string& what);
    // A negative offset leaves line and column at 0.
    void FailAt(long long offset, const std::string& what);
    // Returns a byte offset into text, or the element's own offset when the attribute's place
    // can't be found.
    long long AttributeOffset(const XmlNode& node, const char* name) const;

    // The value of the attribute `name` (exact case), null when absent.
    const char* Value(const XmlNode& node, const char* name);
    // Unknown or repeated attributes of `node` against the null-ended list.
    void CheckAttributes(const XmlNode& node, const char* const* known);
    // Bounds are inclusive. The infinite defaults accept any finite number.
    void Float(const XmlNode& node, const char* name, float& out, float low = -HUGE_VALF, float high = HUGE_VALF);
    // Bounds are inclusive, given in long long so the full int range can be checked before
    // narrowing.
    void Int(const XmlNode& node, const char* name, int& out, long long low, long long high);
    // Accepts the full unsigned 64-bit range, decimal digits only.
    void Uint64(const XmlNode& node, const char* name, std::uint64_t& out);
    // Only the exact words true and false are accepted.
    void Bool(const XmlNode& node, const char* name, bool& out);
    // Needs exactly three numbers.
    void Vector(const XmlNode& node, const char* name, Vector3& out);
    // withAlpha picks between three and four channels. A missing alpha stays 1.
    void Color(const XmlNode& node, const char* name, EffectColor& out, bool withAlpha);
    // Case-sensitive match against the table names.
    template <typename E, size_t N>
    void Enum(const XmlNode& node, const char* name, const EnumName (&table)[N], E& out);
    // Parses up to `count` numbers into `out`; false (with an error) unless
    // exactly `count` are there.
    bool Numbers(const XmlNode& node, const char* name, const char* value, float* out, int count);

    // Each reader below writes only the fields whose attributes or children are present, so the
    // rest keep the values the target already held.
    void ReadLayer(const XmlNode& node, LayerSettings& layer);
    void ReadRange(const XmlNode& node, ValueRange& range);
    void ReadColorRange(const XmlNode& node, ColorRange& range);
    void ReadCurve(const XmlNode& node, Curve& curve);
    void ReadGradient(const XmlNode& node, Gradient& gradient);
    void ReadShape(const XmlNode& node, EmitterShape& shape);
    void ReadForce(const XmlNode& node, EffectForce& force);
    void ReadCollider(const XmlNode& node, EffectCollider& collider);
    void ReadDraw(const XmlNode& node, LayerSettings& layer);
    void ReadTrail(const XmlNode& node, LayerSettings& layer);
    void CheckSubEmitters(const std::vector<XmlNode>& layerNodes, const std::vector<std::string>& names,
                          std::vector<LayerSettings>& layers);

    // Reference, not copy: see the class comment.
    const std::string& text;
    std::string fileName;
    std::string folder;
    std::string error;
    // Once set, every helper returns early, so later checks neither overwrite the error nor act on
    // half-parsed values.
    bool failed = false;
};

// Only the first failure counts: later calls return immediately. The message takes the form
// "name:line:column: what".
void EffectReader::FailAt(long long offset, const std::string& what)
{
    if (failed)
        return;
    failed = true;
    int line = 0;
    int column = 0;
    // An offset of -1 (no known source position) skips the lookup, so the message shows 0:0.
    if (offset >= 0)
        XmlTextPosition(text, static_cast<size_t>(offset), XmlUtf8Table(), &line, &column);
    error = fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
}

// Points the error at the attribute when one is named, otherwise at the start of the element.
void EffectReader::Fail(const XmlNode& node, const char* attribute, const std::string& what)
{
    FailAt(attribute ? AttributeOffset(node, attribute) : SourceOffset(node), what);
}

// Characters that end a tag or attribute name. 0 is the end of the text.
bool IsNameEnd(char c)
{
    return c == 0 || c == '=' || c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Finds the attribute in the element's start tag in the original text; the
// element's own place when it cannot be found there.
long long EffectReader::AttributeOffset(const XmlNode& node, const char* name) const
{
    // start should be the '<' of the element's start tag. Out-of-range or negative offsets are
    // returned unchanged.
    const long long start = SourceOffset(node);
    if (start < 0 || static_cast<size_t>(start) >= text.size())
        return start;
    const char* s = text.c_str();
    // Skips '<' and then the tag name, leaving p at the first attribute or the end of the tag.
    size_t p = static_cast<size_t>(start) + 1;
    while (!IsNameEnd(s[p]))
        ++p;
    const size_t nameLength = std::strlen(name);
    // Each pass reads one attribute name and then skips its value. The loop ends only by finding
    // the name or reaching the end of the tag.
    for (;;) {
        while (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')
            ++p;
        // The end of the start tag or of the text: the attribute is not there.
        if (s[p] == 0 || s[p] == '>' || s[p] == '/')
            return start;
        const size_t nameStart = p;
        while (!IsNameEnd(s[p]))
            ++p;
        // An empty name can only occur at a stray '=', which is stepped over so the loop keeps
        // moving.
        if (p == nameStart)
            ++p;
        else if (p - nameStart == nameLength && std::strncmp(s + nameStart, name, nameLength) == 0)
            return static_cast<long long>(nameStart);
        while (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')
            ++p;
        // A name with no '=' has no value to skip.
        if (s[p] != '=')
            continue;
        ++p;
        while (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')
            ++p;
        // Quoted values are skipped up to the matching quote, so a '>' or '/' inside a value is
        // not taken as the end of the tag. An unclosed quote runs to the end of the text, and the
        // next pass then returns start.
        if (s[p] == '"' || s[p] == '\'') {
            const char quote = s[p++];
            while (s[p] != 0 && s[p] != quote)
                ++p;
            if (s[p] == quote)
                ++p;
        } else {
            // An unquoted value runs to the next name-ending character.
            while (!IsNameEnd(s[p]))
                ++p;
        }
    }
}

// The first attribute with the exact name wins. An attribute written without a value records an
// error and returns null, so callers treat it as absent while failed is set.
const char* EffectReader::Value(const XmlNode& node, const char* name)
{
    for (int i = 0; i < AttributeCount(node); ++i) {
        XmlAttribute attribute = AttributeAt(node, i);
        if (std::strcmp(attribute.name, name) == 0) {
            if (!attribute.value) {
                Fail(node, name, std::string("attribute \"") + name + "\" has no value");
                return nullptr;
            }
            return attribute.value;
        }
    }
    return nullptr;
}

// Each attribute must be in the known list and must differ from every earlier one. Checking stops
// at the first problem.
void EffectReader::CheckAttributes(const XmlNode& node, const char* const* known)
{
    for (int i = 0; i < AttributeCount(node) && !failed; ++i) {
        const char* name = AttributeAt(node, i).name;
        bool found = false;
        for (const char* const* k = known; *k && !found; ++k)
            found = std::strcmp(*k, name) == 0;
        if (!found) {
            Fail(node, name, std::string("unknown attribute \"") + name + "\" in <" + NodeName(node) + ">");
            return;
        }
        // A duplicate is reported at its second occurrence by comparing against all earlier
        // attributes.
        for (int j = 0; j < i; ++j)
            if (std::strcmp(AttributeAt(node, j).name, name) == 0) {
                Fail(node, name, std::string("attribute \"") + name + "\" given twice");
                return;
            }
    }
}

// Wording for the range in messages, e.g. (0, +inf) gives "at least 0" and (0, 1) gives "from 0 to
// 1".
std::string RangeText(float low, float high)
{
    if (low == -HUGE_VALF)
        return "at most " + FloatText(high);
    if (high == HUGE_VALF)
        return "at least " + FloatText(low);
    return "from " + FloatText(low) + " to " + FloatText(high);
}

// The whole span must be consumed and the result finite. "1.5x" fails on ptr, "inf" and "nan" fail
// isfinite, "1e50" fails with result_out_of_range, and from_chars accepts neither a leading '+'
// nor whitespace.
bool ParseFloat(const char* begin, const char* end, float& out)
{
    std::from_chars_result r = std::from_chars(begin, end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// out is left unchanged when the attribute is absent or any check fails.
void EffectReader::Float(const XmlNode& node, const char* name, float& out, float low, float high)
{
    const char* value = Value(node, name);
    if (!value || failed)
        return;
    float parsed = 0.0f;
    if (!ParseFloat(value, value + std::strlen(value), parsed)) {
        Fail(node, name, std::string("\"") + name + "\" is not a number: \"" + value + "\"");
        return;
    }
    // Inclusive bounds, e.g. a coneAngle of 89 passes and 89.5 fails.
    if (parsed < low || parsed > high) {
        Fail(node, name, std::string("\"") + name + "\" is out of range (" + RangeText(low, high) + "): " + value);
        return;
    }
    out = parsed;
}

// out is left unchanged on absence or failure. The value is parsed as long long, so anything
// beyond int can still be range-checked.
void EffectReader::Int(const XmlNode& node, const char* name, int& out, long long low, long long high)
{
    const char* value = Value(node, name);
    if (!value || failed)
        return;
    long long parsed = 0;
    const char* end = value + std::strlen(value);
    std::from_chars_result r = std::from_chars(value, end, parsed);
    // Range is checked before shape so that an overflowing number like "99999999999999999999", or
    // a valid one like "300" against 1..256, is reported as out of range rather than as not a
    // whole number.
    if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && r.ptr == end && (parsed < low || parsed > high))) {
        Fail(node, name, std::string("\"") + name + "\" is out of range (from " + std::to_string(low) + " to " +
                             std::to_string(high) + "): " + value);
        return;
    }
    // Catches text that is not an integer at all or has trailing characters, e.g. "1.5" stops at
    // '.'.
    if (r.ec != std::errc() || r.ptr != end) {
        Fail(node, name, std::string("\"") + name + "\" is not a whole number: \"" + value + "\"");
        return;
    }
    out = static_cast<int>(parsed);
}

// A '-' sign, trailing text and overflow past 2^64-1 all make from_chars fail or stop early, and
// all get the same message.
void EffectReader::Uint64(const XmlNode& node, const char* name, std::uint64_t& out)
{
    const char* value = Value(node, name);
    if (!value || failed)
        return;
    const char* end = value + std::strlen(value);
    std::uint64_t parsed = 0;
    std::from_chars_result r = std::from_chars(value, end, parsed);
    if (r.ec != std::errc() || r.ptr != end) {
        Fail(node, name, std::string("\"") + name + "\" is not a whole number from 0 to 18446744073709551615: \"" +
                             value + "\"");
        return;
    }
    out = parsed;
}

// Case-sensitive, so "True" and "1" are errors.
void EffectReader::Bool(const XmlNode& node, const char* name, bool& out)
{
    const char* value = Value(node, name);
    if (!value || failed)
        return;
    if (std::strcmp(value, "true") == 0)
        out = true;
    else if (std::strcmp(value, "false") == 0)
        out = false;
    else
        Fail(node, name, std::string("\"") + name + "\" must be true or false: \"" + value + "\"");
}

// Splits value on spaces, tabs and line breaks and parses each token into out[n]. On failure out
// may already hold some parsed entries. Example: "1 2" with count 3 fails with "needs 3 numbers".
// With "1 2 3 4", the fourth token sets n to 4 and the same error follows. An empty value with
// count 0 succeeds.
bool EffectReader::Numbers(const XmlNode& node, const char* name, const char* value, float* out, int count)
{
    const char* p = value;
    int n = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        // A token beyond count is not parsed, only noted by making n differ from count.
        if (n == count) {
            n = count + 1;
            break;
        }
        if (!ParseFloat(start, p, out[n])) {
            Fail(node, name, std::string("\"") + name + "\" is not a list of numbers: \"" + value + "\"");
            return false;
        }
        ++n;
    }
    if (n != count) {
        Fail(node, name, std::string("\"") + name + "\" needs " + std::to_string(count) + " numbers: \"" + value + "\"");
        return false;
    }
    return true;
}

// Parses into a local array first, so out keeps its old value when the list is bad.
void EffectReader::Vector(const XmlNode& node, const char* name, Vector3& out)
{
    const char* value = Value(node, name);
    if (!value || failed)
        return;
    float v[3];
    if (Numbers(node, name, value, v, 3))
        out = Vector3(v[0], v[1], v[2]);
}

// Value of one hex digit in either case, or -1.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two forms: "#rrggbb" or "#rrggbbaa", or a list of 3 or 4 numbers. Channels left unset stay 1, so
// a three-channel colour has alpha 1. Example: "#ff8000" gives r 1, g 128/255, b 0, a 1.
void EffectReader::Color(const XmlNode& node, const char* name, EffectColor& out, bool withAlpha)
{
    const char* value = Value(node, name);
    if (!value || failed)
        return;
    const int channels = withAlpha ? 4 : 3;
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (value[0] == '#') {
        // The exact length (7 or 9) is checked first, so the digit loop never reads past the
        // string.
        bool good = std::strlen(value) == static_cast<size_t>(1 + 2 * channels);
        for (int i = 0; good && i < channels; ++i) {
            const int high = HexDigit(value[1 + 2 * i]);
            const int low = HexDigit(value[2 + 2 * i]);
            good = high >= 0 && low >= 0;
            c[i] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        if (!good) {
            // The message names the form expected for this attribute, e.g. "#rrggbb or 3 numbers".
            Fail(node, name, std::string("\"") + name + "\" is not a colour (" + (withAlpha ? "#rrggbbaa" : "#rrggbb") +
                                 " or " + std::to_string(channels) + " numbers): \"" + value + "\"");
            return;
        }
    } else if (!Numbers(node, name, value, c, channels)) {
        return;
    }
    // Numeric channels have no upper bound (values over 1 pass), but none may be negative. Hex
    // channels are never negative.
    for (int i = 0; i < channels; ++i)
        if (c[i] < 0.0f) {
            Fail(node, name, std::string("\"") + name + "\" has a negative channel: \"" + value + "\"");
            return;
        }
    out = EffectColor{c[0], c[1], c[2], c[3]};
}

// Exact-case lookup. An unknown word lists all choices, e.g. culling="never" gives "\"culling\"
// must be always or pauseWhenHidden: \"never\"".
template <typename E, size_t N>
void EffectReader::Enum(const XmlNode& node, const char* name, const EnumName (&table)[N], E& out)
{
    const char* value = Value(node, name);
    if (!value || failed)
        return;
    for (const EnumName& entry : table)
        if (std::strcmp(entry.name, value) == 0) {
            out = static_cast<E>(entry.value);
            return;
        }
    Fail(node, name, std::string("\"") + name + "\" must be " + NameList(table) + ": \"" + value + "\"");
}

// Shared by numeric and colour ranges.
const char* const RANGE_ATTRIBUTES[] = {"value", "low", "high", nullptr};

// Accepts either value alone, giving a constant range, or low and/or high. Example: low="1" alone
// sets low and keeps the previous high. Giving value with either bound is an error.
void EffectReader::ReadRange(const XmlNode& node, ValueRange& range)
{
    CheckAttributes(node, RANGE_ATTRIBUTES);
    if (Value(node, "value") && (Value(node, "low") || Value(node, "high"))) {
        Fail(node, "value", std::string("<") + NodeName(node) + "> gives both \"value\" and \"low\" or \"high\"");
        return;
    }
    // Seeded from the current low so value always holds a number. If parsing fails, Read fails too
    // and this range is discarded with the rest.
    float value = range.low;
    Float(node, "value", value);
    if (Value(node, "value")) {
        range = ValueRange(value);
        return;
    }
    Float(node, "low", range.low);
    Float(node, "high", range.high);
}

// Same rules as ReadRange, with four-channel colours. value="#ff0000ff" gives a constant colour
// range.
void EffectReader::ReadColorRange(const XmlNode& node, ColorRange& range)
{
    CheckAttributes(node, RANGE_ATTRIBUTES);
    if (Value(node, "value") && (Value(node, "low") || Value(node, "high"))) {
        Fail(node, "value", "<color> gives both \"value\" and \"low\" or \"high\"");
        return;
    }
    if (Value(node, "value")) {
        EffectColor color;
        Color(node, "value", color, true);
        range = ColorRange(color);
        return;
    }
    Color(node, "low", range.low, true);
    Color(node, "high", range.high, true);
}

const char* const KEY_ATTRIBUTES[] = {"time", "value", nullptr};
const char* const COLOR_KEY_ATTRIBUTES[] = {"time", "color", nullptr};
const char* const ALPHA_KEY_ATTRIBUTES[] = {"time", "alpha", nullptr};

// Starts from an empty Curve, so a file's keys replace the default keys entirely and <x/> with no
// children gives a curve with no keys. The key limit is checked up front and reported at the first
// excess key.
void EffectReader::ReadCurve(const XmlNode& node, Curve& curve)
{
    CheckAttributes(node, ELEMENT_NONE);
    curve = Curve();
    if (ChildCount(node) > EFFECT_FILE_MAX_KEYS) {
        Fail(ChildAt(node, EFFECT_FILE_MAX_KEYS), nullptr,
             std::string("more than ") + std::to_string(EFFECT_FILE_MAX_KEYS) + " keys in <" + NodeName(node) + ">");
        return;
    }
    float lastTime = 0.0f;
    for (int i = 0; i < ChildCount(node) && !failed; ++i) {
        XmlNode key = ChildAt(node, i);
        // A child with no name, such as non-element content, is treated as "" and refused.
        if (std::strcmp(NodeName(key) ? NodeName(key) : "", "key") != 0) {
            Fail(key, nullptr, std::string("unknown element <") + (NodeName(key) ? NodeName(key) : "") + "> in <" +
                                   NodeName(node) + ">");
            return;
        }
        CheckAttributes(key, KEY_ATTRIBUTES);
        float time = 0.0f;
        float value = 0.0f;
        // Both attributes are required. The failed check keeps an attribute error from
        // CheckAttributes from being reported as a missing one.
        if (!failed && (!Value(key, "time") || !Value(key, "value"))) {
            Fail(key, nullptr, "<key> needs \"time\" and \"value\"");
            return;
        }
        Float(key, "time", time, 0.0f, 1.0f);
        Float(key, "value", value);
        // Times must not decrease. Equal times are allowed, e.g. 0.5 then 0.5 passes while 0.5
        // then 0.4 fails.
        if (!failed && i > 0 && time < lastTime) {
            Fail(key, "time", "curve keys are not in time order: " + FloatText(time) + " after " + FloatText(lastTime));
            return;
        }
        lastTime = time;
        if (!failed)
            curve.AddKey(time, value);
    }
}

// Colour and alpha keys may interleave. Each kind is counted, limited and time-ordered on its own,
// and the gradient is cleared first so file keys replace the defaults.
void EffectReader::ReadGradient(const XmlNode& node, Gradient& gradient)
{
    CheckAttributes(node, ELEMENT_NONE);
    gradient = Gradient();
    int colorKeys = 0;
    int alphaKeys = 0;
    float lastColorTime = 0.0f;
    float lastAlphaTime = 0.0f;
    for (int i = 0; i < ChildCount(node) && !failed; ++i) {
        XmlNode key = ChildAt(node, i);
        const char* name = NodeName(key) ? NodeName(key) : "";
        const bool color = std::strcmp(name, "colorKey") == 0;
        if (!color && std::strcmp(name, "alphaKey") != 0) {
            Fail(key, nullptr, std::string("unknown element <") + name + "> in <" + NodeName(node) + ">");
            return;
        }
        // Refers to the counter of this key's kind, so the limit applies per kind.
        int& count = color ? colorKeys : alphaKeys;
        if (++count > EFFECT_FILE_MAX_KEYS) {
            Fail(key, nullptr, std::string("more than ") + std::to_string(EFFECT_FILE_MAX_KEYS) + " <" + name +
                                   "> in <" + NodeName(node) + ">");
            return;
        }
        CheckAttributes(key, color ? COLOR_KEY_ATTRIBUTES : ALPHA_KEY_ATTRIBUTES);
        const char* valueName = color ? "color" : "alpha";
        if (!failed && (!Value(key, "time") || !Value(key, valueName))) {
            Fail(key, nullptr, std::string("<") + name + "> needs \"time\" and \"" + valueName + "\"");
            return;
        }
        float time = 0.0f;
        Float(key, "time", time, 0.0f, 1.0f);
        // Refers to the last time of the same kind: an alpha key at 0.2 after a colour key at 0.8
        // is in order.
        float& last = color ? lastColorTime : lastAlphaTime;
        if (!failed && count > 1 && time < last) {
            Fail(key, "time", "curve keys are not in time order: " + FloatText(time) + " after " + FloatText(last));
            return;
        }
        last = time;
        if (color) {
            EffectColor c;
            // Colour keys take three channels. Alpha comes only from alphaKey.
            Color(key, "color", c, false);
            if (!failed)
                gradient.AddColorKey(time, c.r, c.g, c.b);
        } else {
            float alpha = 1.0f;
            // Alpha must be at least 0, with no upper bound.
            Float(key, "alpha", alpha, 0.0f, HUGE_VALF);
            if (!failed)
                gradient.AddAlphaKey(time, alpha);
        }
    }
}

const char* const SHAPE_ATTRIBUTES[] = {"kind",      "emitFrom", "center",    "halfSize",       "radius",
                                        "innerRadius", "height", "coneAngle", "lineEnd",        "direction",
                                        "fixedDirection", "spreadAngle", nullptr};

// Every attribute is optional, so fields not given keep their values. Bounds: radii and height at
// least 0, coneAngle from 0 to 89, spreadAngle from 0 to 180.
void EffectReader::ReadShape(const XmlNode& node, EmitterShape& shape)
{
    CheckAttributes(node, SHAPE_ATTRIBUTES);
    Enum(node, "kind", SHAPE_NAMES, shape.kind);
    Enum(node, "emitFrom", EMIT_FROM_NAMES, shape.emitFrom);
    Vector(node, "center", shape.center);
    Vector(node, "halfSize", shape.halfSize);
    Float(node, "radius", shape.radius, 0.0f);
    Float(node, "innerRadius", shape.innerRadius, 0.0f);
    Float(node, "height", shape.height, 0.0f);
    Float(node, "coneAngle", shape.coneAngle, 0.0f, 89.0f);
    Vector(node, "lineEnd", shape.lineEnd);
    Enum(node, "direction", DIRECTION_NAMES, shape.direction);
    Vector(node, "fixedDirection", shape.fixedDirection);
    Float(node, "spreadAngle", shape.spreadAngle, 0.0f, 180.0f);
}

const char* const FORCE_ATTRIBUTES[] = {"kind", "vector", "point", "strength", "radius", "frequency", nullptr};

// Unlike a shape, a force must name its kind. The other values are optional, with radius and
// frequency at least 0.
void EffectReader::ReadForce(const XmlNode& node, EffectForce& force)
{
    CheckAttributes(node, FORCE_ATTRIBUTES);
    // The failed check leaves an earlier attribute error in place of this one.
    if (!failed && !Value(node, "kind")) {
        Fail(node, nullptr, "<force> needs \"kind\"");
        return;
    }
    Enum(node, "kind", FORCE_NAMES, force.kind);
    Vector(node, "vector", force.vector);
    Vector(node, "point", force.point);
    Float(node, "strength", force.strength);
    Float(node, "radius", force.radius, 0.0f);
    Float(node, "frequency", force.frequency, 0.0f);
}

const char* const COLLIDER_ATTRIBUTES[] = {"kind",    "point", "normal", "halfSize", "axis",  "angle",
                                           "radius",  "columns", "rows", "minX",     "minZ",  "width",
                                           "depth",   "heights", nullptr};

// A collider must name its kind. The height-grid attributes are accepted for any kind, and
// whenever a grid is implied its heights must match its size.
void EffectReader::ReadCollider(const XmlNode& node, EffectCollider& collider)
{
    CheckAttributes(node, COLLIDER_ATTRIBUTES);
    if (!failed && !Value(node, "kind")) {
        Fail(node, nullptr, "<collider> needs \"kind\"");
        return;
    }
    Enum(node, "kind", COLLIDER_NAMES, collider.kind);
    Vector(node, "point", collider.point);
    Vector(node, "normal", collider.normal);
    Vector(node, "halfSize", collider.halfSize);
    Vector(node, "axis", collider.axis);
    Float(node, "angle", collider.angle);
    Float(node, "radius", collider.radius, 0.0f);
    HeightGrid& grid = collider.grid;
    Int(node, "columns", grid.columns, 0, EFFECT_FILE_MAX_GRID_SAMPLES);
    Int(node, "rows", grid.rows, 0, EFFECT_FILE_MAX_GRID_SAMPLES);
    Float(node, "minX", grid.minX);
    Float(node, "minZ", grid.minZ);
    Float(node, "width", grid.width, 0.0f);
    Float(node, "depth", grid.depth, 0.0f);
    // Stops here so the grid size below is computed only from validated columns and rows.
    if (failed)
        return;
    // Multiplied in long long so a product like 100000 x 100000 cannot overflow int before it is
    // compared.
    const long long samples = static_cast<long long>(grid.columns) * grid.rows;
    // The error is placed at "rows", even if columns alone is the larger factor.
    if (samples > EFFECT_FILE_MAX_GRID_SAMPLES) {
        Fail(node, "rows", "a height grid of " + std::to_string(grid.columns) + " x " + std::to_string(grid.rows) +
                               " samples is more than " + std::to_string(EFFECT_FILE_MAX_GRID_SAMPLES));
        return;
    }
    const char* heights = Value(node, "heights");
    // The grid is sized and zero-filled for a height-grid kind, when heights are given or when the
    // size is non-zero. Heights then need exactly columns x rows numbers, e.g. 3 x 2 needs 6. A
    // heightGrid of size 0 with no heights gives an empty grid without error.
    if (collider.kind == COLLIDER_HEIGHT_GRID || heights || samples > 0) {
        grid.heights.assign(static_cast<size_t>(samples), 0.0f);
        if (!heights && samples > 0) {
            Fail(node, nullptr, "<collider> needs \"heights\": " + std::to_string(samples) + " numbers");
            return;
        }
        if (heights)
            Numbers(node, "heights", heights, grid.heights.data(), static_cast<int>(samples));
    }
}

const char* const DRAW_ATTRIBUTES[] = {"mode",          "blend",        "texture",  "stretch",
                                       "fixedAxis",     "flipbookRows", "flipbookColumns",
                                       "flipbookMode",  "flipbookFramesPerSecond", "flipbookRandomStart",
                                       "soft",          "softDistance", "lit",      "normals", nullptr};

// Reads drawing options. The texture is resolved and checked on disk here, so a layer only ever
// holds an existing texture path or none.
void EffectReader::ReadDraw(const XmlNode& node, LayerSettings& layer)
{
    CheckAttributes(node, DRAW_ATTRIBUTES);
    Enum(node, "mode", DRAW_NAMES, layer.drawMode);
    Enum(node, "blend", BLEND_NAMES, layer.blend);
    const char* texture = Value(node, "texture");
    if (texture && !failed) {
        // texture="" clears any texture rather than naming the effect's folder.
        if (*texture == 0) {
            layer.texture.clear();
        } else {
            // Relative paths are taken from the effect file's folder. An absolute texture path
            // replaces the folder under std::filesystem's operator/.
            std::filesystem::path path = std::filesystem::path(folder) / std::filesystem::path(texture);
            // Normalised with forward slashes, e.g. folder "fx" with "../tex/a.png" gives
            // "tex/a.png".
            std::string resolved = path.lexically_normal().generic_string();
            std::error_code code;
            // The error_code overload turns any filesystem error into "not found" instead of an
            // exception.
            if (!std::filesystem::is_regular_file(resolved, code)) {
                Fail(node, "texture", std::string("texture \"") + texture + "\" not found (looked for \"" + resolved +
                                          "\")");
                return;
            }
            // The resolved path is stored, not the text as written. The writer turns it back into
            // a path relative to the file.
            layer.texture = resolved;
        }
    }
    Float(node, "stretch", layer.stretch);
    Vector(node, "fixedAxis", layer.fixedAxis);
    // Flipbook grids are limited to 1..256 frames in each direction.
    Int(node, "flipbookRows", layer.flipbookRows, 1, 256);
    Int(node, "flipbookColumns", layer.flipbookColumns, 1, 256);
    Enum(node, "flipbookMode", FLIPBOOK_NAMES, layer.flipbookMode);
    Float(node, "flipbookFramesPerSecond", layer.flipbookFramesPerSecond, 0.0f);
    Bool(node, "flipbookRandomStart", layer.flipbookRandomStart);
    Bool(node, "soft", layer.soft);
    Float(node, "softDistance", layer.softDistance, 0.0f);
    Bool(node, "lit", layer.lit);
    Enum(node, "normals", NORMALS_NAMES, layer.normals);
}

const char* const TRAIL_ATTRIBUTES[] = {"points", "spacing", "interval", "heads", "ribbonOrder", nullptr};

// Reads the trail options and at most one <width> curve and one <color> gradient.
void EffectReader::ReadTrail(const XmlNode& node, LayerSettings& layer)
{
    CheckAttributes(node, TRAIL_ATTRIBUTES);
    // A trail needs at least 2 points and at most 256.
    Int(node, "points", layer.trailPoints, 2, 256);
    Enum(node, "spacing", SPACING_NAMES, layer.trailSpacing);
    Float(node, "interval", layer.trailInterval, 0.0f);
    Bool(node, "heads", layer.trailHeads);
    Enum(node, "ribbonOrder", RIBBON_NAMES, layer.ribbonOrder);
    bool width = false;
    bool color = false;
    for (int i = 0; i < ChildCount(node) && !failed; ++i) {
        XmlNode child = ChildAt(node, i);
        const char* name = NodeName(child) ? NodeName(child) : "";
        // Picks the flag before the name is checked. An unknown name binds to color but is refused
        // on the next line before the flag is used.
        bool& seen = std::strcmp(name, "width") == 0 ? width : color;
        if (std::strcmp(name, "width") != 0 && std::strcmp(name, "color") != 0) {
            Fail(child, nullptr, std::string("unknown element <") + name + "> in <trail>");
            return;
        }
        if (seen) {
            Fail(child, nullptr, std::string("<") + name + "> given twice in <trail>");
            return;
        }
        seen = true;
        // The flag's address tells which child kind this is.
        if (&seen == &width)
            ReadCurve(child, layer.trailWidth);
        else
            ReadGradient(child, layer.trailColor);
    }
}

const char* const LAYER_ATTRIBUTES[] = {"name",     "capacity",    "rate",       "duration",
                                        "looping",  "startDelay",  "computed",   "computedReuseStarts",
                                        "events",   "eventCapacity", nullptr};
const char* const BURST_ATTRIBUTES[] = {"time", "count", "cycles", "interval", nullptr};
const char* const COLLISION_ATTRIBUTES[] = {"response", "restitution", "friction", nullptr};
const char* const SUB_EMITTER_ATTRIBUTES[] = {"event",       "layer",      "minCount",   "maxCount",
                                              "inheritVelocity", "color", "maxPerEvent", "maxPerStep", nullptr};

// Reads attributes first, then children in document order. <burst>, <force>, <collider> and
// <subEmitter> may repeat up to EFFECT_FILE_MAX_ITEMS each and are appended in order. Every other
// known child may appear once.
void EffectReader::ReadLayer(const XmlNode& node, LayerSettings& layer)
{
    CheckAttributes(node, LAYER_ATTRIBUTES);
    Int(node, "capacity", layer.capacity, 0, EFFECT_FILE_MAX_CAPACITY);
    Float(node, "rate", layer.rate, 0.0f);
    Float(node, "duration", layer.duration);
    Bool(node, "looping", layer.looping);
    Float(node, "startDelay", layer.startDelay, 0.0f);
    Bool(node, "computed", layer.computed);
    Bool(node, "computedReuseStarts", layer.computedReuseStarts);
    // events is a list of words that replaces the mask, e.g. "birth collision" gives (1 << 0) | (1
    // << 2) = 5. An empty list gives 0, and a repeated word changes nothing.
    if (const char* events = Value(node, "events")) {
        layer.eventKinds = 0;
        std::istringstream words(events);
        std::string word;
        while (words >> word && !failed) {
            int kind = -1;
            for (const EnumName& entry : EVENT_NAMES)
                if (word == entry.name)
                    kind = entry.value;
            if (kind < 0)
                Fail(node, "events", "\"events\" must list birth, death or collision: \"" + word + "\"");
            else
                layer.eventKinds |= 1u << kind;
        }
    }
    Int(node, "eventCapacity", layer.eventCapacity, 0, EFFECT_FILE_MAX_CAPACITY);

    // Tracks whether a child that may appear only once has been seen.
    struct Single {
        const char* name;
        bool seen;
    };
    Single singles[] = {{"shape", false},         {"life", false},          {"speed", false},
                        {"size", false},          {"rotation", false},      {"rotationSpeed", false},
                        {"color", false},         {"sizeOverLife", false},  {"speedOverLife", false},
                        {"rotationSpeedOverLife", false}, {"colorOverLife", false}, {"collision", false},
                        {"draw", false},          {"trail", false}};
    int bursts = 0;
    int forces = 0;
    int colliders = 0;
    int subEmitters = 0;
    for (int i = 0; i < ChildCount(node) && !failed; ++i) {
        XmlNode child = ChildAt(node, i);
        const std::string name = NodeName(child) ? NodeName(child) : "";
        // Points at the counter of a repeatable child, or is null for the single-use ones.
        int* count = name == "burst" ? &bursts : name == "force" ? &forces : name == "collider" ? &colliders
                                                                 : name == "subEmitter"       ? &subEmitters
                                                                                              : nullptr;
        if (count) {
            if (++*count > EFFECT_FILE_MAX_ITEMS) {
                Fail(child, nullptr, "more than " + std::to_string(EFFECT_FILE_MAX_ITEMS) + " <" + name + "> in a layer");
                return;
            }
        } else {
            Single* single = nullptr;
            for (Single& s : singles)
                if (name == s.name)
                    single = &s;
            if (!single) {
                Fail(child, nullptr, "unknown element <" + name + "> in <layer>");
                return;
            }
            if (single->seen) {
                Fail(child, nullptr, "<" + name + "> given twice in <layer>");
                return;
            }
            single->seen = true;
        }
        if (name == "burst") {
            EffectBurst burst;
            CheckAttributes(child, BURST_ATTRIBUTES);
            Float(child, "time", burst.time, 0.0f);
            Int(child, "count", burst.count, 0, EFFECT_FILE_MAX_CAPACITY);
            Int(child, "cycles", burst.cycles, 0, EFFECT_FILE_MAX_CAPACITY);
            Float(child, "interval", burst.interval, 0.0f);
            // Pushed even after a parse error. A failed read discards the whole settings.
            layer.bursts.push_back(burst);
        } else if (name == "force") {
            EffectForce force;
            ReadForce(child, force);
            layer.forces.push_back(force);
        } else if (name == "collider") {
            EffectCollider collider;
            ReadCollider(child, collider);
            layer.colliders.push_back(collider);
        } else if (name == "subEmitter") {
            EffectSubEmitter link;
            CheckAttributes(child, SUB_EMITTER_ATTRIBUTES);
            // Only the presence of "layer" is checked here. The name is matched in
            // CheckSubEmitters, after all layers are known, so a link may name a later layer.
            if (!failed && !Value(child, "layer")) {
                Fail(child, nullptr, "<subEmitter> needs \"layer\"");
                return;
            }
            Enum(child, "event", EVENT_NAMES, link.event);
            Int(child, "minCount", link.minCount, 0, EFFECT_FILE_MAX_CAPACITY);
            Int(child, "maxCount", link.maxCount, 0, EFFECT_FILE_MAX_CAPACITY);
            Float(child, "inheritVelocity", link.inheritVelocity);
            Enum(child, "color", SUB_COLOR_NAMES, link.color);
            Int(child, "maxPerEvent", link.maxPerEvent, 0, EFFECT_FILE_MAX_CAPACITY);
            Int(child, "maxPerStep", link.maxPerStep, 0, EFFECT_FILE_MAX_CAPACITY);
            layer.subEmitters.push_back(link);
        } else if (name == "shape") {
            ReadShape(child, layer.shape);
        } else if (name == "life") {
            ReadRange(child, layer.life);
        } else if (name == "speed") {
            ReadRange(child, layer.speed);
        } else if (name == "size") {
            ReadRange(child, layer.size);
        } else if (name == "rotation") {
            ReadRange(child, layer.rotation);
        } else if (name == "rotationSpeed") {
            ReadRange(child, layer.rotationSpeed);
        } else if (name == "color") {
            ReadColorRange(child, layer.color);
        } else if (name == "sizeOverLife") {
            ReadCurve(child, layer.sizeOverLife);
        } else if (name == "speedOverLife") {
            ReadCurve(child, layer.speedOverLife);
        } else if (name == "rotationSpeedOverLife") {
            ReadCurve(child, layer.rotationSpeedOverLife);
        } else if (name == "colorOverLife") {
            ReadGradient(child, layer.colorOverLife);
        } else if (name == "collision") {
            CheckAttributes(child, COLLISION_ATTRIBUTES);
            Enum(child, "response", RESPONSE_NAMES, layer.collisionResponse);
            Float(child, "restitution", layer.restitution, 0.0f, 1.0f);
            Float(child, "friction", layer.friction, 0.0f, 1.0f);
        } else if (name == "draw") {
            ReadDraw(child, layer);
        } else if (name == "trail") {
            ReadTrail(child, layer);
        }
    }
}

// Resolves the sub-emitters' layer names to indices and refuses links to
// unknown layers, to their own layer and links that close a cycle.
void EffectReader::CheckSubEmitters(const std::vector<XmlNode>& layerNodes, const std::vector<std::string>& names,
                                    std::vector<LayerSettings>& layers)
{
    // First pass: each link is paired with the n-th <subEmitter> child of its layer. This relies
    // on ReadLayer having appended one link per such child in document order, and on layerNodes,
    // names and layers sharing indices.
    const int count = static_cast<int>(layers.size());
    std::vector<std::vector<XmlNode>> linkNodes(static_cast<size_t>(count));
    for (int i = 0; i < count && !failed; ++i) {
        int cursor = 0;
        for (EffectSubEmitter& link : layers[static_cast<size_t>(i)].subEmitters) {
            XmlNode node;
            while (cursor < ChildCount(layerNodes[static_cast<size_t>(i)])) {
                XmlNode child = ChildAt(layerNodes[static_cast<size_t>(i)], cursor++);
                if (NodeName(child) && std::strcmp(NodeName(child), "subEmitter") == 0) {
                    node = child;
                    break;
                }
            }
            linkNodes[static_cast<size_t>(i)].push_back(node);
            const char* name = Value(node, "layer");
            if (!name)
                name = "";
            link.childLayer = -1;
            // Exact, case-sensitive match against every layer. The last match wins, though Read
            // already refuses duplicate non-empty names.
            for (int j = 0; j < count; ++j)
                if (names[static_cast<size_t>(j)] == name)
                    link.childLayer = j;
            if (link.childLayer < 0) {
                Fail(node, "layer", std::string("sub-emitter names the layer \"") + name + "\", which does not exist");
                return;
            }
            // A layer may not spawn into itself. Longer loops are caught by the search below.
            if (link.childLayer == i) {
                Fail(node, "layer", std::string("sub-emitter names its own layer \"") + name + "\"");
                return;
            }
        }
    }
    // Depth-first search: a link to a layer still on the path closes a cycle.
    std::vector<int> state(static_cast<size_t>(count), 0);
    std::vector<int> path;
    // A layer on the search stack and the index of its next link to follow.
    struct Frame {
        int layer;
        size_t next;
    };
    // state: 0 unvisited, 1 on the current path, 2 fully explored. The search is iterative, so
    // deep chains cannot exhaust the call stack.
    for (int root = 0; root < count && !failed; ++root) {
        if (state[static_cast<size_t>(root)] != 0)
            continue;
        std::vector<Frame> stack{{root, 0}};
        state[static_cast<size_t>(root)] = 1;
        while (!stack.empty() && !failed) {
            Frame& top = stack.back();
            const std::vector<EffectSubEmitter>& links = layers[static_cast<size_t>(top.layer)].subEmitters;
            // All links of this layer are explored: it is marked done and popped.
            if (top.next == links.size()) {
                state[static_cast<size_t>(top.layer)] = 2;
                stack.pop_back();
                continue;
            }
            // The index is advanced before any push, because top refers into the stack and
            // push_back may move it. top is not used after the push.
            const size_t index = top.next++;
            const int child = links[index].childLayer;
            // The child is still on the path, so this link closes a cycle. Example: links A→B, B→C
            // and C→A leave A, B and C on the stack when C's link is met, and the message reads "A
            // -> B -> C -> A".
            if (state[static_cast<size_t>(child)] == 1) {
                std::string cycle;
                bool on = false;
                // Names are collected from the frame of the repeated layer onward, so a path that
                // leads into the cycle is left out.
                for (const Frame& f : stack) {
                    on = on || f.layer == child;
                    if (on)
                        cycle += names[static_cast<size_t>(f.layer)] + " -> ";
                }
                cycle += names[static_cast<size_t>(child)];
                // The error points at the element of the offending link, found through the nodes
                // recorded in the first pass.
                Fail(linkNodes[static_cast<size_t>(top.layer)][index], "layer", "sub-emitter starts a cycle: " + cycle);
                return;
            }
            // Layers in state 2 are skipped: their links were already followed without finding a
            // cycle.
            if (state[static_cast<size_t>(child)] == 0) {
                state[static_cast<size_t>(child)] = 1;
                stack.push_back(Frame{child, 0});
            }
        }
    }
}

const char* const EFFECT_ATTRIBUTES[] = {"version", "seed",    "stepsPerSecond", "prewarm",
                                         "culling", "catchUp", "position",       nullptr};

// The effect element: the document itself, or its first element named
// "effect" at the top or inside declarations.
XmlNode FindEffectElement(const XmlNode& document)
{
    // Despite the comment above, no name is compared: a named, non-declaration document node is
    // returned as is. Otherwise only the first child at each level is examined: it is returned
    // unless it is a declaration, in which case the search descends into it. Read checks the name
    // afterward.
    const char* name = NodeName(document);
    if (name && !IsDeclaration(document))
        return document;
    XmlNode searched = document;
    for (int i = 0; i < ChildCount(searched);) {
        XmlNode child = ChildAt(searched, i);
        if (!IsDeclaration(child))
            return child;
        searched = child;
        i = 0;
    }
    // The loop runs out when a declaration has no children, and an empty node is returned.
    return XmlNode();
}

// Checks run in order: well-formed XML, an <effect> root, its attributes and version, each
// <layer>, then the sub-emitter links. Settings are built locally.
bool EffectReader::Read(EffectSettings& out, XmlNode* tree)
{
    XmlParseResult result;
    XmlNode document = ParseXmlText(text.c_str(), nullptr, &result);
    if (result.error != XML_NO_ERROR) {
        // Parser errors already carry line and column, so they bypass FailAt.
        error = fileName + ":" + std::to_string(result.line) + ":" + std::to_string(result.column) +
                ": not well-formed XML: " + ErrorText(result.error);
        return false;
    }
    XmlNode root = FindEffectElement(document);
    if (IsEmpty(root)) {
        // Offset 0 places the error at the start of the text.
        FailAt(0, "no <effect> element");
        return false;
    }
    if (std::strcmp(NodeName(root), "effect") != 0) {
        Fail(root, nullptr, std::string("the root element is <") + NodeName(root) + ">, not <effect>");
        return false;
    }
    EffectSettings settings;
    CheckAttributes(root, EFFECT_ATTRIBUTES);
    const char* version = Value(root, "version");
    // The version is required. The !failed check on the next line also keeps strcmp from seeing a
    // null version.
    if (!failed && !version)
        Fail(root, nullptr, "<effect> needs \"version\"");
    // Compared as text against the decimal form of EFFECT_FILE_VERSION, so an equal number written
    // with a leading zero or a '+' is refused.
    if (!failed && std::strcmp(version, std::to_string(EFFECT_FILE_VERSION).c_str()) != 0)
        Fail(root, "version", std::string("unsupported version \"") + version + "\" (this reader reads version " +
                                  std::to_string(EFFECT_FILE_VERSION) + ")");
    Uint64(root, "seed", settings.seed);
    // Steps per second must be from 1 to 100000. prewarm and catchUp are limited to 0..3600
    // seconds.
    Int(root, "stepsPerSecond", settings.stepsPerSecond, 1, 100000);
    Float(root, "prewarm", settings.prewarmSeconds, 0.0f, 3600.0f);
    Enum(root, "culling", CULLING_NAMES, settings.culling);
    Float(root, "catchUp", settings.catchUpSeconds, 0.0f, 3600.0f);
    Vector(root, "position", settings.position);

    std::vector<XmlNode> layerNodes;
    std::vector<std::string> names;
    for (int i = 0; i < ChildCount(root) && !failed; ++i) {
        XmlNode child = ChildAt(root, i);
        const std::string name = NodeName(child) ? NodeName(child) : "";
        // Only <layer> elements may appear inside <effect>.
        if (name != "layer") {
            Fail(child, nullptr, "unknown element <" + name + "> in <effect>");
            break;
        }
        if (layerNodes.size() == static_cast<size_t>(EFFECT_FILE_MAX_LAYERS)) {
            Fail(child, nullptr, "more than " + std::to_string(EFFECT_FILE_MAX_LAYERS) + " layers");
            break;
        }
        const char* layerName = Value(child, "name");
        std::string given = layerName ? layerName : "";
        // Non-empty layer names must be unique. Unnamed layers may repeat, but links can then only
        // reach them through the "" name.
        for (size_t j = 0; j < names.size() && !given.empty() && !failed; ++j)
            if (names[j] == given)
                Fail(child, "name", "two layers are named \"" + given + "\"");
        // These three vectors grow together, so index i refers to the same layer in each, as
        // CheckSubEmitters needs.
        layerNodes.push_back(child);
        names.push_back(given);
        settings.layers.emplace_back();
        ReadLayer(child, settings.layers.back());
    }
    if (!failed && layerNodes.empty())
        Fail(root, nullptr, "<effect> has no <layer>");
    if (!failed)
        CheckSubEmitters(layerNodes, names, settings.layers);
    if (failed)
        return false;
    // out is touched only on success, so a failed read leaves the caller's settings as they were.
    out = std::move(settings);
    // The parsed tree is handed back so that a later EffectToText can update it in place and keep
    // the file's own layout.
    if (tree)
        *tree = document;
    return true;
}

// ----------------------------------------------------------------------------
// Writing

// Brings a tree in line with settings: existing elements and attributes are
// updated where they stand, missing ones appended.
class EffectWriter {
public:
    // Texture paths are written relative to this folder, the inverse of the reader's resolution.
    explicit EffectWriter(const std::string& fileName) : folder(Folder(fileName)) {}

    void Effect(const XmlNode& root, const EffectSettings& settings);

private:
    // The index-th child named `name`, appended when there is none.
    XmlNode Child(const XmlNode& parent, const char* name, int index, bool* made = nullptr);
    // Removes the children named `name` from the count-th on.
    void Trim(const XmlNode& parent, const char* name, int count);
    // Removes an element just made that holds nothing (all its values at
    // their defaults).
    void DropIfEmpty(const XmlNode& parent, const XmlNode& node, bool made);
    // Updates the attribute where it is; adds it when missing unless the
    // value is the default.
    void Set(const XmlNode& node, const char* name, const std::string& value, bool isDefault);
    // Default detection is bitwise, through SameFloat.
    void SetFloat(const XmlNode& node, const char* name, float value, float defaultValue)
    {
        Set(node, name, FloatText(value), SameFloat(value, defaultValue));
    }
    // long long so that every int field fits.
    void SetInt(const XmlNode& node, const char* name, long long value, long long defaultValue)
    {
        Set(node, name, std::to_string(value), value == defaultValue);
    }
    void SetBool(const XmlNode& node, const char* name, bool value, bool defaultValue)
    {
        Set(node, name, value ? "true" : "false", value == defaultValue);
    }
    // A vector is default only when all three components match bit for bit.
    void SetVector(const XmlNode& node, const char* name, const Vector3& value, const Vector3& defaultValue)
    {
        Set(node, name, FloatsText({value.x, value.y, value.z}),
            SameFloat(value.x, defaultValue.x) && SameFloat(value.y, defaultValue.y) &&
                SameFloat(value.z, defaultValue.z));
    }
    // Picks hex or numeric text, see the definition.
    void SetColor(const XmlNode& node, const char* name, const EffectColor& value, const EffectColor& defaultValue);
    // value is written by name from the table, e.g. SHAPE_SPHERE as "sphere".
    template <size_t N>
    void SetEnum(const XmlNode& node, const char* name, const EnumName (&table)[N], int value, int defaultValue)
    {
        Set(node, name, NameOf(table, value), value == defaultValue);
    }

    // index is used only for the fallback name of an unnamed layer.
    void Layer(const XmlNode& node, const LayerSettings& layer, const EffectSettings& settings, int index);
    void Range(const XmlNode& layerNode, const char* name, const ValueRange& range, const ValueRange& defaultRange);
    // The :: prefix names the Curve type, which the member function of the same name would
    // otherwise hide.
    void Curve(const XmlNode& parent, const char* name, const ::Curve& curve);
    void Gradient(const XmlNode& parent, const char* name, const ::Gradient& gradient);

    // The effect file's folder, used for texture paths.
    std::string folder;
    // The name written for each layer, by layer index. It is filled in Effect before any layer is
    // written, so links can name any layer.
    std::vector<std::string> layerNames;
};

// Reuses the index-th matching child. When there are fewer, exactly one new child is appended, so
// callers must ask for indices 0, 1, 2 ... in order. Example: two <burst> elements exist and three
// bursts are written: index 2 appends the third.
XmlNode EffectWriter::Child(const XmlNode& parent, const char* name, int index, bool* made)
{
    int seen = 0;
    for (int i = 0; i < ChildCount(parent); ++i) {
        XmlNode child = ChildAt(parent, i);
        // seen counts only children with this name, so other elements in between do not shift the
        // index.
        if (NodeName(child) && std::strcmp(NodeName(child), name) == 0 && seen++ == index) {
            if (made)
                *made = false;
            return child;
        }
    }
    if (made)
        *made = true;
    // made tells the caller the element is new, so DropIfEmpty may remove it again.
    return AddChild(parent, name);
}

// Keeps the first count children named name and deletes the rest. Other elements are left alone.
void EffectWriter::Trim(const XmlNode& parent, const char* name, int count)
{
    int seen = 0;
    for (int i = 0; i < ChildCount(parent);) {
        XmlNode child = ChildAt(parent, i);
        // i does not advance after a delete, because the next child has moved into slot i.
        if (NodeName(child) && std::strcmp(NodeName(child), name) == 0 && seen++ >= count)
            DeleteChild(parent, i);
        else
            ++i;
    }
}

// Only elements made in this pass are dropped. An empty element that was already in the file
// stays.
void EffectWriter::DropIfEmpty(const XmlNode& parent, const XmlNode& node, bool made)
{
    if (!made || AttributeCount(node) > 0 || ItemCount(node) > 0)
        return;
    // Searches from the end, where Child appends new elements.
    for (int i = ChildCount(parent) - 1; i >= 0; --i)
        if (ChildAt(parent, i) == node) {
            DeleteChild(parent, i);
            return;
        }
}

// An attribute already present is always kept and updated, even to a default value, so explicit
// values in the file stay explicit. Only a missing attribute with a default value is left out. A
// valueless attribute gets the new value.
void EffectWriter::Set(const XmlNode& node, const char* name, const std::string& value, bool isDefault)
{
    for (int i = 0; i < AttributeCount(node); ++i)
        if (std::strcmp(AttributeAt(node, i).name, name) == 0) {
            const char* old = AttributeAt(node, i).value;
            // Rewritten only when the text differs, so unchanged values are left as they stand.
            if (!old || value != old)
                UpdateAttribute(node, name, value.c_str());
            return;
        }
    if (!isDefault)
        AddAttribute(node, name, value.c_str());
}

// Colours that are whole 255ths are written as #rrggbbaa, others as numbers.
void EffectWriter::SetColor(const XmlNode& node, const char* name, const EffectColor& value,
                            const EffectColor& defaultValue)
{
    // Written as "#rrggbbaa" when each channel is exactly some whole n/255, computed the way the
    // reader computes hex channels, so it reads back bit for bit. Otherwise four numbers are
    // written. Example: 1.0 gives 255 and hex "ff". 0.5 gives 127.5, which rounds to 128, and
    // 128/255 is not 0.5, so the colour falls back to numbers.
    const float channels[4] = {value.r, value.g, value.b, value.a};
    bool hex = true;
    // '#' plus eight digits plus the terminator fill the ten bytes.
    char text[10] = "#";
    for (int i = 0; i < 4 && hex; ++i) {
        const float scaled = channels[i] * 255.0f;
        const long whole = std::lround(scaled);
        hex = whole >= 0 && whole <= 255 && SameFloat(static_cast<float>(whole) / 255.0f, channels[i]);
        if (hex)
            std::snprintf(text + 1 + 2 * i, 3, "%02x", static_cast<unsigned>(whole));
    }
    const bool isDefault = SameFloat(value.r, defaultValue.r) && SameFloat(value.g, defaultValue.g) &&
                           SameFloat(value.b, defaultValue.b) && SameFloat(value.a, defaultValue.a);
    Set(node, name, hex ? std::string(text) : FloatsText({value.r, value.g, value.b, value.a}), isDefault);
}

// A constant range is written as value, unless the element already uses low without value, in
// which case low and high are kept. A varying range always uses low and high and drops value. Both
// bounds share one default flag, so either both are added or neither.
void EffectWriter::Range(const XmlNode& layerNode, const char* name, const ValueRange& range,
                         const ValueRange& defaultRange)
{
    bool made = false;
    XmlNode node = Child(layerNode, name, 0, &made);
    const bool constant = SameFloat(range.low, range.high);
    const bool isDefault = SameFloat(range.low, defaultRange.low) && SameFloat(range.high, defaultRange.high);
    const bool hasValue = AttributeValue(node, "value") != nullptr;
    // Example: range 2..2 on a new element gives value="2" (omitted if 2..2 is the default). A
    // file with low="1" high="3" changed to 2..2 keeps the form low="2" high="2".
    if (constant && (hasValue || !AttributeValue(node, "low"))) {
        DeleteAttribute(node, "low");
        DeleteAttribute(node, "high");
        Set(node, "value", FloatText(range.low), isDefault);
    } else {
        DeleteAttribute(node, "value");
        Set(node, "low", FloatText(range.low), isDefault);
        Set(node, "high", FloatText(range.high), isDefault);
    }
    // A new element whose attributes were all default is removed again.
    DropIfEmpty(layerNode, node, made);
}

// Every key is written with both attributes, never omitted as default. Existing <key> elements are
// reused by position, extras trimmed, and a new element for an empty curve is dropped.
void EffectWriter::Curve(const XmlNode& parent, const char* name, const ::Curve& curve)
{
    bool made = false;
    XmlNode node = Child(parent, name, 0, &made);
    for (int i = 0; i < curve.KeyCount(); ++i) {
        XmlNode key = Child(node, "key", i);
        Set(key, "time", FloatText(curve.Key(i).time), false);
        Set(key, "value", FloatText(curve.Key(i).value), false);
    }
    Trim(node, "key", curve.KeyCount());
    DropIfEmpty(parent, node, made);
}

// The number of colour keys and their times come from the red channel. Green and blue are read at
// the same index, and colours are written as three numbers, never hex. Alpha keys are written from
// their own channel.
void EffectWriter::Gradient(const XmlNode& parent, const char* name, const ::Gradient& gradient)
{
    bool made = false;
    XmlNode node = Child(parent, name, 0, &made);
    for (int i = 0; i < gradient.Red().KeyCount(); ++i) {
        XmlNode key = Child(node, "colorKey", i);
        Set(key, "time", FloatText(gradient.Red().Key(i).time), false);
        Set(key, "color",
            FloatsText({gradient.Red().Key(i).value, gradient.Green().Key(i).value, gradient.Blue().Key(i).value}),
            false);
    }
    Trim(node, "colorKey", gradient.Red().KeyCount());
    for (int i = 0; i < gradient.Alpha().KeyCount(); ++i) {
        XmlNode key = Child(node, "alphaKey", i);
        Set(key, "time", FloatText(gradient.Alpha().Key(i).time), false);
        Set(key, "alpha", FloatText(gradient.Alpha().Key(i).value), false);
    }
    Trim(node, "alphaKey", gradient.Alpha().KeyCount());
    DropIfEmpty(parent, node, made);
}

// The name attribute, or "layer" plus the 1-based index when it is missing or empty, e.g. index 0
// gives "layer1".
std::string LayerName(const XmlNode& node, int index)
{
    const char* name = AttributeValue(node, "name");
    return name && *name ? name : "layer" + std::to_string(index + 1);
}

// d holds a default-built LayerSettings, so each attribute is omitted when new and equal to it.
// The child sections follow the order in which they are appended to new files.
void EffectWriter::Layer(const XmlNode& node, const LayerSettings& layer, const EffectSettings& settings, int index)
{
    const LayerSettings d;
    // The name is always written, so every sub-emitter link has a name to refer to.
    Set(node, "name", LayerName(node, index), false);
    SetInt(node, "capacity", layer.capacity, d.capacity);
    SetFloat(node, "rate", layer.rate, d.rate);
    SetFloat(node, "duration", layer.duration, d.duration);
    SetBool(node, "looping", layer.looping, d.looping);
    SetFloat(node, "startDelay", layer.startDelay, d.startDelay);
    SetBool(node, "computed", layer.computed, d.computed);
    SetBool(node, "computedReuseStarts", layer.computedReuseStarts, d.computedReuseStarts);
    // Bits become words in table order, e.g. mask 5 gives "birth collision". Bits outside the
    // table are not written.
    std::string events;
    for (const EnumName& entry : EVENT_NAMES)
        if (layer.eventKinds & (1u << entry.value))
            events += std::string(events.empty() ? "" : " ") + entry.name;
    Set(node, "events", events, events.empty());
    SetInt(node, "eventCapacity", layer.eventCapacity, d.eventCapacity);

    for (size_t i = 0; i < layer.bursts.size(); ++i) {
        const EffectBurst& burst = layer.bursts[i];
        const EffectBurst b;
        XmlNode child = Child(node, "burst", static_cast<int>(i));
        SetFloat(child, "time", burst.time, b.time);
        // count is always written, whatever its value.
        Set(child, "count", std::to_string(burst.count), false);
        SetInt(child, "cycles", burst.cycles, b.cycles);
        SetFloat(child, "interval", burst.interval, b.interval);
    }
    Trim(node, "burst", static_cast<int>(layer.bursts.size()));

    // made is reset by every Child call that passes it, so one flag serves each single-use child
    // in turn.
    bool made = false;
    XmlNode shape = Child(node, "shape", 0, &made);
    const EmitterShape& s = layer.shape;
    const EmitterShape ds;
    SetEnum(shape, "kind", SHAPE_NAMES, s.kind, ds.kind);
    SetEnum(shape, "emitFrom", EMIT_FROM_NAMES, s.emitFrom, ds.emitFrom);
    SetVector(shape, "center", s.center, ds.center);
    SetVector(shape, "halfSize", s.halfSize, ds.halfSize);
    SetFloat(shape, "radius", s.radius, ds.radius);
    SetFloat(shape, "innerRadius", s.innerRadius, ds.innerRadius);
    SetFloat(shape, "height", s.height, ds.height);
    SetFloat(shape, "coneAngle", s.coneAngle, ds.coneAngle);
    SetVector(shape, "lineEnd", s.lineEnd, ds.lineEnd);
    SetEnum(shape, "direction", DIRECTION_NAMES, s.direction, ds.direction);
    SetVector(shape, "fixedDirection", s.fixedDirection, ds.fixedDirection);
    SetFloat(shape, "spreadAngle", s.spreadAngle, ds.spreadAngle);
    DropIfEmpty(node, shape, made);

    Range(node, "life", layer.life, d.life);
    Range(node, "speed", layer.speed, d.speed);
    Range(node, "size", layer.size, d.size);
    Range(node, "rotation", layer.rotation, d.rotation);
    Range(node, "rotationSpeed", layer.rotationSpeed, d.rotationSpeed);

    // The same form rules as Range, applied to all four channels.
    XmlNode color = Child(node, "color", 0, &made);
    const bool constant = SameFloat(layer.color.low.r, layer.color.high.r) &&
                          SameFloat(layer.color.low.g, layer.color.high.g) &&
                          SameFloat(layer.color.low.b, layer.color.high.b) &&
                          SameFloat(layer.color.low.a, layer.color.high.a);
    if (constant && (AttributeValue(color, "value") || !AttributeValue(color, "low"))) {
        DeleteAttribute(color, "low");
        DeleteAttribute(color, "high");
        SetColor(color, "value", layer.color.low, d.color.low);
    } else {
        DeleteAttribute(color, "value");
        // With -1 channels as the default, low and high are both written when missing, unless the
        // colour itself is all -1.
        SetColor(color, "low", layer.color.low, EffectColor{-1, -1, -1, -1});
        SetColor(color, "high", layer.color.high, EffectColor{-1, -1, -1, -1});
    }
    DropIfEmpty(node, color, made);

    Curve(node, "sizeOverLife", layer.sizeOverLife);
    Curve(node, "speedOverLife", layer.speedOverLife);
    Curve(node, "rotationSpeedOverLife", layer.rotationSpeedOverLife);
    Gradient(node, "colorOverLife", layer.colorOverLife);

    for (size_t i = 0; i < layer.forces.size(); ++i) {
        const EffectForce& f = layer.forces[i];
        const EffectForce df;
        XmlNode child = Child(node, "force", static_cast<int>(i));
        // kind is always written, because the reader requires it.
        Set(child, "kind", NameOf(FORCE_NAMES, f.kind), false);
        SetVector(child, "vector", f.vector, df.vector);
        SetVector(child, "point", f.point, df.point);
        SetFloat(child, "strength", f.strength, df.strength);
        SetFloat(child, "radius", f.radius, df.radius);
        SetFloat(child, "frequency", f.frequency, df.frequency);
    }
    Trim(node, "force", static_cast<int>(layer.forces.size()));

    XmlNode collision = Child(node, "collision", 0, &made);
    SetEnum(collision, "response", RESPONSE_NAMES, layer.collisionResponse, d.collisionResponse);
    SetFloat(collision, "restitution", layer.restitution, d.restitution);
    SetFloat(collision, "friction", layer.friction, d.friction);
    DropIfEmpty(node, collision, made);

    for (size_t i = 0; i < layer.colliders.size(); ++i) {
        const EffectCollider& c = layer.colliders[i];
        const EffectCollider dc;
        XmlNode child = Child(node, "collider", static_cast<int>(i));
        Set(child, "kind", NameOf(COLLIDER_NAMES, c.kind), false);
        SetVector(child, "point", c.point, dc.point);
        SetVector(child, "normal", c.normal, dc.normal);
        SetVector(child, "halfSize", c.halfSize, dc.halfSize);
        SetVector(child, "axis", c.axis, dc.axis);
        SetFloat(child, "angle", c.angle, dc.angle);
        SetFloat(child, "radius", c.radius, dc.radius);
        const HeightGrid& g = c.grid;
        SetInt(child, "columns", g.columns, dc.grid.columns);
        SetInt(child, "rows", g.rows, dc.grid.rows);
        SetFloat(child, "minX", g.minX, dc.grid.minX);
        SetFloat(child, "minZ", g.minZ, dc.grid.minZ);
        SetFloat(child, "width", g.width, dc.grid.width);
        SetFloat(child, "depth", g.depth, dc.grid.depth);
        std::string heights;
        // Space-separated, the count matching columns x rows when the grid came from the reader.
        for (float h : g.heights)
            heights += (heights.empty() ? "" : " ") + FloatText(h);
        // An empty height list is left out when new.
        Set(child, "heights", heights, g.heights.empty());
    }
    Trim(node, "collider", static_cast<int>(layer.colliders.size()));

    for (size_t i = 0; i < layer.subEmitters.size(); ++i) {
        const EffectSubEmitter& link = layer.subEmitters[i];
        const EffectSubEmitter dl;
        XmlNode child = Child(node, "subEmitter", static_cast<int>(i));
        SetEnum(child, "event", EVENT_NAMES, link.event, dl.event);
        // The target's name is written as computed in Effect, including fallback names. An index
        // outside the layers gives "?".
        std::string target = "?";
        if (link.childLayer >= 0 && static_cast<size_t>(link.childLayer) < settings.layers.size())
            target = layerNames[static_cast<size_t>(link.childLayer)];
        // layer is always written, because the reader requires it.
        Set(child, "layer", target, false);
        SetInt(child, "minCount", link.minCount, dl.minCount);
        SetInt(child, "maxCount", link.maxCount, dl.maxCount);
        SetFloat(child, "inheritVelocity", link.inheritVelocity, dl.inheritVelocity);
        SetEnum(child, "color", SUB_COLOR_NAMES, link.color, dl.color);
        SetInt(child, "maxPerEvent", link.maxPerEvent, dl.maxPerEvent);
        SetInt(child, "maxPerStep", link.maxPerStep, dl.maxPerStep);
    }
    Trim(node, "subEmitter", static_cast<int>(layer.subEmitters.size()));

    XmlNode draw = Child(node, "draw", 0, &made);
    SetEnum(draw, "mode", DRAW_NAMES, layer.drawMode, d.drawMode);
    SetEnum(draw, "blend", BLEND_NAMES, layer.blend, d.blend);
    // The stored path is written relative to the file's folder, or to "." when the file has no
    // folder. Example: folder "fx" and texture "fx/tex/a.png" give "tex/a.png".
    std::string texture = layer.texture;
    if (!texture.empty()) {
        std::filesystem::path path(texture);
        if (!path.is_absolute()) {
            std::string relative = path.lexically_relative(folder.empty() ? "." : folder).generic_string();
            // lexically_relative returns empty when no relative path exists, e.g. on a different
            // root. The stored path is then written as it is.
            if (!relative.empty())
                texture = relative;
        }
    }
    // No texture means no new attribute, but an existing one is set to "", which the reader takes
    // as no texture.
    Set(draw, "texture", texture, texture.empty());
    SetFloat(draw, "stretch", layer.stretch, d.stretch);
    SetVector(draw, "fixedAxis", layer.fixedAxis, d.fixedAxis);
    SetInt(draw, "flipbookRows", layer.flipbookRows, d.flipbookRows);
    SetInt(draw, "flipbookColumns", layer.flipbookColumns, d.flipbookColumns);
    SetEnum(draw, "flipbookMode", FLIPBOOK_NAMES, layer.flipbookMode, d.flipbookMode);
    SetFloat(draw, "flipbookFramesPerSecond", layer.flipbookFramesPerSecond, d.flipbookFramesPerSecond);
    SetBool(draw, "flipbookRandomStart", layer.flipbookRandomStart, d.flipbookRandomStart);
    SetBool(draw, "soft", layer.soft, d.soft);
    SetFloat(draw, "softDistance", layer.softDistance, d.softDistance);
    SetBool(draw, "lit", layer.lit, d.lit);
    SetEnum(draw, "normals", NORMALS_NAMES, layer.normals, d.normals);
    DropIfEmpty(node, draw, made);

    // Nested curve and gradient elements count as content, so the trail element is kept whenever
    // either of them is.
    XmlNode trail = Child(node, "trail", 0, &made);
    SetInt(trail, "points", layer.trailPoints, d.trailPoints);
    SetEnum(trail, "spacing", SPACING_NAMES, layer.trailSpacing, d.trailSpacing);
    SetFloat(trail, "interval", layer.trailInterval, d.trailInterval);
    SetBool(trail, "heads", layer.trailHeads, d.trailHeads);
    SetEnum(trail, "ribbonOrder", RIBBON_NAMES, layer.ribbonOrder, d.ribbonOrder);
    Curve(trail, "width", layer.trailWidth);
    Gradient(trail, "color", layer.trailColor);
    DropIfEmpty(node, trail, made);
}

// The version is always written. seed goes through Set because SetInt's long long cannot hold
// every uint64.
void EffectWriter::Effect(const XmlNode& root, const EffectSettings& settings)
{
    const EffectSettings d;
    Set(root, "version", std::to_string(EFFECT_FILE_VERSION), false);
    Set(root, "seed", std::to_string(settings.seed), settings.seed == d.seed);
    SetInt(root, "stepsPerSecond", settings.stepsPerSecond, d.stepsPerSecond);
    SetFloat(root, "prewarm", settings.prewarmSeconds, d.prewarmSeconds);
    SetEnum(root, "culling", CULLING_NAMES, settings.culling, d.culling);
    SetFloat(root, "catchUp", settings.catchUpSeconds, d.catchUpSeconds);
    SetVector(root, "position", settings.position, d.position);
    const int count = static_cast<int>(settings.layers.size());
    layerNames.clear();
    // All layer names are fixed first, appending missing <layer> elements, so a link in an early
    // layer can name a later one.
    for (int i = 0; i < count; ++i)
        layerNames.push_back(LayerName(Child(root, "layer", i), i));
    for (int i = 0; i < count; ++i)
        Layer(Child(root, "layer", i), settings.layers[static_cast<size_t>(i)], settings, i);
    // Layer elements beyond the settings' layer count are removed.
    Trim(root, "layer", count);
}

} // namespace

// The error text comes from the reader, in file:line:column form.
bool ReadEffectText(const std::string& text, const std::string& fileName, EffectSettings& settings,
                    std::string& error, XmlNode* tree)
{
    EffectReader reader(text, fileName);
    if (reader.Read(settings, tree))
        return true;
    error = reader.Error();
    return false;
}

// Reads the file in binary, 64 KiB at a time, and stops with an error as soon as the text passes
// EFFECT_FILE_MAX_BYTES. Open errors use the 0:0 position.
bool ReadEffectFile(const std::string& fileName, EffectSettings& settings, std::string& error, XmlNode* tree)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        error = fileName + ":0:0: cannot open the file";
        return false;
    }
    std::string text;
    char buffer[65536];
    // The last, short chunk makes read() fail but leaves gcount() above 0, so it is still
    // appended.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (text.size() > static_cast<size_t>(EFFECT_FILE_MAX_BYTES)) {
            error = fileName + ":0:0: the file is larger than " + std::to_string(EFFECT_FILE_MAX_BYTES) + " bytes";
            return false;
        }
    }
    // A UTF-8 byte order mark is removed before parsing, so error positions count from after it.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.replace(0, 3, "");
    return ReadEffectText(text, fileName, settings, error, tree);
}

// Updates the given tree when it holds an <effect> element. Otherwise it builds a new document
// with an XML declaration and an empty <effect>, stores it in *tree when one is given, and renders
// the result.
std::string EffectToText(const EffectSettings& settings, const std::string& fileName, XmlNode* tree)
{
    XmlNode document = tree ? *tree : XmlNode();
    XmlNode root = FindEffectElement(document);
    if (IsEmpty(root) || std::strcmp(NodeName(root), "effect") != 0) {
        document = CreateXmlNode("xml", true);
        AddAttribute(document, "version", "1.0");
        AddAttribute(document, "encoding", "UTF-8");
        root = AddChild(document, "effect");
        if (tree)
            *tree = document;
    }
    EffectWriter writer(fileName);
    writer.Effect(root, settings);
    return ToXmlText(document, true);
}

// Builds the text first, then truncates and writes the file. The stream state is checked after
// close, so open, write and flush failures are all reported. The tree is updated even when the
// write fails.
bool WriteEffectFile(const std::string& fileName, const EffectSettings& settings, std::string& error, XmlNode* tree)
{
    const std::string text = EffectToText(settings, fileName, tree);
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
        error = fileName + ": cannot write the file";
        return false;
    }
    return true;
}
