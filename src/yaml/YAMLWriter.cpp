#include "YAMLWriter.h"

#include "YAMLClasses.h"
#include "YAMLParser.h"
#include "YAMLUtils.h"

#include <algorithm>
#include <type_traits>
#include <cstdio>
#include <deque>
#include <unordered_set>
#include <utility>

namespace Orvane::YAML {

namespace {

// Only a collection (or an alias) can be one: the costly cast is asked of no scalar, the most
// common value by far.
bool MayBeCollection(const IYAMLValue* v)
{
    if (!v)
        return false;
    const TYAMLValueType t = v->GetValueType();
    return IsCollectionType(t) || t == vtAlias;
}

// The library's own collections answer without a cast through the interfaces' virtual bases.
template <typename T, typename V>
T* CollectionCast(V* v)
{
    if constexpr (std::is_same_v<std::remove_const_t<T>, TYAMLCollection>) {
        return v ? v->LibraryCollection() : nullptr;
    } else {
        if (!MayBeCollection(v))
            return nullptr;
        if (const TYAMLCollection* own = v->LibraryCollection())
            return const_cast<T*>(static_cast<const T*>(own)); // as const as v is
        return dynamic_cast<T*>(v);
    }
}

// Nesting beyond this depth is refused (the reader refuses it too) instead of exhausting the stack.
constexpr int kMaxDepth = 2000;

// Length in characters: the smallest length a reader may count, so the share of suspicious
// characters is never underestimated.
size_t CharLength(std::string_view s)
{
    size_t n = 0;
    for (const char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Characters a YAML text may not hold raw or that readers take for line breaks, at s[i]: the C1
// controls (U+0080 to U+009F, U+0085 among them), U+00A0, U+2028, U+2029, U+FEFF, U+FFFE and
// U+FFFF. Answers the length of the UTF-8 form, 0 when none stands there.
size_t SpecialAt(std::string_view s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xC2 && i + 1 < s.size()) {
        const unsigned char d = static_cast<unsigned char>(s[i + 1]);
        if ((d >= 0x80 && d <= 0x9F) || d == 0xA0)
            return 2;
    } else if (c == 0xE2 && i + 2 < s.size()) {
        if (static_cast<unsigned char>(s[i + 1]) == 0x80) {
            const unsigned char d = static_cast<unsigned char>(s[i + 2]);
            if (d == 0xA8 || d == 0xA9)
                return 3;
        }
    } else if (c == 0xEF && i + 2 < s.size()) {
        const unsigned char d = static_cast<unsigned char>(s[i + 1]);
        const unsigned char e = static_cast<unsigned char>(s[i + 2]);
        if ((d == 0xBB && e == 0xBF) || (d == 0xBF && (e == 0xBE || e == 0xBF)))
            return 3;
    }
    return 0;
}

// Characters that may not appear in a plain scalar the library writes.
bool IsIndicatorChar(char c)
{
    switch (c) {
    case '!': case '"': case '#': case '%': case '&': case '\'': case '*': case ',': case ':': case '>':
    case '@': case '[': case '\\': case ']': case '`': case '{': case '|': case '}':
        return true;
    default:
        return false;
    }
}

// Characters the reader counts against an unquoted text.
bool IsSuspiciousChar(char c)
{
    switch (c) {
    case '#': case '$': case '%': case '&': case '(': case ')': case '*': case '<': case '>': case '\\': case '^': case '|':
        return true;
    default:
        return false;
    }
}

// Texts that other readers (or ours) take for booleans, nulls or special floats.
bool IsReservedWord(std::string_view s)
{
    static constexpr std::string_view words[] = {"true", "false", "null", "~", "yes", "no", "on", "off", "y", "n",
                                                 "inf", "+inf", "-inf", "nan", ".inf", "+.inf", "-.inf", ".nan",
                                                 "infinity", "-infinity", "+infinity"};
    if (s.empty() || s.size() > 9)
        return false;
    // every word starts with one of these (any case)
    switch (s[0] | 0x20) {
    case 't': case 'f': case 'n': case '~': case 'y': case 'o': case 'i': case '+': case '-': case '.':
        break;
    default:
        return false;
    }
    for (const std::string_view w : words)
        if (SameText(s, w))
            return true;
    return false;
}

// Texts that a YAML 1.1 loader resolves to something other than a string, read by the rules
// of that version's type repository as the common loaders apply them: the merge key "<<", the
// value key "=", booleans in any case (y, n, yes, no, true, false, on, off), nulls, integers
// with "_" between digits, in binary, octal, hexadecimal and base 60 ("1:20"), floats with "_",
// a leading or trailing dot or base 60, and dates. Other readers may take such a text for a
// value of another kind, or refuse it ("=" has no kind a loader builds).
bool ReadsAsOtherKindInYAML11(std::string_view s)
{
    if (s == "<<" || s == "=")
        return true;
    if (s.size() <= 5) {
        static constexpr std::string_view words[] = {"y", "n", "yes", "no", "true", "false", "on", "off", "null", "~"};
        for (const std::string_view w : words)
            if (SameText(s, w))
                return true;
    }
    std::size_t i = 0;
    const auto digits = [&](auto isDigit) {
        const std::size_t from = i;
        while (i < s.size() && (isDigit(s[i]) || s[i] == '_'))
            ++i;
        return i > from;
    };
    const auto dec = [](char c) { return c >= '0' && c <= '9'; };
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
    const auto bin = [](char c) { return c == '0' || c == '1'; };
    // dates: yyyy-mm-dd
    if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
        bool date = true;
        for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
            date = date && dec(s[k]);
        if (date)
            return true;
    }
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t start = i;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'b')) {
        const bool isHex = s[i + 1] == 'x';
        i += 2;
        return (isHex ? digits(hex) : digits(bin)) && i == s.size();
    }
    // .inf and .nan in the three spellings each
    if (const std::string_view rest = s.substr(start); rest == ".inf" || rest == ".Inf" || rest == ".INF")
        return true;
    if (start == 0 && (s == ".nan" || s == ".NaN" || s == ".NAN"))
        return true;
    const bool intPart = digits(dec) && dec(s[start]);
    if (i == s.size())
        return intPart; // decimal or octal integer, "_" allowed after the first digit
    if (intPart && s[i] == ':') {
        // base 60: digits, then ":" and one or two digits from 0 to 59, once or more; a float may
        // end in "." and digits
        if (s[start] == '0')
            return false;
        while (i < s.size() && s[i] == ':') {
            ++i;
            const std::size_t from = i;
            while (i < s.size() && dec(s[i]) && i - from < 2)
                ++i;
            if (i == from || (i - from == 2 && s[from] > '5'))
                return false;
        }
        if (i < s.size() && s[i] == '.') {
            ++i;
            digits(dec);
        }
        return i == s.size();
    }
    if (s[i] != '.')
        return false;
    ++i;
    const bool fraction = digits(dec);
    if (!intPart && !fraction)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t from = i;
        while (i < s.size() && dec(s[i]))
            ++i;
        if (i == from)
            return false;
    }
    return i == s.size();
}

