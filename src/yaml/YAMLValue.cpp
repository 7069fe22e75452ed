// The node base (scalars) and the common side of the collections.
#include "YAMLClasses.h"
#include "YAMLTagInfo.h"
#include "YAMLUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "YAMLPath.h"

namespace Orvane::YAML {

namespace {
// Returned by reference from AsString for a null value, so the reference stays valid after the
// call.
const std::string kEmpty;

// Accepts the YAML spellings with a leading dot and the bare ones, each compared
// case-insensitively: ".NaN" gives NaN, "-inf" and "-.Inf" give negative infinity. On false, value
// is left untouched.
bool IsFloatSpecial(std::string_view t, double& value)
{
    if (SameText(t, ".nan") || SameText(t, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (SameText(t, ".inf") || SameText(t, "+.inf") || SameText(t, "inf") || SameText(t, "+inf")) {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (SameText(t, "-.inf") || SameText(t, "-inf")) {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    return false;
}

[[noreturn]] void ThrowNotInteger(const std::string& raw)
{
    throw EConvertError("'" + raw + "' is not a valid integer value");
}

// Reads an integer scalar in four forms: "0x" hex, "0o" octal, "0b" binary, or signed or unsigned
// decimal. Each form needs at least one character after its prefix, since each prefix check
// requires three characters.
std::int64_t ConvertInteger(const std::string& raw)
{
    const std::string_view t = TrimView(raw);
    // A blank or whitespace-only text gives 0 instead of throwing.
    if (t.empty())
        return 0;
    if (t.size() >= 3 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        std::string_view digits = t.substr(2);
        // Leading zeros are stripped down to one digit, so "0x00000000FF" still passes the
        // eight-digit limit below, while "0x" followed by nine significant digits throws.
        while (digits.size() > 1 && digits[0] == '0')
            digits.remove_prefix(1);
        if (digits.size() > 8)
            ThrowNotInteger(raw);
        std::uint32_t v = 0;
        for (const char c : digits) {
            if (!IsHexDigitChar(c))
                ThrowNotInteger(raw);
            // Or-ing 0x20 lowercases an ASCII letter, so 'F' and 'f' both map to 15.
            const int d = IsDigitChar(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        // The 32-bit pattern is read as signed: "0x7FFFFFFF" gives 2147483647 and "0xFFFFFFFF"
        // gives -1.
        return static_cast<std::int32_t>(v);
    }
    // No digit count is checked here; "0o17" gives 15 and "0b101" gives 5, and any character
    // outside the base throws with that character named.
    if (t.size() >= 3 && t[0] == '0' && (t[1] == 'o' || t[1] == 'O' || t[1] == 'b' || t[1] == 'B')) {
        const bool octal = t[1] == 'o' || t[1] == 'O';
        std::uint64_t v = 0;
        for (const char c : t.substr(2)) {
            const bool ok = octal ? IsOctalDigitChar(c) : IsBinaryDigitChar(c);
            if (!ok)
                throw EConvertError(std::string(octal ? "Invalid octal digit \"" : "Invalid binary digit \"") +
                                    std::string(1, c) + "\" in value \"" + raw + "\"");
            v = v * (octal ? 8 : 2) + static_cast<std::uint64_t>(c - '0');
        }
        return static_cast<std::int64_t>(v);
    }
    std::int64_t v = 0;
    // A text with a sign goes straight to the signed parser, so "-5" gives -5.
    if (t[0] == '+' || t[0] == '-') {
        if (!TryStrToInt64(t, v))
            ThrowNotInteger(raw);
        return v;
    }
    // An unsigned text of 13 or more characters that is all decimal digits is tried as unsigned
    // 64-bit. A value above the signed maximum therefore comes back as its bit pattern;
    // "18446744073709551615" gives -1. Otherwise the text falls through to the signed parse.
    if (t.size() >= 13) {
        std::uint64_t u = 0;
        bool decimal = true;
        for (const char c : t)
            decimal = decimal && IsDigitChar(c);
        if (decimal && TryStrToUInt64(t, u))
            return static_cast<std::int64_t>(u);
    }
    if (!TryStrToInt64(t, v))
        ThrowNotInteger(raw);
    return v;
}

// Release queue of the thread: while it is set, children of a collection being destroyed go
// into it instead of being destroyed in place, so a deep tree is freed by one loop.
thread_local std::vector<IYAMLValuePtr>* tReleaseQueue = nullptr;
} // namespace

// ---------------------------------------------------------------------------------------------
// TYAMLValue

const std::string& TYAMLValue::NoText()
{
    // A function-local static gives callers a reference that outlives the call.
    static const std::string empty;
    return empty;
}

// The raw text is ignored here; the scalar subclass stores it. A non-empty tag keeps both its text
// and its parsed info.
TYAMLValue::TYAMLValue(const IYAMLValuePtr& parent, TYAMLValueType valueType, const std::string& /*rawValue*/,
                       const std::string& tag)
    : FValueType(valueType), FParent(parent)
{
    if (!tag.empty()) {
        // Extras() is called before FExtras is dereferenced on the next line. An untagged value
        // never reaches it.
        Extras().Tag = tag;
        FExtras->TagInfo = TYAMLTagInfoFactory::ParseTag(tag);
    }
}

// Mirrors the text-tag constructor in reverse: the info is kept, and its ToString() becomes the
// stored tag text.
TYAMLValue::TYAMLValue(const IYAMLValuePtr& parent, TYAMLValueType valueType, const std::string& /*rawValue*/,
                       const IYAMLTagInfoPtr& tagInfo)
    : FValueType(valueType), FParent(parent)
{
    if (tagInfo) {
        Extras().TagInfo = tagInfo;
        FExtras->Tag = tagInfo->ToString();
    }
}

std::shared_ptr<TYAMLValue> TYAMLValue::Create(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue,
                                               const std::string& tag)
{
    // allocate_shared puts the control block and the scalar in one allocation drawn from
    // TNodeAllocator. Every node made here is a TYAMLScalar, whatever valueType says.
    return std::allocate_shared<TYAMLScalar>(TNodeAllocator<TYAMLScalar>(), parent, valueType, std::move(rawValue), tag);
}

std::shared_ptr<TYAMLValue> TYAMLValue::Create(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue,
                                               const IYAMLTagInfoPtr& tagInfo)
{
    return std::allocate_shared<TYAMLScalar>(TNodeAllocator<TYAMLScalar>(), parent, valueType, std::move(rawValue), tagInfo);
}

std::shared_ptr<TYAMLValue> TYAMLValue::CreateNull()
{
    // It has no parent, raw text or tag, so the scalar constructor never calls ValidateTag for it.
    return std::allocate_shared<TYAMLScalar>(TNodeAllocator<TYAMLScalar>(), nullptr, vtNull, std::string(), std::string());
}

// ---------------------------------------------------------------------------------------------
// TYAMLEntry

const IYAMLValuePtr& TYAMLEntry::NoNode()
{
    static const IYAMLValuePtr none;
    return none;
}

// Text up to InlineMax bytes is held inside the entry. Longer text goes into a separate block,
// whose size is written at byte offset 4 and whose pointer at byte offset 8 of FBytes.
void TYAMLEntry::SetText(TYAMLValueType valueType, std::string_view text, bool store)
{
    if (text.size() <= InlineMax) {
        SetInline(valueType, text);
        return;
    }
    // The size field is 32 bits wide, so longer text throws std::length_error before anything is
    // allocated.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("scalar text too long");
    // Only blocks the pool can serve use it. Larger ones come from operator new, and the form
    // written below tells FreeBlock which release to use.
    store = store && text.size() <= NodePool::MaxPooled;
    char* block = static_cast<char*>(store ? NodePool::Allocate(text.size()) : ::operator new(text.size()));
    std::memcpy(block, text.data(), text.size());
    // Clears the whole buffer first, so every byte not written below is zero.
    std::memset(FBytes, 0, sizeof FBytes);
    SetTag(valueType, store ? fStoreBlock : fHeapBlock);
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(FBytes + 4, &size, sizeof size);
    std::memcpy(FBytes + 8, &block, sizeof block);
}

void TYAMLEntry::FreeBlock() noexcept
{
    // The release must match the allocation SetText chose, which is recorded in the form tag.
    if (Form() == fStoreBlock)
        NodePool::Free(BlockData());
    else
        ::operator delete(BlockData());
}

// Turns a value entry into a node in place. Later calls return the same node.
const IYAMLValuePtr& TYAMLEntry::MakeNode(const IYAMLValuePtr& owner)
{
    if (!HasNode()) {
        // The text is copied into the new scalar before Destroy runs, because ValueText() reads
        // the entry's own bytes or block, which Destroy frees.
        IYAMLValuePtr node = TYAMLValue::Create(owner, Type(), std::string(ValueText()));
        Destroy();
        // Placement new builds the shared pointer in FNode's storage, over the entry just
        // destroyed.
        new (&FNode) IYAMLValuePtr(std::move(node));
    }
    return FNode;
}

// ---------------------------------------------------------------------------------------------
// TYAMLScalar

TYAMLScalar::TYAMLScalar(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue, const std::string& tag)
    : TYAMLValue(parent, valueType, rawValue, tag), FRawValue(std::move(rawValue))
{
    if (!tag.empty())
        ValidateTag();
}

TYAMLScalar::TYAMLScalar(const IYAMLValuePtr& parent, TYAMLValueType valueType, std::string rawValue,
                         const IYAMLTagInfoPtr& tagInfo)
    : TYAMLValue(parent, valueType, rawValue, tagInfo), FRawValue(std::move(rawValue))
{
    if (tagInfo)
        ValidateTag();
}

// Checks the raw text against a standard tag and sets the value type to match. An unrecognised tag
// leaves the type as given.
void TYAMLScalar::ValidateTag()
{
    // A collection keeps its kind whatever its tag says: a sequence that claimed to be a
    // string would be written as an empty scalar and lose its items.
    if (IsCollectionType(FValueType))
        return;
    // With no parsed info, only the tag text is compared, and only to the "!!" form. With info,
    // the resolved tag may be in the "!!" or the long form, and the original text in the "!!"
    // form. All comparisons ignore case.
    const auto matches = [this](const char* name) {
        const std::string shortName = std::string("!!") + name;
        const std::string longName = std::string("tag:yaml.org,2002:") + name;
        const IYAMLTagInfoPtr info = GetTagInfo();
        if (!info)
            return SameText(GetTag(), shortName);
        const std::string& resolved = info->GetResolvedTag();
        const std::string& original = info->GetOriginalText();
        return SameText(resolved, shortName) || SameText(original, shortName) || SameText(resolved, longName);
    };
    if (matches("str")) {
        FValueType = vtString;
    } else if (matches("int")) {
        std::int64_t v = 0;
        // The text must parse as a 64-bit integer and fit in 32 bits: "!!int 3000000000" throws.
        if (!TryStrToInt64(FRawValue, v) || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            throw Exception("Invalid integer value \"" + FRawValue + "\" for !!int tag");
        FValueType = vtInteger;
    } else if (matches("float")) {
        double v = 0;
        // Special values are accepted before the numeric parse, so "!!float .inf" passes.
        if (!IsFloatSpecial(TrimView(FRawValue), v) && !TryStrToFloat(FRawValue, v))
            throw Exception("Invalid float value \"" + FRawValue + "\" for !!float tag");
        FValueType = vtFloat;
    } else if (matches("bool")) {
        static const char* const words[] = {"true", "false", "yes", "no", "on", "off"};
        bool ok = false;
        // Any case of the six words is accepted: "!!bool Yes" becomes vtBoolean, while "!!bool 1"
        // throws.
        for (const char* w : words)
            ok = ok || SameText(FRawValue, w);
        if (!ok)
            throw Exception("Invalid boolean value \"" + FRawValue + "\" for !!bool tag");
        FValueType = vtBoolean;
    } else if (matches("timestamp")) {
        try {
            // The parsed time is discarded; only whether parsing throws matters.
            ParseISO8601(FRawValue, true);
        } catch (const std::exception&) {
            throw Exception("Invalid timestamp value \"" + FRawValue + "\" for !!timestamp tag");
        }
        FValueType = vtTimestamp;
    } else if (matches("null")) {
        FValueType = vtNull;
        // Clearing the text makes a tagged null look like any other null to AsString and the
        // writer.
        FRawValue.clear();
    }
}

IYAMLValuePtr TYAMLValue::GetValue(const std::string& /*key*/)
{
    // A scalar has no keys; mappings override this.
    throw Exception("Cannot access Values on non-mapping type");
}

IYAMLValuePtr TYAMLValue::GetNode(int /*index*/)
{
    throw Exception("Cannot access Nodes on non-sequence type");
}

bool TYAMLValue::AsBoolean() const
{
    if (FValueType != vtBoolean)
        throw Exception("Value is not a boolean");
    // Any other text gives false, including "false", "no" and "off", in any case.
    return SameText(GetRawValue(), "true") || SameText(GetRawValue(), "yes") || SameText(GetRawValue(), "on");
}

std::int64_t TYAMLValue::AsInteger() const
{
    if (FValueType != vtInteger)
        throw Exception("Value is not an integer");
    // The value must be tagged vtInteger; all the number forms are handled by ConvertInteger.
    return ConvertInteger(GetRawValue());
}

double TYAMLValue::AsFloat() const
{
    if (FValueType != vtFloat)
        throw Exception("Value is not a float");
    const std::string_view t = TrimView(GetRawValue());
    double v = 0;
    if (IsFloatSpecial(t, v))
        return v;
    if (!TryStrToFloat(t, v))
        throw EConvertError("'" + GetRawValue() + "' is not a valid floating point value");
    return v;
}

TCurrency TYAMLValue::AsCurrency() const
{
    if (FValueType != vtFloat)
        throw Exception("Value is not a float");
    const std::string_view t = TrimView(GetRawValue());
    double special = 0;
    // NaN and the infinities cannot be held as currency and give 0 instead of throwing.
    if (IsFloatSpecial(t, special))
        return TCurrency(0);
    TCurrency v;
    if (!TryStrToCurrency(t, v))
        throw EConvertError("'" + GetRawValue() + "' is not a valid currency value");
    return v;
}

const std::string& TYAMLValue::AsString() const
{
    // A null gives the shared empty string whatever raw text it holds.
    return FValueType == vtNull ? kEmpty : GetRawValue();
}

IYAMLSequencePtr TYAMLValue::AsSequence()
{
    throw Exception("Value is not a sequence");
}

IYAMLMappingPtr TYAMLValue::AsMapping()
{
    throw Exception("Value is not a mapping : ");
}

IYAMLCollectionPtr TYAMLValue::AsCollection()
{
    throw Exception("Value is not a collection");
}

IYAMLSetPtr TYAMLValue::AsSet()
{
    throw Exception("Value is not a set");
}

TDateTime TYAMLValue::AsLocalDateTime() const
{
    if (FValueType != vtTimestamp)
        throw Exception("Value is not a timestamp");
    return ParseISO8601(GetRawValue(), false);
}

TDateTime TYAMLValue::AsUTCDateTime() const
{
    if (FValueType != vtTimestamp)
        throw Exception("Value is not a timestamp");
    return ParseISO8601(GetRawValue(), true);
}

// Renders the value for display, not as YAML: collections show as a bracketed kind name, and a tag
// is prefixed with a space, so tag "!!str" with text "abc" gives "!!str abc".
std::string TYAMLValue::ToString() const
{
    std::string text;
    switch (FValueType) {
    case vtNull: text = "null"; break;
    case vtBoolean:
    case vtInteger:
    case vtFloat:
    case vtString:
    case vtTimestamp: text = GetRawValue(); break;
    case vtSequence: text = "[Sequence]"; break;
    case vtMapping: text = "[Mapping]"; break;
    case vtSet: text = "[Set]"; break;
    case vtAlias: text = "*" + GetRawValue(); break;
    default: text = "[Unknown]"; break;
    }
    if (!GetTag().empty())
        return GetTag() + " " + text;
    return text;
}

bool TYAMLValue::TryGetValue(const std::string& /*key*/, IYAMLValuePtr& value)
{
    // The out-parameter is emptied before throwing, so a caller that catches the exception finds
    // it null.
    value.reset();
    throw Exception("Cannot access values on non-mapping type");
}

void TYAMLValue::SetTag(const std::string& text)
{
    // An empty tag on a value without extras allocates nothing. On a value with extras, both the
    // text and the info are cleared.
    if (!FExtras && text.empty())
        return;
    IYAMLTagInfoPtr info = text.empty() ? nullptr : TYAMLTagInfoFactory::ParseTag(text);
    Extras().Tag = text;
    FExtras->TagInfo = std::move(info);
}

void TYAMLValue::SetTagInfo(const IYAMLTagInfoPtr& info)
{
    // The stored text follows the info; a null info clears the text.
    if (!FExtras && !info)
        return;
    Extras().TagInfo = info;
    FExtras->Tag = info ? info->ToString() : std::string();
}

void TYAMLValue::ClearTag()
{
    if (!FExtras)
        return;
    FExtras->Tag.clear();
    FExtras->TagInfo.reset();
}

// ---------------------------------------------------------------------------------------------
// TYAMLCollection

void TYAMLCollection::TMoreSlot::Reset() noexcept
{
    // The slot holds either a full TMore, allocated with new, or a pooled TLines block. Full() is
    // tried first, and the word is zeroed afterwards so the slot reads as empty.
    if (TMore* more = Full())
        delete more;
    else if (const TLines* lines = Lines())
        NodePool::Free(const_cast<TLines*>(lines));
    FWord = 0;
}

// Stores the comment lines found before a collection as one pooled text, used only while the
// collection holds nothing else. On false, FMore is untouched.
bool TYAMLCollection::KeepLinesBefore(const TYAMLStrings& lines, std::size_t apart)
{
    if (FMore || lines.empty() || apart > lines.size())
        return false;
    // Room for the text plus one '\n' between each pair of lines. For "# a" and "  # b" that is 1
    // + 3 + 5 = 9 bytes, stored as "# a\n  # b".
    std::size_t size = lines.size() - 1;
    bool texts = false;
    for (const std::string& line : lines) {
        // a line the reader gives starts with blanks and "#" and holds no line break
        const std::size_t hash = line.find_first_not_of(' ');
        if (hash == std::string::npos || line[hash] != '#' || line.find_first_of("\r\n") != std::string::npos)
            return false;
        // Records whether any line has text after its '#', so a run of bare "#" lines can be told
        // apart.
        texts = texts || !CommentTextOf(line).empty();
        size += line.size();
    }
    // The header and text must fit in one pooled block; otherwise nothing is stored.
    if (sizeof(TLines) + size > NodePool::MaxPooled)
        return false;
    void* room = NodePool::Allocate(sizeof(TLines) + size);
    // The header is built in the pooled block, and the joined text follows it directly.
    auto* kept = new (room) TLines{static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(apart), texts};
    char* out = reinterpret_cast<char*>(kept + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            *out++ = '\n';
        std::memcpy(out, lines[i].data(), lines[i].size());
        out += lines[i].size();
    }
    FMore.SetLines(kept);
    return true;
}

// Converts the compact lines into a full TMore on first need. Each line goes to Places->Before,
// and each non-empty comment text to Comments, so "# a\n#" gives Before ["# a", "#"] and Comments
// ["a"]. Without kept lines it returns the current full form, which may be null.
TYAMLCollection::TMore* TYAMLCollection::Unfolded()
{
    const TLines* kept = FMore.Lines();
    if (!kept)
        return FMore.Full();
    auto more = std::make_unique<TMore>();
    more->Places = std::make_unique<TYAMLCommentPlaces>();
    const std::string_view text = kept->Text();
    for (std::size_t at = 0;;) {
        // The last line has no '\n' after it, so find's npos is clamped to the text's end.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line(text.substr(at, end - at));
        std::string comment = CommentTextOf(line);
        if (!comment.empty())
            more->Comments.push_back(std::move(comment));
        more->Places->Before.push_back(std::move(line));
        if (end == text.size())
            break;
        at = end + 1;
    }
    more->Places->BeforeApart = kept->Apart;
    FMore.SetFull(more.release());
    return FMore.Full();
}

TYAMLStrings& TYAMLCollection::GetComments()
{
    return More().Comments;
}

void TYAMLCollection::SetComments(const TYAMLStrings* lines)
{
    // DropBeforeLines runs before any change to the comment texts.
    DropBeforeLines();
    if (!lines) {
        // Swapping with an empty vector releases the capacity as well as the items.
        if (TMore* more = FMore.Full())
            TYAMLStrings().swap(more->Comments);
        return;
    }
    More().Comments = *lines;
}

void TYAMLCollection::AddComment(const std::string& line)
{
    DropBeforeLines();
    More().Comments.push_back(line);
}

void TYAMLCollection::ClearComments()
{
    DropBeforeLines();
    if (TMore* more = FMore.Full())
        TYAMLStrings().swap(more->Comments);
}

TYAMLCommentPlaces& TYAMLCollection::CommentPlaces()
{
    TMore& more = More();
    // The places are created only when first asked for.
    if (!more.Places)
        more.Places = std::make_unique<TYAMLCommentPlaces>();
    return *more.Places;
}

const std::string& CommentSourceOf(const IYAMLValue& value)
{
    static const std::string none;
    // A value that does not implement the private interface has no comment source, and gets an
    // empty string.
    const auto* p = dynamic_cast<const IYAMLValuePrivate*>(&value);
    return p ? p->GetCommentSource() : none;
}

void SetCommentSource(IYAMLValue& value, const std::string& source)
{
    // Values without the private interface ignore the call.
    if (auto* p = dynamic_cast<IYAMLValuePrivate*>(&value))
        p->SetCommentSource(source);
}

// Takes the text after the first '#', with blanks and tabs trimmed at both ends: "  #  note \t"
// gives "note". A line without '#' gives an empty string.
std::string CommentTextOf(const std::string& line)
{
    std::size_t b = line.find('#');
    if (b == std::string::npos)
        return std::string();
    ++b;
    std::size_t e = line.size();
    while (b < e && (line[b] == ' ' || line[b] == '\t'))
        ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t'))
        --e;
    return line.substr(b, e - b);
}

IYAMLSequencePtr TYAMLCollection::Query(const std::string& path)
{
    // shared_from_this requires that this collection is owned by a shared pointer.
    return TYAMLPathProcessor::Query(IYAMLValuePtr(shared_from_this()), path);
}

bool TYAMLCollection::QuerySingle(const std::string& path, IYAMLValuePtr& value)
{
    // The value is emptied first, so a false result never leaves an earlier value behind.
    value.reset();
    return TYAMLPathProcessor::QuerySingle(IYAMLValuePtr(shared_from_this()), path, value);
}

void TYAMLCollection::ReleaseChildren(std::vector<IYAMLValuePtr>& children) noexcept
{
    if (children.empty())
        return;
    if (tReleaseQueue) {
        // An outer release loop runs: hand the children over, it destroys them one by one.
        for (auto& child : children)
            if (child)
                tReleaseQueue->push_back(std::move(child));
        // Drops the moved-from and null pointers left in the vector.
        children.clear();
        return;
    }
    std::vector<IYAMLValuePtr> queue;
    queue.reserve(children.size());
    for (auto& child : children)
        if (child)
            queue.push_back(std::move(child));
    children.clear();
    // Set before the loop, so every collection destroyed inside it queues its children instead of
    // recursing. Stack depth then stays the same for any depth of tree.
    tReleaseQueue = &queue;
    while (!queue.empty()) {
        // The node is moved out and popped before it is reset. Children pushed during the reset
        // may reallocate the queue, but they cannot touch the local pointer.
        IYAMLValuePtr node = std::move(queue.back());
        queue.pop_back();
        node.reset(); // a collection freed here hands its own children to the queue
    }
    // Cleared once the queue is empty, so the next release on this thread starts its own queue.
    tReleaseQueue = nullptr;
}

} // namespace Orvane::YAML
