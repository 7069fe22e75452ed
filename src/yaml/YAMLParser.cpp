/*
 * Turns the lexer's token stream into a tree of mappings, sequences, sets and scalars, reading
 * YAML or, when the options ask for it, strict JSON, and keeping comments where a writer can put
 * them back. A private TImpl holds the current token, the anchor table, the directives of the
 * document being read and the comment lines still waiting for a place. ParseEntry looks at the
 * current token and hands off to the block, flow, scalar, anchor, alias and tag readers, which
 * call it again for nested values. Collections gather pairs and items in lists reused per depth
 * and adopt them when they end. Parse reads one document and ParseAll reads them until input ends,
 * both resetting the per-document state first.
 */
#include "YAMLParser.h"

#include "YAMLClasses.h"

#include <optional>
#include <algorithm>
#include <cstdlib>

namespace Orvane::YAML {

using K = TYAMLTokenKind;

namespace {

// ASCII digits only, so the result never depends on a locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds only the ASCII letters A to Z. Any other byte must match exactly, so multi-byte UTF-8 text
// compares byte for byte, and texts of different lengths fail at once.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Accepts an optional sign, one or more digits, an optional fraction with at least one digit, and
// an optional exponent with an optional sign and at least one digit, and nothing more. For example
// "-12.5e+3" passes, while ".5", "5.", "1e" and the empty text fail at one of the empty-run
// checks.
bool IsNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t d0 = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    // A sign alone, or a text that starts with the dot, has no integer digits.
    if (i == d0)
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t f0 = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        if (i == f0)
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t e0 = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        if (i == e0)
            return false;
    }
    // Trailing text such as the "px" in "12px" leaves i short of the end.
    return i == s.size();
}

// Only meaningful once IsNumber has accepted the text: then any '.', 'e' or 'E' must be a fraction
// or exponent, so "1e3" is a float and "-42" an integer.
bool HasFractionOrExponent(std::string_view s)
{
    return s.find_first_of(".eE") != std::string_view::npos;
}