// Whether the text of a non-string scalar can be written as it is.
bool PlainKeepsText(std::string_view s)
{
    if (s.empty())
        return false;
    if (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t' || s.back() == ':')
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (c != ':' && IsIndicatorChar(c))
            return false;
        if (c == ':' && i + 1 < s.size() && (s[i + 1] == ' ' || s[i + 1] == '\t'))
            return false;
        if (SpecialAt(s, i))
            return false;
    }
    return true;
}

void AppendSanitizedComment(std::string_view text, std::string& out)
{
    for (const char c : text)
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
}

// Calls f with an entry as a node. A value entry is lent as a view that lives for the call
// only (a pointer that owns nothing): nothing the emitter keeps outlives the call. The view's
// text is a copy; the scratch texts (one a depth of nested calls) keep their room, so a long
// text costs no allocation once the first one is made (up to kScratchMax bytes, which the scratch
// texts hold at most).
constexpr std::size_t kScratchMax = 64 * 1024;
thread_local std::deque<std::string> tScratch;
thread_local std::size_t tScratchDepth = 0;

template <typename F>
void WithEntryNode(const TYAMLEntry& entry, F&& f)
{
    if (entry.HasNode()) {
        f(entry.Node());
        return;
    }
    const std::string_view text = entry.Text();
    if (text.size() <= TYAMLEntry::InlineMax || text.size() > kScratchMax) {
        // a short text needs no room of its own; a very long one gets its own, given back after
        TYAMLScalarView view(entry.Type(), text);
        const IYAMLValuePtr lent(IYAMLValuePtr(), &view);
        f(lent);
        return;
    }
    struct TDepth {
        std::size_t Depth = tScratchDepth++;
        ~TDepth() { --tScratchDepth; }
    } depth;
    if (tScratch.size() <= depth.Depth)
        tScratch.emplace_back();
    std::string& scratch = tScratch[depth.Depth];
    scratch.assign(text);
    TYAMLScalarView view(entry.Type(), static_cast<const std::string&>(scratch));
    const IYAMLValuePtr lent(IYAMLValuePtr(), &view);
    f(lent);
}

template <typename F>
void ForEachPair(const IYAMLValuePtr& value, F&& f)
{
    if (const auto* m = dynamic_cast<const TYAMLMapping*>(value.get())) {
        for (const auto& pair : m->Pairs())
            WithEntryNode(pair.second, [&](const IYAMLValuePtr& v) { f(pair.first, v); });
        return;
    }
    const IYAMLMappingPtr mapping = value->AsMapping();
    const int count = mapping->GetCount();
    for (int i = 0; i < count; ++i) {
        const std::string& key = mapping->GetKey(i);
        f(key, mapping->GetValue(key));
    }
}

template <typename F>
void ForEachItem(const IYAMLValuePtr& value, F&& f)
{
    if (const auto* s = dynamic_cast<const TYAMLSequence*>(value.get())) {
        for (const auto& item : s->Entries())
            WithEntryNode(item, f);
        return;
    }
    IYAMLSequencePtr sequence = value->IsSet() ? std::static_pointer_cast<IYAMLSequence>(value->AsSet()) : value->AsSequence();
    const int count = sequence->GetCount();
    for (int i = 0; i < count; ++i)
        f(sequence->GetItem(i));
}

bool ContainsSet(const IYAMLValuePtr& value, int depth)
{
    if (!value || depth > kMaxDepth)
        return false;
    const TYAMLValueType t = value->GetValueType();
    if (t == vtSet)
        return true;
    bool found = false;
    if (t == vtMapping)
        ForEachPair(value, [&](const std::string&, const IYAMLValuePtr& v) { found = found || ContainsSet(v, depth + 1); });
    else if (t == vtSequence)
        ForEachItem(value, [&](const IYAMLValuePtr& v) { found = found || ContainsSet(v, depth + 1); });
    return found;
}

} // namespace

struct TYAMLWriterImpl::TPairLayout {
    int LineCol;             // where the line starts
    std::string_view Prefix; // "- ", "  " or nothing, between the indentation and the key
    int KeyCol;              // where the key stands
    int SeqCol;              // items of a sequence or set value
    int MapCol;              // keys of a mapping value
    int BlockCol;            // lines of a block scalar value
};

TYAMLWriterImpl::TYAMLWriterImpl(const IYAMLEmitOptionsPtr& options)
    : FOptions(options ? options->Clone() : CreateEmitOptions())
{
    FLine.reserve(4096);
}

// ---------------------------------------------------------------------------------------------
// Entry points

// Runs emit with writer as the current writer and the options' indent; the earlier writer (none,
// or the one of an enclosing call) is back in place afterwards, also when emit throws.
template <typename F>
void TYAMLWriterImpl::EmitThrough(TYAMLWriter& writer, F&& emit)
{
    TYAMLWriter* saved = FWriter;
    FWriter = &writer;
    FIndentSize = FOptions->GetIndentSize();
    // every text names its own anchors
    std::unordered_map<std::string, const IYAMLValue*> anchors;
    std::swap(anchors, FAnchors);
    try {
        emit();
    } catch (...) {
        FWriter = saved;
        std::swap(anchors, FAnchors);
        throw;
    }
    FWriter = saved;
    std::swap(anchors, FAnchors);
}

std::string TYAMLWriterImpl::WriteToString(const IYAMLValuePtr& value)
{
    TYAMLStringWriter writer;
    EmitThrough(writer, [&] { EmitValue(value, 0); });
    return writer.TakeText();
}

std::string TYAMLWriterImpl::WriteToString(const IYAMLDocumentPtr& doc)
{
    TYAMLStringWriter writer;
    EmitThrough(writer, [&] { EmitDocument(doc); });
    return writer.TakeText();
}

void TYAMLWriterImpl::WriteToStream(const IYAMLValuePtr& value, std::ostream& stream)
{
    if (FWriter) {
        EmitValue(value, 0);
        return;
    }
    TYAMLStreamWriter writer(stream, FOptions->GetWriteBOM(), FOptions->GetEncoding(), 8192);
    EmitThrough(writer, [&] {
        EmitValue(value, 0);
        writer.Close();
    });
}

void TYAMLWriterImpl::WriteToStream(const IYAMLDocumentPtr& doc, std::ostream& stream)
{
    if (FWriter) {
        EmitDocument(doc);
        return;
    }
    TYAMLStreamWriter writer(stream, FOptions->GetWriteBOM(), FOptions->GetEncoding(), 8192);
    EmitThrough(writer, [&] {
        EmitDocument(doc);
        writer.Close();
    });
}

void TYAMLWriterImpl::WriteToFile(const IYAMLValuePtr& value, const std::string& fileName)
{
    TYAMLStreamWriter writer(fileName, FOptions->GetWriteBOM(), FOptions->GetEncoding(), 8192);
    EmitThrough(writer, [&] {
        EmitValue(value, 0);
        writer.Close();
    });
}

void TYAMLWriterImpl::WriteToFile(const IYAMLDocumentPtr& doc, const std::string& fileName)
{
    TYAMLStreamWriter writer(fileName, FOptions->GetWriteBOM(), FOptions->GetEncoding(), 8192);
    EmitThrough(writer, [&] {
        EmitDocument(doc);
        writer.Close();
    });
}

// ---------------------------------------------------------------------------------------------
// Lines

void TYAMLWriterImpl::BeginLine(int col)
{
    FLine.clear();
    if (col > 0)
        FLine.append(static_cast<size_t>(col), ' ');
}

void TYAMLWriterImpl::EndLine()
{
    FWriter->WriteLine(FLine);
    FBlockCol = -1;
}

void TYAMLWriterImpl::Enter()
{
    if (++FDepth > kMaxDepth) {
        FDepth = 0;
        throw Exception("Maximum nesting depth exceeded");
    }
}

void TYAMLWriterImpl::Leave()
{
    if (FDepth > 0)
        --FDepth;
}

// ---------------------------------------------------------------------------------------------
// Scalars

bool TYAMLWriterImpl::NeedsQuotes(std::string_view s) const
{
    if (FOptions->GetQuoteStrings() || s.empty())
        return true;
    const char first = s.front();
    const char last = s.back();
    if (first == ' ' || first == '\t' || last == ' ' || last == '\t')
        return true;
    // Indicators at the start: sequence and set items, keys, flow, anchors, tags, directives,
    // quotes, block headers, comments, document markers.
    switch (first) {
    case '-': case '?': case ':': case ',': case '[': case ']': case '{': case '}': case '#': case '&': case '*':
    case '!': case '|': case '>': case '\'': case '"': case '%': case '@': case '`': case '~':
        return true;
    default:
        break;
    }
    if (s.size() >= 3 && s.substr(0, 3) == "...")
        return true;
    size_t suspicious = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || IsIndicatorChar(c) || SpecialAt(s, i))
            return true;
        if (IsSuspiciousChar(c))
            ++suspicious;
    }
    const size_t length = CharLength(s);
    if (length > 2 && suspicious * 100 / length > 40)
        return true;
    // Only short texts and texts that start like a number can read as another type.
    const bool numberLike = IsDigitChar(first) || first == '+' || first == '.' || first == '$';
    if (!numberLike && s.size() > 9)
        return false;
    if (IsReservedWord(s) || ReadsAsOtherKindInYAML11(s))
        return true;
    std::int64_t i64 = 0;
    double d = 0;
    if (numberLike && (TryStrToInt64(s, i64) || TryStrToFloat(s, d)))
        return true;
    const std::string text(s);
    return DetectScalarType(text, false) != vtString;
}

std::string TYAMLWriterImpl::QuoteString(std::string_view s) const
{
    std::string out;
    AppendQuoted(s, out);
    return out;
}

void TYAMLWriterImpl::AppendQuoted(std::string_view s, std::string& out) const
{
    if (!NeedsQuotes(s)) {
        out.append(s);
        return;
    }
    bool needDouble = false;
    for (size_t i = 0; i < s.size() && !needDouble; ++i) {
        const unsigned char u = static_cast<unsigned char>(s[i]);
        needDouble = u < 0x20 || u == 0x7F || u == '\\' || SpecialAt(s, i) != 0;
    }
    out.reserve(out.size() + s.size() + 8);
    if (!needDouble) {
        out.push_back('\'');
        for (const char c : s) {
            out.push_back(c);
            if (c == '\'')
                out.push_back('\'');
        }
        out.push_back('\'');
        return;
    }
    out.push_back('"');
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (const size_t n = SpecialAt(s, i)) {
            const unsigned char d = static_cast<unsigned char>(s[i + n - 1]);
            char buf[8];
            if (n == 2) {
                if (d == 0x85)
                    out += "\\N";
                else if (d == 0xA0)
                    out += "\\_";
                else {
                    std::snprintf(buf, sizeof buf, "\\x%02X", d);
                    out += buf;
                }
            } else if (static_cast<unsigned char>(s[i]) == 0xEF) {
                const bool bom = static_cast<unsigned char>(s[i + 1]) == 0xBB;
                out += bom ? "\\uFEFF" : d == 0xBE ? "\\uFFFE" : "\\uFFFF";
            } else {
                out += d == 0xA8 ? "\\L" : "\\P";
            }
            i += n - 1;
            continue;
        }
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '\x1B': out += "\\e"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", u);
                out += buf;
            } else {
                out.push_back(c);
            }
            break;
        }
    }
    out.push_back('"');
}

void TYAMLWriterImpl::AppendScalar(const IYAMLValue& value, std::string& out, bool needText) const
{
    const TYAMLValueType kind = value.GetValueType();
    const std::string& raw = value.GetRawValue();
    switch (kind) {
    case vtNull:
        if (!raw.empty() && PlainKeepsText(raw) && DetectScalarType(raw, false) == vtNull)
            out += raw;
        else if (needText || FOptions->GetEmitExplicitNull() || !AnchorOf(value).empty())
            out += "null"; // an anchored null too: "&a" and nothing would take the next line
        return;
    case vtBoolean:
    case vtInteger:
    case vtFloat:
    case vtTimestamp: {
        // The source text when it reads back as this kind; else the kind's own form of the value;
        // else (a text that does not convert) the text as a string.
        if (PlainKeepsText(raw) && DetectScalarType(raw, false) == kind) {
            out += raw;
            return;
        }
        std::string normal;
        try {
            switch (kind) {
            case vtBoolean: normal = value.AsBoolean() ? "true" : "false"; break;
            case vtInteger: normal = std::to_string(value.AsInteger()); break;
            case vtFloat: normal = FloatToYAMLText(value.AsFloat()); break;
            default: normal = FormatISO8601(ParseISO8601(raw, true), true); break;
            }
        } catch (const std::exception&) {
            normal.clear();
        }
        if (!normal.empty() && DetectScalarType(normal, false) == kind) {
            out += normal;
            return;
        }
        AppendQuoted(raw, out);
        return;
    }
    default:
        AppendQuoted(raw, out);
        return;
    }
}