// Returns the two digits at at as 0 to 99, or -1 when fewer than two characters remain or either
// is no digit; every caller's range test then fails on -1.
int Digits2(std::string_view s, std::size_t at)
{
    if (at + 2 > s.size() || !IsDigit(s[at]) || !IsDigit(s[at + 1]))
        return -1;
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// Checks for a dddd-dd-dd date, then optionally 'T' or a space, hours and minutes, optional
// seconds, and a zone of Z, ±hh:mm or ±hh at the end. The year must lie in 100..2400 and the day
// in 1..31, whatever the month. A 20-character text ending in Z drops to n = 19, which reaches the
// seconds check at positions 17 and 18.
bool IsTimestampText(std::string_view s)
{
    if (s.size() < 10)
        return false;
    // Positions 4 and 7 are the dashes, which are checked next.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!IsDigit(s[i]))
            return false;
    if (s[4] != '-' || s[7] != '-')
        return false;
    const int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    const int month = Digits2(s, 5), day = Digits2(s, 8);
    if (year < 100 || year > 2400 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    if (s.size() == 10)
        return true;
    if (s[10] != 'T' && s[10] != ' ')
        return false;
    // n becomes the length without the zone suffix; each suffix form is tested from the end of the
    // text.
    std::size_t n = s.size();
    if (s[n - 1] == 'Z')
        --n;
    else if (n >= 16 && (s[n - 6] == '+' || s[n - 6] == '-') && s[n - 3] == ':' && Digits2(s, n - 5) >= 0
             && Digits2(s, n - 2) >= 0)
        n -= 6;
    else if (n > 12 && (s[n - 3] == '+' || s[n - 3] == '-') && Digits2(s, n - 2) >= 0)
        n -= 3;
    // With the zone removed, at least the date, the separator and hh:mm (16 characters) must
    // remain, so a date followed only by a separator fails.
    if (n < 16)
        return false;
    const int hour = Digits2(s, 11), minute = Digits2(s, 14);
    if (hour < 0 || hour > 23 || s[13] != ':' || minute < 0 || minute > 59)
        return false;
    if (n == 16)
        return true;
    // A length of 17 or 18, or anything but ':' at position 16, fails. Characters after the two
    // second digits are not looked at.
    if (n < 19 || s[16] != ':')
        return false;
    const int second = Digits2(s, 17);
    return second >= 0 && second <= 59;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts
// once. ParseScalar uses it so that its special-character ratio is measured per character.
std::size_t CharCount(std::string_view s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

// Classifies a plain scalar after trimming control bytes and spaces (up to 0x20) from both ends.
// In JSON mode only number shapes, true, false and null get a kind, and empty text is a string.
// Otherwise empty text is null, and the special words, the float words, timestamps, 0b/0o/0x
// integers and decimal numbers are tried in that order; anything else is a string.
TYAMLValueType DetectScalarType(const std::string& text, bool jsonMode)
{
    if (text.empty())
        return jsonMode ? vtString : vtNull;
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    const std::string_view s(text.data() + b, e - b);
    if (s.empty())
        return jsonMode ? vtString : vtNull;
    if (jsonMode) {
        const char c = s[0];
        // A sign or a nonzero digit starts a number: "-3.5" gives float, "42" integer, "1x"
        // string.
        if (c == '+' || c == '-' || (c >= '1' && c <= '9'))
            return IsNumber(s) ? (HasFractionOrExponent(s) ? vtFloat : vtInteger) : vtString;
        // A leading zero followed by b, o or x and at least one more character stays text, so
        // "0x1F" is a string in JSON mode; "0" and "0.5" go on to the number test.
        if (c == '0') {
            if (s.size() >= 3 && std::string_view("bBoOxX").find(s[1]) != std::string_view::npos)
                return vtString;
            return IsNumber(s) ? (HasFractionOrExponent(s) ? vtFloat : vtInteger) : vtString;
        }
        if (s == "true" || s == "false")
            return vtBoolean;
        if (s == "null")
            return vtNull;
        return vtString;
    }
    // Booleans and nulls in each of their three spellings (lower case, capitalised, all capitals),
    // as the common loaders and Espanso read them: a file's `TRUE` keeps its kind and its text.
    if (s == "~" || s == "null" || s == "Null" || s == "NULL")
        return vtNull;
    if (s == "true" || s == "True" || s == "TRUE" || s == "false" || s == "False" || s == "FALSE")
        return vtBoolean;
    // "yes" in lower case, or 'Y' followed by either case of "es": "Yes", "YES" and "YeS" count,
    // "yES" does not.
    if (s.size() == 3 && (s == "yes" || (s[0] == 'Y' && (s[1] == 'e' || s[1] == 'E') && (s[2] == 's' || s[2] == 'S'))))
        return vtBoolean;
    // Exactly these four spellings; any other case mix stays a string.
    if (s == "no" || s == "No" || s == "nO" || s == "NO")
        return vtBoolean;
    // "on", "On" and "ON" count; "oN" stays a string.
    if (s.size() == 2 && (s == "on" || (s[0] == 'O' && (s[1] == 'n' || s[1] == 'N'))))
        return vtBoolean;
    // "off", or 'O' followed by either case of each 'f'.
    if (s.size() == 3 && (s == "off" || (s[0] == 'O' && (s[1] == 'f' || s[1] == 'F') && (s[2] == 'f' || s[2] == 'F'))))
        return vtBoolean;
    // ".nan" and ".inf" in any letter case are floats; the size check keeps longer texts out.
    if (s.size() == 4 && s[0] == '.' && (EqualsNoCase(s.substr(1), "nan") || EqualsNoCase(s.substr(1), "inf")))
        return vtFloat;
    // Signed infinity only, such as "+.inf" or "-.INF"; there is no signed NaN.
    if (s.size() == 5 && (s[0] == '+' || s[0] == '-') && s[1] == '.' && EqualsNoCase(s.substr(2), "inf"))
        return vtFloat;
    if (IsTimestampText(s))
        return vtTimestamp;
    // A prefixed integer needs at least one character after "0b", "0o" or "0x"; "0x" alone goes on
    // to IsNumber and ends up a string.
    if (s.size() >= 3 && s[0] == '0' && std::string_view("boxBOX").find(s[1]) != std::string_view::npos) {
        // only when every character after the prefix is a digit of that base
        const char base = static_cast<char>(s[1] | 0x20);
        bool digits = true;
        for (char c : s.substr(2)) {
            const bool ok = base == 'x' ? ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'))
                : base == 'o'           ? (c >= '0' && c <= '7')
                                        : (c == '0' || c == '1');
            digits = digits && ok;
        }
        return digits ? vtInteger : vtString;
    }
    // Decimal forms last: "1.5" and "1e3" are floats, "-7" an integer.
    if (IsNumber(s))
        return HasFractionOrExponent(s) ? vtFloat : vtInteger;
    return vtString;
}

// ---------------------------------------------------------------------------

struct TYAMLParser::TImpl {
    // Where a value may begin when it starts on a later line than Line: at an
    // indentation of at least MinIndent, or a "- " item at SeqMin or deeper.
    struct TCtx {
        // -1, the default, turns the indentation test in ParseEntry off, as for a root value or a
        // flow entry.
        int MinIndent = -1;
        int SeqMin = -1;
        int Line = 0;
        // Inside brackets or braces, where line breaks and indentation don't end a value.
        bool InFlow = false;
    };

    // Reads JSON mode and the duplicate-key behaviour from the options (false and overwrite when
    // there are none), resets document state, and loads the first token so that FCur is valid
    // before any reader runs.
    TImpl(TYAMLLexer& lexer, IYAMLParserOptionsPtr options)
        : FLexer(lexer)
        , FOptions(std::move(options))
    {
        FJSONMode = FOptions && FOptions->GetJSONMode();
        FDuplicates = FOptions ? FOptions->GetDuplicateKeyBehavior() : dkOverwrite;
        ResetDocumentState();
        FCur = FLexer.NextToken();
    }

    // Held by reference, so the lexer must outlive the parser; the two free functions at the end
    // keep both on the stack for one call.
    TYAMLLexer& FLexer;
    IYAMLParserOptionsPtr FOptions;
    bool FJSONMode = false;
    TYAMLDuplicateKeyBehavior FDuplicates = dkOverwrite;
    // The token being looked at. Readers move its Value out, so Value may be used only once before
    // Next replaces the token.
    TYAMLToken FCur;
    // The line on which the token before FCur ended, set by Next; SameLineCommentFollows compares
    // a comment's line with it.
    int FPrevEndLine = 0;
    // Anchored nodes by name. ParseAll clears the table between documents, so an alias reaches
    // only anchors of its own document.
    std::unordered_map<std::string, IYAMLValuePtr> FAnchorMap;
    // How many nodes each anchored node stands for, charged to the expansion budget whenever an
    // alias names it; it is keyed by the node's address, which FAnchorMap keeps alive.
    std::unordered_map<const IYAMLValue*, std::size_t> FAnchorSize;
    // Comment texts with empty ones left out. FPendingSource holds one rebuilt line for each
    // comment token, and FPendingLines is parallel to it. DropPending clears all three together.
    TYAMLStrings FPendingComments;
    TYAMLStrings FPendingSource;
    std::vector<int> FPendingLines; // the line of each pending source line
    bool FIsDocumentLevel = true;
    // Defaults to 1.2 and is replaced by a %YAML directive.
    IYAMLVersionDirectivePtr FYAMLVersion;
    // Makes a second %YAML in the same document an error.
    bool FHasYAMLDirective = false;
    // Handles in the order they are tried by ResolveTagHandle; a %TAG for a known handle replaces
    // it in place.
    TYAMLTagDirectives FTagDirectives;
    // Current nesting of ParseEntry calls, kept by TDepthGuard.
    int FDepth = 0;
    bool FAliasRead = false; // the value just read was an alias
    // The value being read is a block key's, begun on the key's line; the comment after the
    // "[" of such a value, which the key's line keeps.
    bool FKeyLineValue = false;
    // The source text of a comment that belongs on a key's line (after "[" or after an anchor),
    // set by the value's reader and placed by ParseBlockMapping once the value is read.
    std::optional<std::string> FOpenLineComment;
    // The indentation of the comment lines inside a flow list: that of the key whose value it
    // is, where the block form's entries stand.
    int FFlowLineIndent = 0;
    // Nodes read from the text, and nodes that aliases stand for (only these count against
    // the budget: a large file without aliases is no attack).
    std::size_t FNodes = 0;
    // Both are zeroed per document. ParseAnchored samples their sum before and after a value to
    // size an anchor.
    std::size_t FExpanded = 0;

    // Counts one level on each ParseEntry call and gives it back when that call leaves. Passing
    // MaxNestingDepth throws at the current token, so deeply nested input fails before the stack
    // runs out.
    struct TDepthGuard {
        TImpl& P;
        explicit TDepthGuard(TImpl& p) : P(p)
        {
            if (++P.FDepth > MaxNestingDepth)
                P.Error("Maximum nesting depth exceeded");
        }
        ~TDepthGuard() { --P.FDepth; }
    };

    // Back to the defaults for a new document: version 1.2, the handles "!" and "!!" (the latter
    // to the yaml.org tag prefix), no pending comments and zeroed node counts. Anchors are not
    // cleared here; ParseAll clears them itself.
    void ResetDocumentState()
    {
        FYAMLVersion = TYAMLVersionDirective::Create(1, 2);
        FHasYAMLDirective = false;
        FTagDirectives.clear();
        FTagDirectives.push_back(TYAMLTagDirective::Create("!", "!"));
        FTagDirectives.push_back(TYAMLTagDirective::Create("!!", "tag:yaml.org,2002:"));
        FIsDocumentLevel = true;
        DropPending();
        FNodes = 0;
        FExpanded = 0;
    }

    // Throws at the current token's position. Being noreturn lets callers such as ParseEntry's
    // switch go on without a return after it.
    [[noreturn]] void Error(const std::string& message) const
    {
        throw EYAMLParseException(message, FCur.Line, FCur.Column);
    }

    K Kind() const { return FCur.TokenKind; }
    void Next()
    {
        FPrevEndLine = FCur.EndLine;
        FCur = FLexer.NextToken();
    }
    // One token of lookahead from the lexer without moving FCur, used to tell "key:" from a plain
    // scalar.
    K PeekKind() { return FLexer.PeekTokenKind(); }
    void Expect(K kind)
    {
        if (Kind() != kind)
            Error(std::string("Expected ") + TokenKindName(kind) + " but got " + TokenKindName(Kind()));
        Next();
    }
    bool Accept(K kind)
    {
        if (Kind() != kind)
            return false;
        Next();
        return true;
    }
    // The comments passed over are pended, so the next collection, key or item can take them as
    // its lines.
    void SkipNewLinesAndComments()
    {
        while (Kind() == K::NewLine || Kind() == K::Comment) {
            if (Kind() == K::Comment)
                Pend();
            Next();
        }
    }
    void Count(std::size_t n) { FNodes += n; }
    // Each alias adds its anchor's size: ten aliases of a 50-node anchor add 500. Once the total
    // passes AliasExpansionBudget, parsing stops with an error.
    void CountExpansion(std::size_t n)
    {
        FExpanded += n;
        if (FExpanded > AliasExpansionBudget)
            Error("Alias expansion budget exceeded: aliases stand for more than "
                  + std::to_string(AliasExpansionBudget) + " nodes");
    }
    // A comment line waits for its place: its text, and the whole line as it stood.
    void Pend()
    {
        // A bare "#" gives a source line but no text, so the text list can be shorter than the
        // line list.
        if (!FCur.Value.empty())
            FPendingComments.push_back(FCur.Value);
        // Rebuilds the line as written: Column - 1 spaces (columns count from 1), then '#' and the
        // raw text that followed it. A comment at column 3 whose prefix is " note" becomes "  #
        // note".
        std::string line(static_cast<std::size_t>(std::max(0, FCur.Column - 1)), ' ');
        line += '#';
        line += FCur.Prefix;
        FPendingSource.push_back(std::move(line));
        FPendingLines.push_back(FCur.Line);
    }
    void DropPending()
    {
        FPendingComments.clear();
        FPendingSource.clear();
        FPendingLines.clear();
    }
    // Comment lines before a collection are its own (the root's too: the lines at the top of a
    // file stay at its top).
    void GiveComments(const std::shared_ptr<TYAMLCollection>& c, bool /*hasParent*/)
    {
        if (FPendingSource.empty())
            return;
        // the lines right above the collection's first line, and those a blank line parts
        std::size_t apart = 0;
        // apart counts the leading pending lines that are not in the run directly above the
        // collection. Comments on input rows 1, 2 and 4 with the collection on row 5: row 4
        // matches, row 2 is not 3, so apart = 2. Without a row for each line, apart stays 0.
        if (FPendingLines.size() == FPendingSource.size()) {
            int expected = FCur.Line - 1;
            apart = FPendingLines.size();
            while (apart > 0 && FPendingLines[apart - 1] == expected) {
                --apart;
                --expected;
            }
        }
        // most collections keep the lines as one text, from which their texts are read again
        if (!TextsReadFromLines() || !c->KeepLinesBefore(FPendingSource, apart)) {
            // The texts go to the collection's comments and the lines to its Before place with the
            // same split.
            for (auto& line : FPendingComments)
                c->AddComment(line);
            TYAMLCommentPlaces& places = c->CommentPlaces();
            places.Before = std::move(FPendingSource);
            places.BeforeApart = apart;
        }
        // Clears the pending lines so that a nested collection or a key doesn't take them a second
        // time.
        DropPending();
        FIsDocumentLevel = false;
    }
    // Whether the pending comment texts are what CommentTextOf reads from the pending lines.
    bool TextsReadFromLines() const
    {
        std::size_t n = 0;
        for (const std::string& line : FPendingSource) {
            const std::string text = CommentTextOf(line);
            if (text.empty())
                continue;
            if (n >= FPendingComments.size() || FPendingComments[n] != text)
                return false;
            ++n;
        }
        return n == FPendingComments.size();
    }
    // The comment on an item's dash line: a mapping's own place; a scalar's same-line comment
    // (when it has none); else a comment line of the collection.
    void GiveDashComment(const IYAMLValuePtr& self, TYAMLEntry& item, const std::string& text, const std::string& source)
    {
        if (text.empty() && source.empty())
            return;
        if (FAliasRead) {
            // another place's node: a comment line of the list
            if (const IYAMLCollectionPtr list = self->AsCollection())
                list->AddComment(text);
            return;
        }
        // MakeNode turns an entry held by value into a node under self, so that the comment has a
        // node to sit on.
        const IYAMLValuePtr node = item.MakeNode(self);
        if (node->IsMapping()) {
            node->AsMapping()->CommentPlaces().OnDash = source;
        } else if (IsScalarType(node->GetValueType())) {
            if (node->GetComment().empty()) {
                node->SetComment(text);
                // The source is kept only when it differs from the usual single space before the
                // text, so "#note" or "#   note" keeps its spacing.
                if (source != " " + text)
                    SetCommentSource(*node, source);
            }
        } else if (const IYAMLCollectionPtr c = node->AsCollection()) {
            c->AddComment(text);
        }
    }
    // Comment lines between two keys of a mapping stand before the later key.
    void GiveKeyComments(const std::shared_ptr<TYAMLMapping>& map, const std::string& key)
    {
        if (FPendingSource.empty())
            return;
        // Each key is paired with the lines above it, in the order the keys are read.
        map->CommentPlaces().BeforeKey.emplace_back(key, std::move(FPendingSource));
        DropPending();
    }
    // Comment lines before a scalar item of a sequence stand before that item (which then needs
    // a node of its own, for the place to name it).
    void GiveItemComments(const std::shared_ptr<TYAMLSequence>& seq, const IYAMLValuePtr& self, TYAMLEntry& item)
    {
        if (FPendingSource.empty() || !IsScalarType(item.Type()))
            return;
        // The place names the item by the address of the node MakeNode gave it.
        seq->CommentPlaces().BeforeItem.emplace_back(item.MakeNode(self).get(), std::move(FPendingSource));
        DropPending();
    }
    // Comment lines inside a flow list, which has no lines of its own in the block form it is
    // written in: each line as its "#" and text, the indentation up to the writer.
    TYAMLStrings FlowLines() const
    {
        TYAMLStrings lines;
        for (const std::string& line : FPendingSource) {
            // Each line is re-indented to FFlowLineIndent from its '#' on, dropping its column in
            // the flow text; a line without '#' is kept as it stands.
            const std::size_t hash = line.find('#');
            lines.push_back(hash == std::string::npos ? line
                                                      : std::string(static_cast<std::size_t>(FFlowLineIndent), ' ') + line.substr(hash));
        }
        return lines;
    }
    // Comment lines before an entry of a flow list: before a scalar entry as its lines, before
    // a collection as that collection's (given when it was made).
    void GiveFlowItemComments(const std::shared_ptr<TYAMLSequence>& seq, const IYAMLValuePtr& self, TYAMLEntry& item)
    {
        if (FPendingSource.empty() || !IsScalarType(item.Type()))
            return;
        // Unlike GiveItemComments, the lines are re-indented for the block form the list will be
        // written in.
        seq->CommentPlaces().BeforeItem.emplace_back(item.MakeNode(self).get(), FlowLines());
        DropPending();
    }
    // Whether a flow list read holds a comment (which its block form keeps): on an entry, or
    // lines before an entry or before its end.
    static bool CommentsWithin(TYAMLSequence& seq)
    {
        if (const TYAMLCommentPlaces* places = seq.GetCommentPlaces(); places && !places->Empty())
            return true;
        for (int i = 0; i < seq.GetCount(); ++i) {
            const IYAMLValuePtr item = seq.GetItem(i);
            if (!item->GetComment().empty())
                return true;
            // A nested collection counts when it has comments or holds a comment-places object at
            // all.
            if (const auto* c = dynamic_cast<const IYAMLCollection*>(item.get()); c && (c->HasComments() || c->GetCommentPlaces()))
                return true;
        }
        return false;
    }
    // The comment after an entry's comma: the entry's own, unless it has one.
    void TakeFlowItemComment(const IYAMLValuePtr& self, TYAMLEntry& item)
    {
        // An empty comment gives nothing, but the caller still steps past the token.
        if (FCur.Value.empty())
            return;
        const IYAMLValuePtr node = item.MakeNode(self);
        // The entry already has a comment, such as one from a tag or quoted scalar's own line, so
        // this one becomes a pending comment line.
        if (!node->GetComment().empty()) {
            Pend();
            return;
        }
        node->SetComment(FCur.Value);
        if (FCur.Prefix != " " + FCur.Value)
            SetCommentSource(*node, FCur.Prefix);
    }
    // A same-line comment follows the token just read.
    bool SameLineCommentFollows() const { return Kind() == K::Comment && FCur.Line == FPrevEndLine; }
    // The node of an entry, made with parent as its parent for a value entry.
    static IYAMLValuePtr NodeOf(TYAMLEntry entry, const IYAMLValuePtr& parent) { return entry.MakeNode(parent); }
    // Consumes a comment only when it is on the line where the previous token ended. An empty
    // comment is consumed without setting anything, and the source is kept only when its spacing
    // differs from one space then the text.
    void TakeSameLineComment(const IYAMLValuePtr& v)
    {
        if (Kind() == K::Comment && FCur.Line == FPrevEndLine) {
            if (!FCur.Value.empty()) {
                v->SetComment(FCur.Value);
                if (FCur.Prefix != " " + FCur.Value)
                    SetCommentSource(*v, FCur.Prefix);
            }
            Next();
        }
    }
    // Counts the node; Located turns a construction failure into a parse error at the current
    // token.
    IYAMLValuePtr MakeNull(const IYAMLValuePtr& parent, const std::string& tag)
    {
        Count(1);
        return Located(FCur.Line, FCur.Column, [&]() { return TYAMLValue::Create(parent, vtNull, std::string(), tag); });
    }
    // An empty value: held by value unless it carries a tag.
    TYAMLEntry NullEntry(const IYAMLValuePtr& parent, const std::string& tag)
    {
        if (!tag.empty())
            return TYAMLEntry(MakeNull(parent, tag));
        Count(1);
        return TYAMLEntry(vtNull, std::string());
    }

    // Runs a node constructor; its own errors (a tag check) become a parse
    // error at the node's position.
    template <typename F>
    std::shared_ptr<TYAMLValue> Located(int line, int column, F&& make)
    {
        try {
            return make();
        } catch (const EYAMLParseException&) {
            // Parse errors pass through unchanged, so they keep their own position.
            throw;
        } catch (const std::exception&) {
            throw EYAMLParseException("Unexpected parsing error", line, column);
        }
    }

    // ------------------------------------------------------------------

    IYAMLValuePtr ParseValue(const IYAMLValuePtr& parent, const std::string& tag, const TCtx& ctx)
    {
        // Always gives a node, unlike ParseEntry, which may hand back a scalar held by value.
        return NodeOf(ParseEntry(parent, tag, ctx), parent);
    }

    // A value as a collection holds it: a plain scalar by value, anything else as its node.
    TYAMLEntry ParseEntry(const IYAMLValuePtr& parent, const std::string& tag, const TCtx& ctx)
    {
        // Each value read deepens the nesting count for as long as it is being read.
        TDepthGuard guard(*this);
        // Line breaks, indent tokens and comment lines before the value are passed; the comments
        // are pended for whatever the value turns out to be.
        for (;;) {
            if (Kind() == K::NewLine || Kind() == K::Indent) {
                Next();
            } else if (Kind() == K::Comment) {
                Pend();
                Next();
            } else {
                break;
            }
        }
        // Block context only. A value that starts on a later line than its key or dash must be
        // indented past it, or be a "- " item at SeqMin or deeper; otherwise the value is empty
        // and the token is left to the enclosing reader. In "a:\nb: 1", b at indent 0 is below
        // MinIndent 1, so a gets null.
        if (!ctx.InFlow && ctx.MinIndent >= 0 && FCur.Line > ctx.Line && Kind() != K::Eof) {
            const bool fits = FCur.IndentLevel >= ctx.MinIndent
                || (Kind() == K::SequenceItem && FCur.IndentLevel >= ctx.SeqMin);
            if (!fits)
                return NullEntry(parent, tag);
        }
        switch (Kind()) {
        case K::Eof:
        case K::DocStart:
        case K::DocEnd:
            // Inside brackets or braces, the end of the document where a value should be is an
            // error.
            if (ctx.InFlow)
                Error(std::string("Unexpected token in value context : ") + TokenKindName(Kind()));
            return NullEntry(parent, tag);
        case K::Value:
        case K::QuotedString:
            // A scalar followed by ':' starts a mapping. Inside a flow list this reads one pair,
            // as in "[a: 1]".
            if (PeekKind() == K::Colon)
                return TYAMLEntry(ParseBlockMapping(parent, tag, ctx.InFlow));
            return ParseScalar(parent, tag);
        case K::Literal:
        case K::Folded:
            return ParseScalar(parent, tag);
        case K::SequenceItem:
            if (ctx.InFlow)
                break;
            return TYAMLEntry(ParseBlockSequence(parent, tag, false));
        case K::SetItem:
            if (ctx.InFlow)
                break;
            // "?" followed by a line break would begin an explicit complex key.
            if (PeekKind() == K::NewLine)
                Error("complex keys in non flow format are not currently supported");
            return TYAMLEntry(ParseBlockSequence(parent, tag, true));
        case K::LBracket:
            return TYAMLEntry(ParseFlowSequence(parent, tag));
        case K::LBrace:
            return TYAMLEntry(ParseFlowMapping(parent, tag));
        case K::RBracket:
            Error("Unexpected closing bracket \"]\" - no matching opening bracket");
        case K::RBrace:
            Error("Unexpected closing brace \"}\" - no matching opening brace");
        case K::Anchor:
            return TYAMLEntry(ParseAnchored(parent, tag, ctx));
        case K::Alias:
            return TYAMLEntry(ParseAlias());
        case K::Tag:
            return TYAMLEntry(ParseTagged(parent, tag, ctx));
        default:
            break;
        }
        Error(std::string("Unexpected token in value context : ") + TokenKindName(Kind()));
    }

    // The pairs and items of a collection being read gather in a list of its own (the lists are
    // reused by the collections read later at the same depth) and move into room of their exact
    // size when it ends: no collection grows by steps in the document's store.
    struct TPairList {
        std::vector<TYAMLMapping::TPair> Pairs;
        // Built only once the list holds more than PairListIndexFrom pairs; below that FindPair
        // scans the pairs. The views point into the pairs' key texts.
        std::unordered_map<std::string_view, std::size_t> Index; // once the list holds a few
        bool Direct = false; // a merge key was read: the later pairs go to the mapping itself
    };
    // One list for each depth of open collections; FPairDepth and FItemDepth count how many are
    // open.
    std::vector<std::unique_ptr<TPairList>> FPairLists;
    std::vector<std::unique_ptr<std::vector<TYAMLEntry>>> FItemLists;
    std::size_t FPairDepth = 0;
    std::size_t FItemDepth = 0;
    // Keys read so far, shared by the pairs that name them (up to a bound, for a file of many
    // distinct keys).
    std::unordered_map<std::string_view, TYAMLKey> FKeys;
    // Past this many distinct key texts, new keys are made fresh and not remembered.
    static constexpr std::size_t MaxSharedKeys = 4096;
    // With 8 pairs or fewer a linear scan is used; the ninth pair builds the index.
    static constexpr std::size_t PairListIndexFrom = 8;

    // Claims the list for the current depth, creating lists as needed, and empties it; it then
    // raises the depth, so that a nested collection takes the next list, and lowers it again on
    // leaving. Because the next collection at this depth reuses the list, a reader must adopt the
    // contents before its scope ends.
    template <typename T>
    struct TListUse {
        std::size_t& Depth;
        T& List;
        TListUse(std::vector<std::unique_ptr<T>>& lists, std::size_t& depth)
            : Depth(depth), List(Claim(lists, depth))
        {
            ++Depth;
        }
        ~TListUse() { --Depth; }
        static T& Claim(std::vector<std::unique_ptr<T>>& lists, std::size_t depth)
        {
            // At depth 2 with one list made so far, two new lists are pushed.
            while (lists.size() <= depth)
                lists.push_back(std::make_unique<T>());
            T& list = *lists[depth];
            Reset(list);
            return list;
        }
        static void Reset(std::vector<TYAMLEntry>& list) { list.clear(); }
        static void Reset(TPairList& list)
        {
            list.Pairs.clear();
            list.Index.clear();
            list.Direct = false;
        }
        TListUse(const TListUse&) = delete;
        TListUse& operator=(const TListUse&) = delete;
    };

    // Equal key texts share one TYAMLKey while FKeys holds it.
    TYAMLKey KeyOf(const std::string& text)
    {
        if (const auto it = FKeys.find(std::string_view(text)); it != FKeys.end())
            return it->second;
        TYAMLKey key(text);
        if (FKeys.size() < MaxSharedKeys)
            FKeys.emplace(std::string_view(key.Text()), key);
        return key;
    }
    // Uses the index once it exists, else scans the pairs in order; -1 when the key is absent.
    static std::ptrdiff_t FindPair(const TPairList& list, const std::string& key)
    {
        if (!list.Index.empty()) {
            const auto it = list.Index.find(std::string_view(key));
            return it == list.Index.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
        }
        for (std::size_t i = 0; i < list.Pairs.size(); ++i)
            if (list.Pairs[i].first == key)
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    // Checks both the pairs already adopted into the mapping (after a merge flush) and those still
    // in the list.
    static bool HoldsKey(const TYAMLMapping& map, const TPairList& list, const std::string& key)
    {
        return map.ContainsKey(key) || FindPair(list, key) >= 0;
    }
    // A repeated key replaces the earlier value in its place.
    void PutPair(TYAMLMapping& map, TPairList& list, const std::string& key, TYAMLEntry value)
    {
        // After a merge, pairs go straight to the mapping, which then holds the merged keys too.
        if (list.Direct) {
            map.AddOrSetEntry(key, std::move(value));
            return;
        }
        if (const std::ptrdiff_t i = FindPair(list, key); i >= 0) {
            list.Pairs[static_cast<std::size_t>(i)].second = std::move(value);
            return;
        }
        list.Pairs.emplace_back(KeyOf(key), std::move(value));
        // Once built, the index is kept in step with each new pair; otherwise it is built in one
        // pass when the ninth pair arrives.
        if (!list.Index.empty()) {
            list.Index.emplace(std::string_view(list.Pairs.back().first.Text()), list.Pairs.size() - 1);
        } else if (list.Pairs.size() > PairListIndexFrom) {
            list.Index.reserve(list.Pairs.size() * 2);
            for (std::size_t i = 0; i < list.Pairs.size(); ++i)
                list.Index.emplace(std::string_view(list.Pairs[i].first.Text()), i);
        }
    }
    // The pairs gathered so far go to the mapping (before a merge, which reads them there).
    static void FlushPairs(TYAMLMapping& map, TPairList& list)
    {
        map.AdoptPairs(list.Pairs);
        list.Index.clear();
        // Direct makes PutPair skip the list from now on, so no pair is adopted twice.
        list.Direct = true;
    }
    // Hands over the pairs that are left and trims the mapping's storage to fit.
    static void EndPairs(TYAMLMapping& map, TPairList& list)
    {
        map.AdoptPairs(list.Pairs);
        list.Index.clear();
        map.ShrinkToFit();
    }

    // Reads "key: value" pairs at the first key's indentation; in flow context it reads one pair
    // only. A key that is repeated raises an error under dkError, and otherwise replaces the
    // earlier value in its place. An unquoted "<<" merges, and then the written key order and the
    // merged sources are kept on the mapping.
    IYAMLValuePtr ParseBlockMapping(const IYAMLValuePtr& parent, const std::string& tag, bool inFlow)
    {
        TListUse<TPairList> pairs(FPairLists, FPairDepth);
        auto map = TYAMLMapping::Create(parent, tag);
        Count(1);
        GiveComments(map, parent != nullptr);
        const IYAMLValuePtr self = map;
        // Later keys must stand at exactly this indentation to belong to this mapping.
        const int level = FCur.IndentLevel;
        FKeyLineValue = false;
        // the keys as written and the merge keys among them, gathered from the first merge key on
        bool merging = false;
        std::vector<std::string> order;
        std::vector<IYAMLValuePtr> sources;
        for (;;) {
            if (FJSONMode && Kind() == K::Value)
                Error("Object keys must be quoted strings in JSON");
            const bool quoted = Kind() == K::QuotedString;
            // The key text is moved out of the token, so FCur.Value must not be read for it again.
            std::string key = std::move(FCur.Value);
            if (!inFlow)
                GiveKeyComments(map, key);
            if (FDuplicates == dkError && HoldsKey(*map, pairs.List, key))
                Error("duplicated mapping key : \"" + key + "\"");
            TCtx ctx;
            ctx.InFlow = inFlow;
            ctx.Line = FCur.Line;
            // A value on a later line must be deeper than its key, but a "- " list may stand at
            // the key's own indentation.
            ctx.MinIndent = FCur.IndentLevel + 1;
            ctx.SeqMin = FCur.IndentLevel;
            Next();
            Expect(K::Colon);
            FAliasRead = false;
            if (!inFlow && SameLineCommentFollows()) {
                // a comment after the colon of a value that starts on the next line stays on
                // its key's line
                map->CommentPlaces().AfterAlias.emplace_back(key, FCur.Prefix);
                Next();
            }
            // Tells ParseFlowSequence and ParseAnchored that a comment right after their opening
            // token belongs on this key's line.
            FKeyLineValue = !inFlow;
            FFlowLineIndent = ctx.SeqMin;
            FOpenLineComment.reset();
            // In flow context, "a:" followed directly by a comma or a closing bracket or brace is
            // null without reading further; in JSON mode ParseEntry is called and raises the
            // error.
            TYAMLEntry value = inFlow && (Kind() == K::Comma || Kind() == K::RBracket || Kind() == K::RBrace) && !FJSONMode
                ? NullEntry(self, std::string())
                : ParseEntry(self, std::string(), ctx);
            FKeyLineValue = false;
            if (FOpenLineComment) {
                // the comment after the "[" of a flow list: on its key's line too
                if (!map->CommentPlaces().CommentAfterAlias(key))
                    map->CommentPlaces().AfterAlias.emplace_back(key, *FOpenLineComment);
                FOpenLineComment.reset();
            }
            if (FAliasRead && !inFlow && SameLineCommentFollows()) {
                // the comment after an alias stays on its key's line
                map->CommentPlaces().AfterAlias.emplace_back(key, FCur.Prefix);
                Next();
            }
            FAliasRead = false;
            bool merged = false;
            // Only an unquoted "<<" whose value is a node (a collection or an alias) merges; a
            // quoted "<<" or a scalar value stays an ordinary pair.
            if (key == "<<" && !quoted && value.HasNode()) {
                // The pairs read so far move into the mapping first, since MergeMapping works on
                // the mapping's own pairs.
                FlushPairs(*map, pairs.List);
                const int had = map->GetCount();
                merged = Merge(map, value.Node());
                if (merged) {
                    // the keys written before the first merge key are the mapping's so far
                    for (int i = 0; !merging && i < had; ++i)
                        order.push_back(map->GetKey(i));
                    merging = true;
                    order.push_back(key);
                    sources.push_back(value.Node());
                }
            }
            if (!merged) {
                // After a merge, each key written later is recorded once, in order.
                if (merging && std::find(order.begin(), order.end(), key) == order.end())
                    order.push_back(key);
                PutPair(*map, pairs.List, key, std::move(value));
            }
            if (inFlow)
                break;
            // The mapping goes on only when the next token is a key at the same level followed by
            // ':'; anything else ends it and is left to the caller.
            SkipNewLinesAndComments();
            Accept(K::Indent);
            SkipNewLinesAndComments();
            if ((Kind() == K::Value || Kind() == K::QuotedString) && FCur.IndentLevel == level
                && PeekKind() == K::Colon)
                continue;
            break;
        }
        EndPairs(*map, pairs.List);
        // Merge data is kept only when at least one merge happened.
        if (!sources.empty()) {
            auto merges = std::make_unique<TYAMLMergeKeys>();
            merges->Order = std::move(order);
            merges->Sources = std::move(sources);
            map->SetMergeKeys(std::move(merges));
        }
        return map;
    }

    // A merge key: a mapping, or a sequence of mappings (earlier ones win), is
    // merged; any other value stays an ordinary pair.
    bool Merge(const std::shared_ptr<TYAMLMapping>& map, const IYAMLValuePtr& value)
    {
        if (value->IsMapping()) {
            map->MergeMapping(value->AsMapping());
            return true;
        }
        if (value->IsSequence()) {
            auto seq = value->AsSequence();
            // Every item is checked before any is merged, so a sequence that holds any non-mapping
            // merges nothing and stays an ordinary pair.
            for (int i = 0; i < seq->GetCount(); ++i)
                if (!seq->GetItem(i)->IsMapping())
                    return false;
            for (int i = 0; i < seq->GetCount(); ++i)
                map->MergeMapping(seq->GetItem(i)->AsMapping());
            return true;
        }
        return false;
    }

    // Reads "- " items, or "? " members for a set, at the first dash's indentation. A set's
    // members go to it one by one, while a sequence's items gather in the reusable list and are
    // adopted at the end.
    IYAMLValuePtr ParseBlockSequence(const IYAMLValuePtr& parent, const std::string& tag, bool isSet)
    {
        TListUse<std::vector<TYAMLEntry>> items(FItemLists, FItemDepth);
        std::shared_ptr<TYAMLSequence> seq;
        if (isSet)
            seq = TYAMLSet::Create(parent, tag);
        else
            seq = TYAMLSequence::Create(parent, tag);
        Count(1);
        GiveComments(seq, parent != nullptr);
        FKeyLineValue = false;
        const IYAMLValuePtr self = seq;
        const K itemKind = isSet ? K::SetItem : K::SequenceItem;
        const int level = FCur.IndentLevel;
        while (Kind() == itemKind && FCur.IndentLevel == level) {
            TCtx ctx;
            ctx.Line = FCur.Line;
            // A value on a later line than its dash must be deeper than the dash, and so must a
            // nested "- " list.
            ctx.MinIndent = level + 1;
            ctx.SeqMin = level + 1;
            Next();
            // a comment on the dash's line, the item below it
            std::optional<std::pair<std::string, std::string>> onDash; // text, source
            // A comment right after the dash, held until the item is read so that it can go to the
            // item's node.
            if (!FJSONMode && SameLineCommentFollows()) {
                onDash.emplace(FCur.Value, FCur.Prefix);
                Next();
            }
            FAliasRead = false;
            TYAMLEntry item = ParseEntry(self, std::string(), ctx);
            if (onDash)
                GiveDashComment(self, item, onDash->first, onDash->second);
            // a set's members are texts: a collection there is a complex key
            if (isSet && !IsScalarType(item.Type()))
                Error("complex keys in non flow format are not currently supported");
            if (FAliasRead && !FPendingSource.empty() && !IsScalarType(item.Type())) {
                // the lines above an alias item stand above it (the node is another place's)
                seq->CommentPlaces().BeforeItem.emplace_back(item.MakeNode(self).get(), std::move(FPendingSource));
                DropPending();
            }
            FAliasRead = false;
            GiveItemComments(seq, self, item);
            if (isSet)
                seq->AddEntry(std::move(item));
            else
                items.List.push_back(std::move(item));
            SkipNewLinesAndComments();
            Accept(K::Indent);
            SkipNewLinesAndComments();
        }
        // For a set the list is empty, its members having been added already.
        seq->AdoptEntries(items.List);
        seq->ShrinkToFit();
        return seq;
    }

    // MinIndent stays -1, so entries inside brackets or braces are never cut off by indentation.
    TCtx FlowCtx() const
    {
        TCtx c;
        c.InFlow = true;
        return c;
    }

    // After a root flow collection only the end of input, a line break or a comment may follow;
    // every other token gets a message of its own.
    void CheckAfterRootFlow(bool bracket)
    {
        if (Kind() == K::Eof || Kind() == K::NewLine || Kind() == K::Comment)
            return;
        const std::string word = bracket ? "bracket" : "brace";
        if (Kind() == K::Value || Kind() == K::QuotedString)
            Error("Unexpected text after closing " + word);
        if (Kind() == K::Comma)
            Error("Unexpected comma after closing " + word);
        if (Kind() == K::RBracket)
            Error("Unexpected closing bracket \"]\" - no matching opening bracket");
        if (Kind() == K::RBrace)
            Error("Unexpected closing brace \"}\" - no matching opening brace");
        Error("Unexpected token after closing " + word + ": " + TokenKindName(Kind()));
    }

    IYAMLValuePtr ParseFlowSequence(const IYAMLValuePtr& parent, const std::string& tag)
    {
        TListUse<std::vector<TYAMLEntry>> items(FItemLists, FItemDepth);
        auto seq = TYAMLSequence::Create(parent, tag);
        Count(1);
        GiveComments(seq, parent != nullptr);
        const IYAMLValuePtr self = seq;
        // Read before FKeyLineValue is cleared, so a list nested inside this one is not taken for
        // a key's value.
        const bool keyLine = FKeyLineValue;
        FKeyLineValue = false;
        const int savedIndent = FFlowLineIndent;
        // A list that is no key's value writes its comment lines at indentation 0.
        if (!keyLine)
            FFlowLineIndent = 0;
        // Restores FFlowLineIndent on every exit, errors included, so an enclosing list keeps its
        // own indentation.
        struct TRestore {
            int& Indent;
            int Saved;
            ~TRestore() { Indent = Saved; }
        } restore{FFlowLineIndent, savedIndent};
        Expect(K::LBracket);
        // A list over several lines keeps its comments with its entries (written as a block
        // list): the comment after "[" on the key's line, the comment after an entry's comma
        // with the entry, comment lines before an entry with it and those before "]" at its end.
        std::optional<std::pair<std::string, std::string>> open; // text, source
        // A comment right after "[", held until the list is read; its place is chosen at the end.
        if (!FJSONMode && SameLineCommentFollows()) {
            open.emplace(FCur.Value, FCur.Prefix);
            Next();
        }
        SkipNewLinesAndComments();
        if (Kind() != K::RBracket) {
            if (FJSONMode && Kind() == K::Comma)
                Error("Missing array element: array cannot start with comma in JSON");
            for (;;) {
                if (Kind() == K::Eof)
                    Error("Unexpected end of file in flow sequence (missing \"]\")");
                // JSON arrays may not hold "key: value" entries.
                if (FJSONMode && (Kind() == K::Value || Kind() == K::QuotedString) && PeekKind() == K::Colon)
                    Error("Invalid syntax: object key-value pairs are not allowed in JSON arrays");
                items.List.push_back(ParseEntry(self, std::string(), FlowCtx()));
                // In JSON mode the comment places of flow lists are never filled.
                if (!FJSONMode)
                    GiveFlowItemComments(seq, self, items.List.back());
                SkipNewLinesAndComments();
                if (Kind() == K::Comma) {
                    Next();
                    // A comment after an entry's comma goes to that entry.
                    if (!FJSONMode && SameLineCommentFollows()) {
                        TakeFlowItemComment(self, items.List.back());
                        Next();
                    }
                    SkipNewLinesAndComments();
                    if (FJSONMode && Kind() == K::Comma)
                        Error("Missing array element: consecutive commas are not allowed in JSON");
                    if (FJSONMode && Kind() == K::RBracket)
                        Error("Missing array element: trailing comma is not allowed in JSON");
                    // YAML allows a final comma before "]"; JSON mode has already raised an error
                    // there.
                    if (Kind() == K::RBracket)
                        break; // YAML allows a final comma
                    continue;
                }
                break;
            }
            if (Kind() != K::RBracket) {
                if (Kind() == K::Eof)
                    Error("Unexpected end of file in flow sequence (missing \"]\")");
                Error("Expected \",\" or \"]\" in flow sequence");
            }
        }
        if (!FJSONMode && !FPendingSource.empty()) {
            // comment lines before "]"
            seq->CommentPlaces().After = FlowLines();
            DropPending();
        }
        Next(); // "]"
        seq->AdoptEntries(items.List);
        seq->ShrinkToFit();
        // Takes a comment after "]" as the list's own.
        TakeSameLineComment(seq);
        if (!seq->GetComment().empty() && seq->GetCount() > 0 && (open || CommentsWithin(*seq))) {
            // A list written in block form for the comments inside: the comment after its "]"
            // stays after its last entry.
            const IYAMLValuePtr last = seq->GetItem(seq->GetCount() - 1);
            if (IsScalarType(last->GetValueType()) && last->GetComment().empty()) {
                last->SetComment(seq->GetComment());
                SetCommentSource(*last, CommentSourceOf(*seq));
                seq->SetComment(std::string());
                SetCommentSource(*seq, std::string());
            }
        }
        // The comment after "[" goes to the key's line when the list is a key's value. Otherwise
        // it goes before a first scalar entry, or becomes the list's own comment when it has none
        // yet.
        if (open) {
            if (keyLine) {
                FOpenLineComment = open->second;
            } else if (seq->GetCount() > 0 && IsScalarType(seq->GetItem(0)->GetValueType())) {
                // on a list that is no key's value: before its first entry
                TYAMLCommentPlaces& places = seq->CommentPlaces();
                const IYAMLValue* first = seq->GetItem(0).get();
                auto at = std::find_if(places.BeforeItem.begin(), places.BeforeItem.end(),
                                       [&](const auto& entry) { return entry.first == first; });
                if (at == places.BeforeItem.end())
                    at = places.BeforeItem.insert(places.BeforeItem.begin(), {first, TYAMLStrings()});
                // Put first among that entry's lines, so that it stays above the lines that stood
                // before the entry.
                at->second.insert(at->second.begin(), "#" + open->second);
            } else if (seq->GetComment().empty()) {
                seq->SetComment(open->first);
                if (open->second != " " + open->first)
                    SetCommentSource(*seq, open->second);
            }
        }
        // Only a root list checks what follows its "]".
        if (!parent)
            CheckAfterRootFlow(true);
        return seq;
    }

    // Reads "{key: value, ...}" where each key is a plain or quoted scalar. In YAML mode a missing
    // value is null and a final comma is allowed, while JSON mode needs quoted keys and raises an
    // error on both.
    IYAMLValuePtr ParseFlowMapping(const IYAMLValuePtr& parent, const std::string& tag)
    {
        TListUse<TPairList> pairs(FPairLists, FPairDepth);
        auto map = TYAMLMapping::Create(parent, tag);
        Count(1);
        GiveComments(map, parent != nullptr);
        FKeyLineValue = false;
        const IYAMLValuePtr self = map;
        Expect(K::LBrace);
        SkipNewLinesAndComments();
        if (Kind() != K::RBrace) {
            for (;;) {
                // An indent token may stand before a key on a continuation line.
                Accept(K::Indent);
                if (Kind() == K::Eof)
                    Error("Unexpected end of file in flow mapping (expected key)");
                if (Kind() != K::Value && Kind() != K::QuotedString)
                    Error("Expected key in flow mapping");
                if (FJSONMode && Kind() == K::Value)
                    Error("Object keys must be quoted strings in JSON");
                std::string key = std::move(FCur.Value);
                Next();
                // Line breaks and comments may stand on either side of the ':'.
                SkipNewLinesAndComments();
                Expect(K::Colon);
                SkipNewLinesAndComments();
                if (!FJSONMode && (Kind() == K::Comma || Kind() == K::RBrace)) {
                    PutPair(*map, pairs.List, key, NullEntry(self, std::string()));
                } else {
                    if (Kind() == K::Eof)
                        Error("Unexpected end of file in flow mapping (missing \"}\")");
                    PutPair(*map, pairs.List, key, ParseEntry(self, std::string(), FlowCtx()));
                }
                SkipNewLinesAndComments();
                if (Kind() == K::Comma) {
                    Next();
                    SkipNewLinesAndComments();
                    if (!FJSONMode && Kind() == K::RBrace)
                        break; // YAML allows a final comma
                    continue;
                }
                break;
            }
            if (Kind() != K::RBrace)
                Error("Expected \",\" or \"}\" in flow mapping");
        }
        Next(); // "}"
        EndPairs(*map, pairs.List);
        TakeSameLineComment(map);
        if (!parent)
            CheckAfterRootFlow(false);
        return map;
    }

    // A scalar with no tag and no comment is held by value; the others get their node.
    TYAMLEntry ParseScalar(const IYAMLValuePtr& parent, const std::string& tag)
    {
        // A block scalar's header-line comment comes in Prefix; with no tag and no such comment,
        // the text is held by value.
        if (Kind() == K::Literal || Kind() == K::Folded) {
            Count(1);
            if (tag.empty() && FCur.Prefix.empty()) {
                TYAMLEntry v = TYAMLEntry::Read(vtString, FCur.Value);
                Next();
                return v;
            }
            auto v = Located(FCur.Line, FCur.Column,
                [&]() { return TYAMLValue::Create(parent, vtString, std::move(FCur.Value), tag); });
            if (!FCur.Prefix.empty())
                v->SetComment(FCur.Prefix); // the comment of its header line
            Next();
            return TYAMLEntry(std::move(v));
        }
        if (Kind() == K::QuotedString) {
            Count(1);
            const int line = FCur.Line, column = FCur.Column;
            std::string text = std::move(FCur.Value);
            Next();
            // A quoted scalar is always a string and never goes through type detection.
            return ScalarEntry(parent, vtString, std::move(text), tag, line, column);
        }
        if (Kind() != K::Value)
            Error("Expected scalar value");
        const int line = FCur.Line, column = FCur.Column;
        std::string text = std::move(FCur.Value);
        const std::string first = text;
        int joined = 1;
        Next();
        // Consecutive Value tokens, a plain scalar continued over lines, are joined with single
        // spaces.
        while (Kind() == K::Value) {
            text += ' ';
            text += FCur.Value;
            ++joined;
            Next();
        }
        // At the root, a scalar over several lines whose first word starts like an identifier is
        // taken as a key without its colon, so "name\nvalue" raises an error.
        if (joined > 1 && !parent && !first.empty()
            && ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z') || first[0] == '_'))
            Error("Missing colon after key \"" + first + "\"");
        const TYAMLValueType type = DetectScalarType(text, FJSONMode);
        if (type == vtString) {
            if (FJSONMode) {
                // In JSON mode a string reached here is an unquoted word, which gives an error
                // message fitting its shape: a prefixed number, a word like yes or True, or an
                // empty text.
                if (text.size() >= 3 && text[0] == '0' && std::string_view("bBoOxX").find(text[1]) != std::string_view::npos)
                    Error("Invalid number format in JSON: \"" + text
                          + "\". JSON does not support hex, octal, or binary number literals.");
                static const char* const literals[] = {"yes", "no", "on", "off", "truth", "false", "True", "False", "~"};
                bool bad = text.empty();
                for (const char* l : literals)
                    bad = bad || EqualsNoCase(text, l);
                if (bad)
                    Error("Invalid literal value in JSON: \"" + text
                          + "\". JSON only supports true, false, null, numbers, and quoted strings.");
            }
            // Unquoted text starting with '@' is rejected, as is text of more than 2 characters
            // with over 40% of its characters from the listed set. "a$%b" has 2 of 4, 200/4 = 50,
            // and fails; "a$bc" gives 25 and passes.
            bool invalid = !text.empty() && text[0] == '@';
            const std::size_t len = CharCount(text);
            if (!invalid && len > 2) {
                std::size_t special = 0;
                for (char c : text)
                    if (std::string_view("#$%&()*<>\\^|").find(c) != std::string_view::npos)
                        ++special;
                invalid = special * 100 / len > 40;
            }
            if (invalid)
                Error("Invalid characters in unquoted string: \"" + text + "\"");
        }
        Count(1);
        return ScalarEntry(parent, type, std::move(text), tag, line, column);
    }

    // A scalar just read (its token passed): by value, or a node when it has a tag or a
    // same-line comment follows.
    TYAMLEntry ScalarEntry(const IYAMLValuePtr& parent, TYAMLValueType type, std::string text, const std::string& tag,
                           int line, int column)
    {
        if (tag.empty() && !SameLineCommentFollows())
            return TYAMLEntry::Read(type, text);
        auto v = Located(line, column, [&]() { return TYAMLValue::Create(parent, type, std::move(text), tag); });
        TakeSameLineComment(v);
        return TYAMLEntry(std::move(v));
    }

    // Reads "&name value", registers the node under the name and marks it with its anchor. Its
    // size is the number of nodes read or expanded while reading the value, at least 1, and every
    // later alias of it charges that size.
    IYAMLValuePtr ParseAnchored(const IYAMLValuePtr& parent, const std::string& tag, const TCtx& ctx)
    {
        if (Kind() != K::Anchor)
            Error("Expected anchor");
        const std::string name = FCur.Value;
        Next();
        std::optional<std::string> keyLine;
        if (FKeyLineValue && SameLineCommentFollows()) {
            // "key: &a # note" over a value on the next lines: the note stays on the key's line
            keyLine = FCur.Prefix;
            Next();
        }
        const std::size_t before = FNodes + FExpanded;
        IYAMLValuePtr v = ParseValue(parent, tag, ctx);
        if (keyLine)
            FOpenLineComment = std::move(keyLine);
        // A name may be defined only once; the check comes after the value is read.
        if (FAnchorMap.count(name))
            Error("Anchor \"" + name + "\" already defined");
        FAnchorMap.emplace(name, v);
        // The node keeps its anchor, so that a writer can name it again where it stands twice;
        // an anchor put on an alias ("&b *a") names a node that has its name already.
        if (AnchorOf(*v).empty())
            SetAnchor(*v, name);
        // "&x {a: 1, b: 2}" counts the mapping and its two values, so each "*x" later adds 3 to
        // the expansion count.
        FAnchorSize[v.get()] = std::max<std::size_t>(1, FNodes + FExpanded - before);
        return v;
    }

    // Returns the anchored node itself, so the same node stands in both places. FAliasRead tells
    // the callers not to put this place's comments on it.
    IYAMLValuePtr ParseAlias()
    {
        if (Kind() != K::Alias)
            Error("Expected alias");
        auto it = FAnchorMap.find(FCur.Value);
        if (it == FAnchorMap.end())
            Error("Undefined alias \"" + FCur.Value + "\"");
        auto size = FAnchorSize.find(it->second.get());
        // A node with no recorded size counts as 1.
        CountExpansion(size == FAnchorSize.end() ? 1 : size->second);
        IYAMLValuePtr v = it->second;
        Next();
        FAliasRead = true;
        return v;
    }

    // Tries the directives in stored order; the first whose non-empty handle starts the text wins,
    // and its prefix replaces the handle. A text that matches none is returned unchanged.
    std::string ResolveTagHandle(const std::string& text) const
    {
        for (const auto& d : FTagDirectives) {
            const std::string& h = d->GetHandle();
            if (!h.empty() && text.compare(0, h.size(), h) == 0)
                return d->GetPrefix() + text.substr(h.size());
        }
        return text;
    }

    // Reads a value under its resolved tag. "!!set" on a mapping makes a set of its keys, on a
    // sequence of scalars a set of their texts, and on a scalar it raises an error.
    IYAMLValuePtr ParseTagged(const IYAMLValuePtr& parent, const std::string& outerTag, const TCtx& ctx)
    {
        if (Kind() != K::Tag)
            Error("Expected tag");
        (void)outerTag;
        const std::string tag = ResolveTagHandle(FCur.Value);
        Next();
        IYAMLValuePtr v = ParseValue(parent, tag, ctx);
        // With the default directives "!" is tried first and maps to itself, so "!!set" resolves
        // to "!!set" and matches here.
        if (EqualsNoCase(tag, "!!set") && !v->IsSet()) {
            if (v->IsMapping()) {
                auto set = TYAMLSet::Create(parent, tag);
                const IYAMLValuePtr self = set;
                auto map = v->AsMapping();
                // The mapping's values are dropped; each key becomes a string member.
                for (int i = 0; i < map->GetCount(); ++i)
                    set->AddValue(TYAMLValue::Create(self, vtString, map->GetKey(i), std::string()));
                return set;
            }
            if (v->IsSequence()) {
                auto set = TYAMLSet::Create(parent, tag);
                const IYAMLValuePtr self = set;
                auto seq = v->AsSequence();
                // Every item is checked before the set is filled, so a single collection item
                // fails the whole tag.
                for (int i = 0; i < seq->GetCount(); ++i)
                    if (!seq->GetItem(i)->IsScalar())
                        Error("Cannot apply !!set tag to a sequence of collections");
                for (int i = 0; i < seq->GetCount(); ++i)
                    set->AddValue(TYAMLValue::Create(self, vtString, seq->GetItem(i)->AsString(), std::string()));
                return set;
            }
            Error("Cannot apply !!set tag to scalar value");
        }
        return v;
    }

    // Splits the text after an optional '%' at the first blank into a name and a trimmed value.
    // "YAML" and "TAG" are matched in any case, and any other directive is passed over.
    void HandleDirective(const std::string& text)
    {
        std::string body = text.substr(text.empty() || text[0] != '%' ? 0 : 1);
        const std::size_t sp = body.find_first_of(" \t");
        std::string name = body.substr(0, sp);
        std::string value = sp == std::string::npos ? std::string() : body.substr(sp + 1);
        auto trim = [](std::string& s) {
            std::size_t b = 0, e = s.size();
            while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
                ++b;
            while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
                --e;
            s = s.substr(b, e - b);
        };
        trim(value);
        if (EqualsNoCase(name, "YAML")) {
            if (FHasYAMLDirective)
                Error("Multiple YAML directives are not allowed in the same document");
            const std::size_t dot = value.find('.');
            if (dot == std::string::npos)
                Error("Invalid YAML directive format, expected \"major.minor\"");
            // An optional sign and at most 9 characters, so the value atoi reads always fits in an
            // int.
            auto toInt = [](const std::string& s, int& out) {
                if (s.empty() || s.size() > 9)
                    return false;
                std::size_t i = 0;
                if (s[0] == '+' || s[0] == '-')
                    i = 1;
                if (i >= s.size())
                    return false;
                for (std::size_t k = i; k < s.size(); ++k)
                    if (!IsDigit(s[k]))
                        return false;
                out = std::atoi(s.c_str());
                return true;
            };
            int major = 0, minor = 0;
            if (!toInt(value.substr(0, dot), major) || !toInt(value.substr(dot + 1), minor))
                Error("Invalid YAML version numbers");
            const std::string version = std::to_string(major) + "." + std::to_string(minor);
            // Major versions above 1 are refused, so "2.0" fails.
            if (major > 1)
                Error("Unsupported YAML version " + version + " - major version " + std::to_string(major)
                      + " not supported");
            auto v = TYAMLVersionDirective::Create(major, minor);
            // A 1.x version above 1.2 is accepted without this test, while 1.0 to 1.2 and any
            // major below 1 must be compatible with 1.2.
            if ((major != 1 || minor <= 2) && !v->IsCompatible(TYAMLVersionDirective::Create(1, 2)))
                Error("Incompatible YAML version " + version);
            FYAMLVersion = v;
            FHasYAMLDirective = true;
        } else if (EqualsNoCase(name, "TAG")) {
            if (value.empty())
                Error("TAG directive requires handle and prefix");
            std::vector<std::string> parts;
            std::size_t i = 0;
            // Splits the value on spaces and tabs into words; words after the prefix are ignored.
            while (i < value.size()) {
                while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
                    ++i;
                std::size_t j = i;
                while (j < value.size() && value[j] != ' ' && value[j] != '\t')
                    ++j;
                if (j > i)
                    parts.push_back(value.substr(i, j - i));
                i = j;
            }
            if (parts.size() < 2)
                Error("TAG directive requires both handle and prefix");
            const std::string& handle = parts[0];
            if (handle.empty() || handle[0] != '!')
                Error("TAG handle must start with \"!\"");
            // "!" alone and "!e!" are accepted; "!e" is refused.
            if (handle.size() >= 2 && handle.back() != '!')
                Error("Named TAG handle must end with \"!\"");
            auto d = TYAMLTagDirective::Create(handle, parts[1]);
            // A handle defined again replaces the earlier one in place, keeping the order, so "!"
            // and "!!" can be redefined.
            for (auto& existing : FTagDirectives) {
                if (existing->GetHandle() == handle) {
                    existing = d;
                    return;
                }
            }
            FTagDirectives.push_back(d);
        }
    }

    // Directives, line breaks and comments before a document.
    void ReadPrologue()
    {
        for (;;) {
            if (Kind() == K::NewLine) {
                Next();
            } else if (Kind() == K::Comment) {
                Pend();
                Next();
            } else if (Kind() == K::Directive) {
                HandleDirective(FCur.Value);
                Next();
            } else {
                break;
            }
        }
    }

    // The document gets the current version and the address of the current directive list.
    IYAMLDocumentPtr MakeDocument(const IYAMLValuePtr& root)
    {
        return TYAMLDocument::Create(root, FYAMLVersion, &FTagDirectives);
    }

    // Reads one document at the current token; answers whether one was there.
    bool ReadDocument(IYAMLDocumentPtr& doc, bool single)
    {
        ReadPrologue();
        if (Kind() == K::Eof)
            return false;
        IYAMLValuePtr root;
        // "---" is optional before the first document.
        const bool explicitStart = Accept(K::DocStart);
        SkipNewLinesAndComments();
        // A document with no content before its end, the next document or the input's end gets a
        // null root.
        if (Kind() == K::DocEnd || Kind() == K::DocStart || Kind() == K::Directive || Kind() == K::Eof) {
            // A lone "..." without "---" closes an empty document at once.
            if (!explicitStart && Kind() == K::DocEnd) {
                Next();
                SkipNewLinesAndComments();
                // In single mode nothing but the input's end may follow.
                if (single && Kind() != K::Eof)
                    Error("Unexpected second document");
                doc = MakeDocument(MakeNull(nullptr, std::string()));
                return true;
            }
            root = MakeNull(nullptr, std::string());
        } else {
            TCtx ctx;
            root = ParseValue(nullptr, std::string(), ctx);
        }
        SkipNewLinesAndComments();
        if (Accept(K::DocEnd)) {
            SkipNewLinesAndComments();
            if (single && Kind() != K::Eof)
                Error("Unexpected second document");
        } else {
            SkipNewLinesAndComments();
            // In multi-document mode a directive may only follow a document that "..." ended; a
            // following "---" is left for the next ReadDocument.
            if (Kind() == K::Directive && !single) {
                // a directive may only follow a document that "..." ended
                Error(std::string("Unexpected content after the root value: ") + TokenKindName(Kind()));
            } else if (Kind() == K::DocStart || Kind() == K::Directive) {
                if (single)
                    Error("Unexpected second document");
            } else if (Kind() != K::Eof) {
                Error(std::string("Unexpected content after the root value: ") + TokenKindName(Kind()));
            }
        }
        // Comment lines after the root's last entry stay at the end.
        if (auto* c = dynamic_cast<TYAMLCollection*>(root.get()); c && !FPendingSource.empty()) {
            c->CommentPlaces().After = std::move(FPendingSource);
            DropPending();
        }
        doc = MakeDocument(root);
        return true;
    }

    // Like Located, but reports an unexpected failure at the current token and returns whatever f
    // returns.
    template <typename F>
    auto Guarded(F&& f)
    {
        try {
            return f();
        } catch (const EYAMLParseException&) {
            throw;
        } catch (const std::exception&) {
            throw EYAMLParseException("Unexpected parsing error", FCur.Line, FCur.Column);
        }
    }
};

// The options go to the implementation, which reads the first token at once.
TYAMLParser::TYAMLParser(TYAMLLexer& lexer, IYAMLParserOptionsPtr options)
    : FImpl(std::make_unique<TImpl>(lexer, std::move(options)))
{
}

TYAMLParser::~TYAMLParser() = default;

// Reads a single document; empty input gives a document with a null root, and a second document
// raises an error.
IYAMLDocumentPtr TYAMLParser::Parse()
{
    TImpl& p = *FImpl;
    return p.Guarded([&p]() {
        p.ResetDocumentState();
        IYAMLDocumentPtr doc;
        if (!p.ReadDocument(doc, true))
            doc = p.MakeDocument(p.MakeNull(nullptr, std::string()));
        return doc;
    });
}

// Reads documents until one is missing, clearing anchors before each so that aliases reach only
// their own document. Every failure comes back with its 1-based document number in front of its
// text.
std::vector<IYAMLDocumentPtr> TYAMLParser::ParseAll()
{
    TImpl& p = *FImpl;
    std::vector<IYAMLDocumentPtr> docs;
    for (;;) {
        IYAMLDocumentPtr doc;
        bool got = false;
        try {
            got = p.Guarded([&p, &doc]() {
                p.FAnchorMap.clear();
                p.FAnchorSize.clear();
                p.ResetDocumentState();
                return p.ReadDocument(doc, false);
            });
        } catch (const EYAMLParseException& e) {
            // A failure in the third document has two documents read, so the message begins "Error
            // in document 3: ".
            throw EYAMLParseException("Error in document " + std::to_string(docs.size() + 1) + ": " + e.Text(),
                e.Line(), e.Column());
        }
        if (!got)
            break;
        docs.push_back(doc);
    }
    // Input without any document still gives one document with a null root.
    if (docs.empty())
        docs.push_back(p.MakeDocument(p.MakeNull(nullptr, std::string())));
    return docs;
}

// The same options, or the defaults when none are given, go to both the lexer and the parser,
// which live only for this call.
IYAMLDocumentPtr ParseYAMLDocument(IInputReaderPtr reader, const IYAMLParserOptionsPtr& options)
{
    const IYAMLParserOptionsPtr& o = options ? options : DefaultParserOptions();
    TYAMLLexer lexer(std::move(reader), o);
    TYAMLParser parser(lexer, o);
    return parser.Parse();
}

// As ParseYAMLDocument, but returns every document in the input.
std::vector<IYAMLDocumentPtr> ParseAllYAMLDocuments(IInputReaderPtr reader, const IYAMLParserOptionsPtr& options)
{
    const IYAMLParserOptionsPtr& o = options ? options : DefaultParserOptions();
    TYAMLLexer lexer(std::move(reader), o);
    TYAMLParser parser(lexer, o);
    return parser.ParseAll();
}

} // namespace Orvane::YAML