namespace {

// Whether a name can be written as an anchor and read back: one token without flow characters.
bool WritableAnchor(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == ',' || c == '[' || c == ']' || c == '{' || c == '}')
            return false;
    }
    return true;
}

} // namespace

void TYAMLWriterImpl::AppendAnchor(const IYAMLValue& value, std::string& out) const
{
    const std::string& name = AnchorOf(value);
    if (!WritableAnchor(name) || !FAnchors.emplace(name, &value).second)
        return;
    out.push_back('&');
    out += name;
}

const std::string* TYAMLWriterImpl::AliasFor(const IYAMLValue& value) const
{
    const std::string& name = AnchorOf(value);
    if (name.empty())
        return nullptr;
    const auto it = FAnchors.find(name);
    return it != FAnchors.end() && it->second == &value ? &name : nullptr;
}

void TYAMLWriterImpl::AppendTag(const IYAMLValue& value, std::string& out) const
{
    const size_t start = out.size();
    AppendAnchor(value, out);
    if (out.size() == start) {
        AppendTagText(value, out);
        return;
    }
    std::string tag;
    AppendTagText(value, tag);
    if (!tag.empty()) {
        out.push_back(' ');
        out += tag;
    }
}

void TYAMLWriterImpl::AppendTagText(const IYAMLValue& value, std::string& out) const
{
    if (!FOptions->GetEmitTags())
        return;
    const std::string& tag = value.GetTag();
    if (tag.empty())
        return;
    // A tag is one token: one with blanks or line breaks cannot be written; one that is no
    // "!" tag or holds flow characters is written in verbatim form.
    bool flowChars = false;
    for (const char c : tag) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return;
        flowChars = flowChars || c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
    }
    const bool verbatim = tag.size() >= 3 && tag.compare(0, 2, "!<") == 0 && tag.back() == '>';
    if (verbatim || (tag[0] == '!' && !flowChars)) {
        out += tag;
        return;
    }
    if (tag.find('>') != std::string::npos)
        return;
    out += "!<";
    out += tag;
    out += '>';
}

void TYAMLWriterImpl::AppendTagPrefix(const IYAMLValue& value, std::string& out) const
{
    const size_t before = out.size();
    AppendTag(value, out);
    if (out.size() != before)
        out.push_back(' ');
}

void TYAMLWriterImpl::AppendComment(const IYAMLValue& value, std::string& out) const
{
    const std::string& comment = value.GetComment();
    if (comment.empty())
        return;
    // the source's own form while the text is what it said
    if (const std::string& source = CommentSourceOf(value); !source.empty() && CommentTextOf("#" + source) == comment) {
        out += " #";
        AppendSanitizedComment(source, out);
        return;
    }
    out += " # ";
    AppendSanitizedComment(comment, out);
}

bool TYAMLWriterImpl::UsesBlock(const IYAMLValue& value) const
{
    if (value.GetValueType() != vtString || FOptions->GetBlockScalarStyle() == bssNone)
        return false;
    const std::string& s = value.GetRawValue();
    if (s.find('\n') == std::string::npos)
        return false;
    // Texts a block scalar cannot carry exactly go in double quotes: CR line ends (read back as
    // LF), other control characters, the extra YAML line breaks, and texts whose first line with
    // content starts with a blank or tab or follows a line of blanks.
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(s[i]);
        if ((u < 0x20 && u != '\n' && u != '\t') || u == 0x7F)
            return false;
        if (const size_t n = SpecialAt(s, i)) {
            if (static_cast<unsigned char>(s[i + 1]) != 0xA0)
                return false;
            i += n - 1;
        }
    }
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find('\n', pos);
        if (end == std::string::npos)
            end = s.size();
        const std::string_view line(s.data() + pos, end - pos);
        if (!line.empty()) {
            if (line[0] == ' ' || line[0] == '\t')
                return false;
            return true;
        }
        pos = end + 1;
    }
    return false; // line breaks only
}

char TYAMLWriterImpl::ChompFor(std::string_view text) const
{
    size_t breaks = 0;
    while (breaks < text.size() && text[text.size() - 1 - breaks] == '\n')
        ++breaks;
    if (breaks == 0)
        return '-';
    if (breaks == 1)
        return FOptions->GetBlockChompingIndicator() == bciKeep ? '+' : '\0';
    return '+';
}

void TYAMLWriterImpl::EmitBlockScalar(std::string_view text, int contentCol)
{
    // The content lines: the text without its last line break, split at LF.
    std::string_view body = text;
    if (!body.empty() && body.back() == '\n')
        body.remove_suffix(1);
    size_t pos = 0;
    for (;;) {
        size_t end = body.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = body.size();
        BeginLine(contentCol);
        FLine.append(body.substr(pos, end - pos));
        EndLine();
        if (last)
            break;
        pos = end + 1;
    }
    FBlockCol = contentCol;
}

// ---------------------------------------------------------------------------------------------
// Flow

bool TYAMLWriterImpl::FlowPossible(const IYAMLValuePtr& value, int depth) const
{
    if (depth > 64)
        return false;
    const TYAMLValueType t = value->GetValueType();
    if (t == vtSet)
        return false;
    // merge keys are written in block form, where each stands on its line
    if (t == vtMapping) {
        const auto* m = dynamic_cast<const TYAMLMapping*>(value.get());
        if (m ? m->GetMergeKeys() != nullptr : value->AsMapping()->GetMergeKeys() != nullptr)
            return false;
    }
    bool ok = true;
    if (t == vtMapping)
        ForEachPair(value, [&](const std::string&, const IYAMLValuePtr& v) { ok = ok && FlowPossible(v, depth + 1); });
    else if (t == vtSequence)
        ForEachItem(value, [&](const IYAMLValuePtr& v) { ok = ok && FlowPossible(v, depth + 1); });
    return ok;
}

namespace {

// The lists of places of a collection, without unfolding the lines it keeps as one text.
const TYAMLCommentPlaces* StoredPlaces(const IYAMLValue* value)
{
    if (const auto* t = CollectionCast<const TYAMLCollection>(value))
        return t->PlacesAsStored();
    const auto* c = CollectionCast<const IYAMLCollection>(value);
    return c ? c->GetCommentPlaces() : nullptr;
}

// Whether a collection keeps the lines before it as one text.
bool KeepsLines(const IYAMLValue* value)
{
    std::string_view lines;
    std::size_t apart = 0;
    const auto* t = CollectionCast<const TYAMLCollection>(value);
    return t && t->LinesBefore(lines, apart);
}

// Whether an entry of the collection, at any depth, carries a comment (which flow text cannot).
bool CommentsInside(const IYAMLValuePtr& value, int depth)
{
    if (depth > 64)
        return true;
    bool found = false;
    const auto check = [&](const IYAMLValuePtr& v) {
        if (found || !v)
            return;
        if (!v->GetComment().empty()) {
            found = true;
            return;
        }
        if (const auto* c = CollectionCast<const IYAMLCollection>(v.get())) {
            const TYAMLCommentPlaces* places = StoredPlaces(v.get());
            found = c->HasComments() || KeepsLines(v.get()) || (places && !places->Empty()) || CommentsInside(v, depth + 1);
        }
    };
    if (const TYAMLCommentPlaces* stored = StoredPlaces(value.get())) {
        const TYAMLCommentPlaces& places = *stored;
        if (!places.BeforeKey.empty() || !places.BeforeItem.empty() || !places.After.empty() || !places.AfterAlias.empty())
            return true;
    }
    const TYAMLValueType t = value->GetValueType();
    if (t == vtMapping)
        ForEachPair(value, [&](const std::string&, const IYAMLValuePtr& v) { check(v); });
    else if (t == vtSequence || t == vtSet)
        ForEachItem(value, check);
    return found;
}

} // namespace

bool TYAMLWriterImpl::KeepsItsLine(const IYAMLValuePtr& value) const
{
    return !value->GetComment().empty() && IsCollectionType(value->GetValueType()) && FlowPossible(value, 0)
        && !CommentsInside(value, 0);
}

bool TYAMLWriterImpl::FlowChosen(const IYAMLValuePtr& value) const
{
    if (KeepsItsLine(value))
        return true;
    const TYAMLOutputFormat format = FOptions->GetFormat();
    if (format == yofBlock || value->GetCount() == 0)
        return false;
    const TYAMLValueType t = value->GetValueType();
    if (t == vtSet || ContainsSet(value, 0))
        return false;
    if (format == yofFlow)
        return FlowPossible(value, 0);
    if ((t == vtSequence && value->GetCount() >= 6) || (t == vtMapping && value->GetCount() >= 4))
        return false;
    const auto simple = [](const IYAMLValuePtr& v) {
        switch (v->GetValueType()) {
        case vtNull: case vtBoolean: case vtInteger: case vtFloat: case vtString: return true;
        default: return false;
        }
    };
    bool ok = true;
    if (t == vtMapping)
        ForEachPair(value, [&](const std::string&, const IYAMLValuePtr& v) { ok = ok && simple(v); });
    else
        ForEachItem(value, [&](const IYAMLValuePtr& v) { ok = ok && simple(v); });
    return ok;
}

void TYAMLWriterImpl::AppendFlow(const IYAMLValuePtr& value, std::string& out, int depth) const
{
    const TYAMLValueType t = value->GetValueType();
    if (t == vtMapping) {
        if (value->GetCount() == 0) {
            out += "{}";
            return;
        }
        out.push_back('{');
        bool first = true;
        ForEachPair(value, [&](const std::string& key, const IYAMLValuePtr& v) {
            if (!first)
                out += ", ";
            first = false;
            AppendQuoted(key, out);
            out += ": ";
            if (const std::string* alias = AliasFor(*v)) {
                out.push_back('*');
                out += *alias;
                return;
            }
            AppendTagPrefix(*v, out);
            if (IsCollectionType(v->GetValueType()))
                AppendFlow(v, out, depth + 1);
            else
                AppendScalar(*v, out, true);
        });
        out.push_back('}');
        return;
    }
    if (value->GetCount() == 0) {
        out += "[]";
        return;
    }
    out.push_back('[');
    bool first = true;
    ForEachItem(value, [&](const IYAMLValuePtr& v) {
        if (!first)
            out += ", ";
        first = false;
        if (const std::string* alias = AliasFor(*v)) {
            out.push_back('*');
            out += *alias;
            return;
        }
        AppendTagPrefix(*v, out);
        if (IsCollectionType(v->GetValueType()))
            AppendFlow(v, out, depth + 1);
        else
            AppendScalar(*v, out, true);
    });
    out.push_back(']');
}

// ---------------------------------------------------------------------------------------------
// Structure

bool TYAMLWriterImpl::AppendEmptyTagged(const IYAMLValue& value, std::string& out) const
{
    if (value.GetCount() != 0)
        return false;
    const TYAMLValueType t = value.GetValueType();
    if (t == vtSet) {
        // A set's kind rides on its tag: "!!set {}" whatever other tag it had.
        out += "!!set {}";
        return true;
    }
    if (t != vtSequence && t != vtMapping)
        return false;
    const size_t before = out.size();
    AppendTag(value, out);
    if (out.size() == before)
        return false; // an untagged empty collection follows the block rules
    out += t == vtSequence ? " []" : " {}";
    return true;
}

void TYAMLWriterImpl::EmitDocument(const IYAMLDocumentPtr& doc)
{
    if (!doc)
        throw EArgumentNilException("Parameter document cannot be nil");
    FDepth = 0;
    const bool yamlDirective = FOptions->GetEmitYAMLDirective();
    const bool tagDirectives = FOptions->GetEmitTagDirectives();
    if (yamlDirective) {
        FLine = "%YAML " + doc->GetVersion()->ToString();
        EndLine();
    }
    if (tagDirectives) {
        const auto* concrete = dynamic_cast<const TYAMLDocument*>(doc.get());
        if (!concrete || concrete->HasTagDirectives()) {
            for (const IYAMLTagDirectivePtr& d : doc->GetTagDirectives()) {
                if (!d)
                    continue;
                const bool standard = (d->GetPrefix() == "!" && d->GetHandle() == "!") ||
                                      (d->GetPrefix() == "!!" && d->GetHandle() == "tag:yaml.org,2002:");
                if (standard)
                    continue;
                FLine = "%TAG " + d->ToString();
                EndLine();
            }
        }
    }
    if (FOptions->GetEmitDocumentMarkers() || tagDirectives || yamlDirective) {
        FLine = "---";
        EndLine();
    }
    EmitValue(doc->GetRoot(), 0);
    if (FOptions->GetEmitDocumentMarkers()) {
        FLine = "...";
        EndLine();
    }
}

void TYAMLWriterImpl::EmitValue(const IYAMLValuePtr& value, int col)
{
    if (!value) {
        BeginLine(col);
        EndLine();
        return;
    }
    if (const std::string* alias = AliasFor(*value)) {
        BeginLine(col);
        FLine.push_back('*');
        FLine += *alias;
        EndLine();
        return;
    }
    const TYAMLValueType t = value->GetValueType();
    if (IsCollectionType(t)) {
        BeginLine(col);
        if (AppendEmptyTagged(*value, FLine)) {
            AppendComment(*value, FLine);
            EndLine();
            return;
        }
        // A tag of a collection stands on its own line before it.
        std::string tag;
        AppendTag(*value, tag);
        if (!tag.empty()) {
            BeginLine(col);
            FLine += tag;
            EndLine();
        }
        EmitCollectionAt(value, col);
        return;
    }
    BeginLine(col);
    AppendTagPrefix(*value, FLine);
    AppendScalar(*value, FLine, false);
    AppendComment(*value, FLine);
    EndLine();
}

void TYAMLWriterImpl::EmitCollectionAt(const IYAMLValuePtr& value, int col)
{
    switch (value->GetValueType()) {
    case vtMapping: EmitMapping(value, col); break;
    case vtSequence: EmitSequence(value, col); break;
    case vtSet: EmitSet(value, col); break;
    default: EmitValue(value, col); break;
    }
}

namespace {

const TYAMLCommentPlaces* PlacesOf(const IYAMLValuePtr& value)
{
    return StoredPlaces(value.get());
}

// Whether the source lines still stand for these comment texts (a caller may have changed them).
bool SourceMatches(const TYAMLStrings& source, const TYAMLStrings* texts)
{
    std::size_t n = 0;
    for (const std::string& line : source) {
        const std::string text = CommentTextOf(line);
        if (text.empty())
            continue;
        if (!texts || n >= texts->size() || (*texts)[n] != text)
            return false;
        ++n;
    }
    return n == (texts ? texts->size() : 0);
}

} // namespace

void TYAMLWriterImpl::EmitSourceLines(const TYAMLStrings& lines, int col)
{
    // Right after a block scalar a line as deep as its content would read as content.
    const int blockCol = FBlockCol;
    for (const std::string& line : lines)
        EmitSourceLine(line, col, blockCol);
}

void TYAMLWriterImpl::EmitSourceLines(std::string_view lines, int col)
{
    const int blockCol = FBlockCol;
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        EmitSourceLine(lines.substr(at, end - at), col, blockCol);
        if (end == lines.size())
            break;
        at = end + 1;
    }
}

void TYAMLWriterImpl::EmitSourceLine(std::string_view line, int col, int blockCol)
{
    std::size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ')
        ++indent;
    if (indent >= line.size() || line[indent] != '#' || line.find_first_of("\r\n") != std::string_view::npos) {
        // not a comment line as the reader gives them: written as a comment text
        BeginLine(col);
        FLine += "# ";
        AppendSanitizedComment(CommentTextOf(std::string(line)), FLine);
    } else if (blockCol >= 0 && static_cast<int>(indent) >= blockCol) {
        BeginLine(std::min(col, blockCol - 1));
        FLine.append(line.substr(indent));
    } else {
        FLine.assign(line);
    }
    EndLine();
}

void TYAMLWriterImpl::EmitKeyLines(const IYAMLValuePtr& mapping, const std::string& key, int col)
{
    if (const TYAMLCommentPlaces* places = PlacesOf(mapping))
        if (const TYAMLStrings* lines = places->LinesBeforeKey(key))
            EmitSourceLines(*lines, col);
}

void TYAMLWriterImpl::EmitTrailingLines(const IYAMLValuePtr& collection, int col)
{
    if (const TYAMLCommentPlaces* places = PlacesOf(collection); places && !places->After.empty())
        EmitSourceLines(places->After, col);
}

bool TYAMLWriterImpl::EmitCommentLines(const IYAMLValuePtr& collection, int col, bool allowGap)
{
    auto* c = CollectionCast<IYAMLCollection>(collection.get());
    if (!c)
        return false;
    std::string_view kept;
    std::size_t keptApart = 0;
    if (const auto* t = c->LibraryCollection(); t && t->LinesBefore(kept, keptApart)) {
        // lines kept as the reader found them: their texts are read from them
        const std::size_t count = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), '\n')) + 1;
        if (!allowGap || keptApart == 0 || keptApart > count) {
            EmitSourceLines(kept, col);
            return false;
        }
        // the blank line that parted the first lines from the node stays
        std::size_t split = kept.size();
        for (std::size_t n = 0, at = 0; n < keptApart; ++n, at = split + 1)
            split = std::min(kept.find('\n', at), kept.size());
        EmitSourceLines(kept.substr(0, split), col);
        BeginLine(0);
        EndLine();
        if (split < kept.size())
            EmitSourceLines(kept.substr(split + 1), col);
        return true;
    }
    if (const TYAMLCommentPlaces* places = c->GetCommentPlaces(); places && !places->Before.empty()
        && SourceMatches(places->Before, c->HasComments() ? &c->GetComments() : nullptr)) {
        const std::size_t apart = places->BeforeApart;
        if (!allowGap || apart == 0 || apart > places->Before.size()) {
            EmitSourceLines(places->Before, col);
            return false;
        }
        // the blank line that parted the first lines from the node stays
        const auto split = places->Before.begin() + static_cast<std::ptrdiff_t>(apart);
        EmitSourceLines(TYAMLStrings(places->Before.begin(), split), col);
        BeginLine(0);
        EndLine();
        EmitSourceLines(TYAMLStrings(split, places->Before.end()), col);
        return true;
    }
    if (!c->HasComments())
        return false;
    for (const std::string& line : c->GetComments())
        EmitHashLine(line, col);
    return false;
}

void TYAMLWriterImpl::EmitHashLine(std::string_view text, int col)
{
    BeginLine(col);
    FLine += "# ";
    AppendSanitizedComment(text, FLine);
    EndLine();
}

void TYAMLWriterImpl::EmitOwnCommentLine(const IYAMLValuePtr& collection, int col)
{
    const std::string& comment = collection->GetComment();
    if (!comment.empty())
        EmitHashLine(comment, col);
}

bool TYAMLWriterImpl::EmitOnOneLine(const IYAMLValuePtr& collection, int col, std::string_view empty)
{
    if (collection->GetCount() == 0) {
        BeginLine(col);
        FLine += empty;
        AppendComment(*collection, FLine);
        EndLine();
        return true;
    }
    if (!FlowChosen(collection))
        return false;
    BeginLine(col);
    AppendFlow(collection, FLine, 0);
    AppendComment(*collection, FLine);
    EndLine();
    return true;
}

template <typename F>
void TYAMLWriterImpl::ForEachWrittenPair(const IYAMLValuePtr& mapping, F&& f)
{
    const auto* concrete = dynamic_cast<const TYAMLMapping*>(mapping.get());
    if (concrete && !concrete->GetMergeKeys()) {
        ForEachPair(mapping, f);
        return;
    }
    const IYAMLMappingPtr m = mapping->IsMapping() ? mapping->AsMapping() : nullptr;
    const TYAMLMergeKeys* merges = m ? m->GetMergeKeys() : nullptr;
    if (!merges) {
        ForEachPair(mapping, f);
        return;
    }
    // the keys as the text wrote them, the merge keys among them; then the keys added since,
    // and the merged ones that now hold another value than the merge gives
    std::unordered_set<std::string> written;
    std::size_t source = 0;
    for (const std::string& key : merges->Order) {
        if (key == "<<") {
            if (source < merges->Sources.size() && merges->Sources[source]) {
                FMergeKey = true;
                try {
                    f(key, merges->Sources[source]);
                } catch (...) {
                    FMergeKey = false;
                    throw;
                }
                FMergeKey = false;
            }
            ++source;
            continue;
        }
        if (!m->ContainsKey(key) || !written.insert(key).second)
            continue;
        f(key, m->GetValue(key));
    }
    for (int i = 0; i < m->GetCount(); ++i) {
        const std::string& key = m->GetKey(i);
        if (written.count(key))
            continue;
        const IYAMLValuePtr value = m->GetValue(key);
        if (SameMergedValue(value, merges->Merged(key)))
            continue;
        f(key, value);
    }
}

void TYAMLWriterImpl::AppendKeyLineComment(const IYAMLValuePtr& mapping, const std::string& key, std::string& out) const
{
    if (!mapping)
        return;
    if (const TYAMLCommentPlaces* places = PlacesOf(mapping))
        if (const std::string* source = places->CommentAfterAlias(key)) {
            out += " #";
            AppendSanitizedComment(*source, out);
        }
}

void TYAMLWriterImpl::EmitMapping(const IYAMLValuePtr& mapping, int col, bool lines)
{
    Enter();
    if (lines)
        EmitCommentLines(mapping, col);
    if (!EmitOnOneLine(mapping, col, "{}")) {
        EmitOwnCommentLine(mapping, col);
        const TPairLayout layout{col, std::string_view(), col, col + FIndentSize, col + FIndentSize, col + FIndentSize};
        ForEachWrittenPair(mapping, [&](const std::string& key, const IYAMLValuePtr& v) {
            EmitKeyLines(mapping, key, col);
            EmitPair(key, v, layout, false, mapping);
        });
    }
    EmitTrailingLines(mapping, col);
    Leave();
}

void TYAMLWriterImpl::EmitPair(const std::string& key, const IYAMLValuePtr& value, const TPairLayout& layout, bool inItem,
                               const IYAMLValuePtr& mapping)
{
    const bool mergeKey = std::exchange(FMergeKey, false);
    BeginLine(layout.LineCol);
    FLine += layout.Prefix;
    if (mergeKey)
        FLine += key;
    else
        AppendQuoted(key, FLine);
    if (!value) {
        FLine += ": ";
        EndLine();
        return;
    }
    if (const std::string* alias = AliasFor(*value)) {
        FLine += ": *";
        FLine += *alias;
        AppendKeyLineComment(mapping, key, FLine);
        EndLine();
        return;
    }
    // A comment the key's line kept, where the value (written in full: the first place of an
    // anchor that an alias named there before) carries none of its own.
    const auto keyLineComment = [&] {
        if (value->GetComment().empty())
            AppendKeyLineComment(mapping, key, FLine);
    };
    const TYAMLValueType t = value->GetValueType();
    if (t == vtSequence || t == vtSet || t == vtMapping) {
        {
            const size_t keyEnd = FLine.size();
            FLine += ": ";
            if (AppendEmptyTagged(*value, FLine)) {
                AppendComment(*value, FLine);
                EndLine();
                return;
            }
            FLine.resize(keyEnd);
        }
        // A collection with a comment of its own stays on the key's line with the comment after
        // it, where the reader finds it again.
        const bool flow = KeepsItsLine(value) || ((t != vtMapping || !inItem) && FlowChosen(value));
        if (flow) {
            // the collection's comment lines go above the key's line
            if (const auto* c = CollectionCast<const IYAMLCollection>(value.get());
                c && (c->HasComments() || KeepsLines(c) || StoredPlaces(c))) {
                std::string keyLine = std::move(FLine);
                EmitCommentLines(value, layout.Prefix == "- " ? layout.LineCol : layout.KeyCol);
                FLine = std::move(keyLine);
            }
            FLine += ": ";
            AppendTagPrefix(*value, FLine);
            AppendFlow(value, FLine, 0);
            AppendComment(*value, FLine);
            keyLineComment();
            EndLine();
            return;
        }
        FLine.push_back(':');
        std::string tag;
        AppendTag(*value, tag);
        if (!tag.empty()) {
            FLine.push_back(' ');
            FLine += tag;
        }
        AppendKeyLineComment(mapping, key, FLine);
        EndLine();
        // Only "- " items may stand in the key's own column; "? " items, "[]" and the
        // set's "!!set {}" must stand deeper.
        const int deeper = std::max(layout.SeqCol, layout.KeyCol + 1);
        if (t == vtMapping)
            EmitMapping(value, layout.MapCol);
        else if (t == vtSet)
            EmitSet(value, deeper);
        else
            EmitSequence(value, value->GetCount() == 0 ? deeper : layout.SeqCol);
        return;
    }
    FLine += ": ";
    AppendTagPrefix(*value, FLine);
    if (UsesBlock(*value)) {
        FLine.push_back('|');
        if (const char chomp = ChompFor(value->GetRawValue()))
            FLine.push_back(chomp);
        AppendComment(*value, FLine);
        keyLineComment();
        EndLine();
        EmitBlockScalar(value->GetRawValue(), layout.BlockCol);
        return;
    }
    AppendScalar(*value, FLine, false);
    AppendComment(*value, FLine);
    keyLineComment();
    // a key of the document's root that holds nothing ends at its colon ("matches:")
    if (layout.LineCol == 0 && !inItem && t == vtNull && FLine.size() > 2 && FLine.compare(FLine.size() - 2, 2, ": ") == 0)
        FLine.pop_back();
    EndLine();
}

void TYAMLWriterImpl::EmitSequence(const IYAMLValuePtr& sequence, int col)
{
    Enter();
    // The comment lines before the first item read back as the sequence's own: of those lines
    // and the item's, only one group may stand apart by a blank line (the sequence's first).
    bool gapFree = !EmitCommentLines(sequence, col);
    if (!EmitOnOneLine(sequence, col, "[]")) {
        EmitOwnCommentLine(sequence, col);
        const int next = col + FIndentSize;
        // The lines before an item; a node standing in the list more than once (an alias) has
        // the lines of each place in turn.
        std::unordered_map<const IYAMLValue*, std::size_t> placesMet;
        const auto emitLinesBefore = [&](const IYAMLValuePtr& item) {
            const TYAMLCommentPlaces* places = PlacesOf(sequence);
            if (!places)
                return;
            std::size_t skip = placesMet[item.get()]++;
            for (const auto& [node, lines] : places->BeforeItem) {
                if (node != item.get())
                    continue;
                if (skip-- == 0) {
                    EmitSourceLines(lines, col);
                    return;
                }
            }
        };
        ForEachItem(sequence, [&](const IYAMLValuePtr& item) {
            const bool itemGap = gapFree;
            gapFree = true;
            if (!item) {
                BeginLine(col);
                FLine += "- ";
                EndLine();
                return;
            }
            if (const std::string* alias = AliasFor(*item)) {
                emitLinesBefore(item);
                BeginLine(col);
                FLine += "- *";
                FLine += *alias;
                EndLine();
                return;
            }
            const TYAMLValueType t = item->GetValueType();
            if (IsCollectionType(t)) {
                BeginLine(col);
                FLine += "- ";
                if (AppendEmptyTagged(*item, FLine)) {
                    AppendComment(*item, FLine);
                    EndLine();
                    return;
                }
            }
            std::string tag;
            AppendTag(*item, tag);
            if (tag.empty() && IsCollectionType(t) && KeepsItsLine(item)) {
                // an item with a comment of its own: on the dash's line, the comment after it
                EmitCommentLines(item, col, itemGap);
                BeginLine(col);
                FLine += "- ";
                AppendFlow(item, FLine, 0);
                AppendComment(*item, FLine);
                EndLine();
                return;
            }
            if (t == vtSequence || t == vtSet) {
                BeginLine(col);
                FLine.push_back('-');
                if (!tag.empty()) {
                    FLine.push_back(' ');
                    FLine += tag;
                }
                EndLine();
                EmitCollectionAt(item, next);
                return;
            }
            if (t == vtMapping) {
                const TYAMLCommentPlaces* own = StoredPlaces(item.get());
                const bool onDash = own && !own->OnDash.empty();
                if (!tag.empty() || onDash) {
                    // the item's comment lines stand before its dash, as those of an item
                    // without anchor or tag (the dash's own line parts them from its keys in
                    // the source: no blank line for that); the dash's comment stays on its line
                    EmitCommentLines(item, col, false);
                    BeginLine(col);
                    FLine += "- ";
                    FLine += tag;
                    if (onDash) {
                        if (!tag.empty())
                            FLine.push_back(' ');
                        FLine.push_back('#');
                        AppendSanitizedComment(own->OnDash, FLine);
                    }
                    EndLine();
                    EmitMapping(item, next, false);
                } else if (item->GetCount() == 0) {
                    EmitCommentLines(item, col, itemGap);
                    BeginLine(col);
                    FLine += "- {}";
                    AppendComment(*item, FLine);
                    EndLine();
                } else {
                    EmitMappingItem(item, col, itemGap);
                }
                return;
            }
            emitLinesBefore(item);
            BeginLine(col);
            FLine += "- ";
            if (!tag.empty()) {
                FLine += tag;
                FLine.push_back(' ');
            }
            if (UsesBlock(*item)) {
                FLine.push_back('|');
                if (const char chomp = ChompFor(item->GetRawValue()))
                    FLine.push_back(chomp);
                AppendComment(*item, FLine);
                EndLine();
                EmitBlockScalar(item->GetRawValue(), next);
                return;
            }
            AppendScalar(*item, FLine, false);
            AppendComment(*item, FLine);
            EndLine();
        });
    }
    EmitTrailingLines(sequence, col);
    Leave();
}

void TYAMLWriterImpl::EmitMappingItem(const IYAMLValuePtr& mapping, int col, bool allowGap)
{
    Enter();
    // The item's comment lines stand before its dash; the reader gives them back to this mapping.
    EmitCommentLines(mapping, col, allowGap);
    EmitOwnCommentLine(mapping, col);
    const int keyCol = col + 2;
    const int deep = std::max(col + 2 * FIndentSize, keyCol + 1);
    const TPairLayout firstLayout{col, "- ", keyCol, std::max(col + FIndentSize, keyCol), deep, deep};
    const TPairLayout laterLayout{col, "  ", keyCol, std::max(col + 2 * FIndentSize, keyCol), deep, deep};
    bool first = true;
    ForEachWrittenPair(mapping, [&](const std::string& key, const IYAMLValuePtr& v) {
        EmitKeyLines(mapping, key, first ? col : keyCol);
        EmitPair(key, v, first ? firstLayout : laterLayout, true, mapping);
        first = false;
    });
    EmitTrailingLines(mapping, keyCol);
    Leave();
}

void TYAMLWriterImpl::EmitSet(const IYAMLValuePtr& set, int col)
{
    Enter();
    EmitCommentLines(set, col);
    if (set->GetCount() == 0) {
        // "[]" would read back as a sequence.
        BeginLine(col);
        FLine += "!!set {}";
        EndLine();
    } else {
        EmitOwnCommentLine(set, col);
        const int next = col + FIndentSize;
        ForEachItem(set, [&](const IYAMLValuePtr& member) {
            BeginLine(col);
            if (const std::string* alias = member ? AliasFor(*member) : nullptr) {
                FLine += "? *";
                FLine += *alias;
                EndLine();
                return;
            }
            if (member && IsCollectionType(member->GetValueType())) {
                FLine.push_back('?');
                EndLine();
                EmitValue(member, next);
                return;
            }
            FLine += "? ";
            if (member) {
                AppendTagPrefix(*member, FLine);
                AppendScalar(*member, FLine, true);
                AppendComment(*member, FLine);
            } else {
                FLine += "null";
            }
            EndLine();
        });
    }
    Leave();
}

} // namespace Orvane::YAML
