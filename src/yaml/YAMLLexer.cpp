/*
 * Splits YAML text, or JSON text in JSON mode, from an IInputReader into tokens. At the start of
 * each line outside flow collections, ReadToken measures the indentation: it pushes a level and
 * returns an Indent token when the indentation grows, and pops levels when it shrinks. It then
 * dispatches on the first character to the readers for quoted, plain and block scalars, tags,
 * anchors, comments and directives. State kept between tokens decides how ':' and '#' and
 * block-scalar indentation are read; it holds the flow depth, the previous token's kind and line,
 * whether a mapping colon was seen on the line, and the column of a sequence dash. PeekToken
 * buffers one token that NextToken hands out next; errors throw EYAMLParseException with a line
 * and column.
 */
#include "YAMLLexer.h"

#include <algorithm>
#include <array>

namespace Orvane::YAML {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsBreak(char c) { return c == '\n' || c == '\r'; }
constexpr bool IsFlowIndicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Characters YAML does not allow in a text (C0 controls but tab and line breaks, DEL).
constexpr bool IsControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F;
}
// Returns -1 for a non-hex character, which ReadHexEscape turns into an error naming the escape.
constexpr int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Bytes that end a run of ordinary plain-scalar characters.
constexpr std::array<bool, 256> MakePlainStops()
{
    // NUL, line breaks, '#', ':' and the flow indicators stop the bulk scan, as do controls and
    // DEL; ReadPlainScalar checks '#' and ':' again and may keep them in the scalar. Tab is not a
    // stop.
    std::array<bool, 256> t{};
    for (unsigned char c : {'\0', '\n', '\r', '#', ',', ':', '[', ']', '{', '}'})
        t[c] = true;
    for (int c = 1; c < 0x20; ++c)
        if (c != '\t')
            t[static_cast<std::size_t>(c)] = true;
    t[0x7F] = true;
    return t;
}
constexpr std::array<bool, 256> PlainStops = MakePlainStops();

// What a character after a backslash stands for: a code point, or one of the
// markers below.
constexpr std::uint32_t kNoEscape = 0xFFFFFFFF;
constexpr std::uint32_t kHexEscape = 0xFFFFFFFE;

// Char maps the byte after a backslash to the code point it stands for or to a marker; JSON marks
// the escapes that JSON mode accepts.
struct TEscapeTables {
    std::array<std::uint32_t, 256> Char{};
    std::array<bool, 256> JSON{};
};

constexpr TEscapeTables MakeEscapeTables()
{
    TEscapeTables t{};
    for (auto& e : t.Char)
        e = kNoEscape;
    t.Char['0'] = 0x00;
    t.Char['a'] = 0x07;
    t.Char['b'] = 0x08;
    t.Char['t'] = 0x09;
    t.Char['n'] = 0x0A;
    t.Char['v'] = 0x0B;
    t.Char['f'] = 0x0C;
    t.Char['r'] = 0x0D;
    t.Char['e'] = 0x1B;
    t.Char[' '] = 0x20;
    t.Char['"'] = 0x22;
    t.Char['/'] = 0x2F;
    t.Char['\\'] = 0x5C;
    t.Char['N'] = 0x85;
    t.Char['_'] = 0xA0;
    t.Char['L'] = 0x2028;
    t.Char['P'] = 0x2029;
    // x, u and U take 2, 4 and 8 hex digits, read by ReadHexEscape.
    t.Char['x'] = kHexEscape;
    t.Char['u'] = kHexEscape;
    t.Char['U'] = kHexEscape;
    // JSON mode accepts only these; escapes such as \0, \a or \e raise an error there.
    for (unsigned char c : {'b', 't', 'n', 'f', 'r', '"', '/', '\\', 'u'})
        t.JSON[c] = true;
    return t;
}
constexpr TEscapeTables EscapeTables = MakeEscapeTables();

// Drops trailing bytes up to 0x20 except NUL, which covers spaces, tabs, breaks and other
// controls; the front of the string is left as it is.
void TrimBlanks(std::string& s)
{
    std::size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= 0x20 && s[e - 1] != '\0')
        --e;
    s.resize(e);
}

const char* const kNulMessage = "NUL characters are not allowed in YAML";
const char* const kControlMessage = "Control characters are not allowed in YAML";

} // namespace

// Maps each kind to its enumerator's name; a value outside the enumeration gives "Unknown".
const char* TokenKindName(TYAMLTokenKind kind)
{
    switch (kind) {
    case TYAMLTokenKind::Eof: return "EOF";
    case TYAMLTokenKind::NewLine: return "NewLine";
    case TYAMLTokenKind::Indent: return "Indent";
    case TYAMLTokenKind::Key: return "Key";
    case TYAMLTokenKind::Value: return "Value";
    case TYAMLTokenKind::SequenceItem: return "SequenceItem";
    case TYAMLTokenKind::Colon: return "Colon";
    case TYAMLTokenKind::Comma: return "Comma";
    case TYAMLTokenKind::LBracket: return "LBracket";
    case TYAMLTokenKind::RBracket: return "RBracket";
    case TYAMLTokenKind::LBrace: return "LBrace";
    case TYAMLTokenKind::RBrace: return "RBrace";
    case TYAMLTokenKind::QuotedString: return "QuotedString";
    case TYAMLTokenKind::Literal: return "Literal";
    case TYAMLTokenKind::Folded: return "Folded";
    case TYAMLTokenKind::Directive: return "Directive";
    case TYAMLTokenKind::DocStart: return "DocStart";
    case TYAMLTokenKind::DocEnd: return "DocEnd";
    case TYAMLTokenKind::Anchor: return "Anchor";
    case TYAMLTokenKind::Alias: return "Alias";
    case TYAMLTokenKind::Tag: return "Tag";
    case TYAMLTokenKind::Comment: return "Comment";
    case TYAMLTokenKind::SetItem: return "SetItem";
    }
    return "Unknown";
}

// FReaderRef keeps the reader alive; FReader is the raw pointer the methods use.
TYAMLLexer::TYAMLLexer(IInputReaderPtr reader, IYAMLParserOptionsPtr options)
    : FReaderRef(std::move(reader))
    , FReader(FReaderRef.get())
    , FOptions(std::move(options))
{
    if (!FReader)
        throw EArgumentNilException("Parameter Reader cannot be nil");
    // JSON mode is fixed at construction; a null options pointer means YAML mode.
    FJSONMode = FOptions && FOptions->GetJSONMode();
    FIndentStack.reserve(16);
    // The base level 0 is what PopIndent refuses to remove.
    FIndentStack.push_back(0);
    FStringBuilder.reserve(1024);
}

void TYAMLLexer::Fail(const std::string& message) const
{
    // Reports at the reader's current position; FailAt serves positions remembered earlier, such
    // as where a quote opened.
    throw EYAMLParseException(message, FReader->Line(), FReader->Column());
}

void TYAMLLexer::FailAt(const std::string& message, int line, int column) const
{
    throw EYAMLParseException(message, line, column);
}

void TYAMLLexer::PushIndent(int n)
{
    // The limit counts the base level too, so deep nesting fails here instead of growing the stack
    // without bound.
    if (static_cast<int>(FIndentStack.size()) >= MaxIndentLevels)
        Fail("Maximum nesting depth exceeded");
    FIndentStack.push_back(n);
}

void TYAMLLexer::PopIndent()
{
    if (FIndentStack.size() <= 1)
        Fail("Cannot pop base indent level");
    FIndentStack.pop_back();
}

TYAMLToken TYAMLLexer::NextToken()
{
    // A peeked token is handed out once; after that PeekToken reads a fresh one.
    if (FHasPeekedToken) {
        FHasPeekedToken = false;
        return std::move(FPeekedToken);
    }
    return ReadToken();
}

const TYAMLToken& TYAMLLexer::PeekToken()
{
    // Repeated peeks return the same buffered token without reading further.
    if (!FHasPeekedToken) {
        FPeekedToken = ReadToken();
        FHasPeekedToken = true;
    }
    return FPeekedToken;
}

bool TYAMLLexer::RestOfLineBlankOrComment()
{
    // Looks ahead without consuming; reaching the end of input counts as a blank rest.
    for (std::size_t i = 0;; ++i) {
        if (!FReader->HasAt(i))
            return true;
        const char c = FReader->At(i);
        if (IsBlank(c))
            continue;
        return IsBreak(c) || c == '#';
    }
}

// Consumes the leading blanks of a line. Answers false for a line that holds
// nothing but blanks or a comment: such lines leave the indentation alone.
bool TYAMLLexer::MeasureIndent(int& n)
{
    IInputReader& r = *FReader;
    n = 0;
    for (;;) {
        const char c = r.Cur();
        // The AtEnd test keeps a '\0' past the end from being read as a space; each space adds one
        // column of indentation.
        if (c == ' ' && !r.AtEnd()) {
            ++n;
            r.Advance();
        } else if (c == '\t') {
            // In JSON mode a tab counts as two columns; in YAML a tab is allowed only on a line
            // that is otherwise blank or a comment, and such a line is skipped.
            if (FJSONMode) {
                n += 2;
                r.Advance();
            } else if (RestOfLineBlankOrComment()) {
                while (IsBlank(r.Cur()))
                    r.Advance();
                return false;
            } else {
                Fail("Tabs are not allowed for indentation in YAML");
            }
        } else {
            break;
        }
    }
    const char c = r.Cur();
    // False for a line that ends at a break, at the end of input or at a comment, so ReadToken
    // leaves the indent stack alone for it.
    return !(r.AtEnd() || IsBreak(c) || c == '#');
}

TYAMLToken TYAMLLexer::ReadToken()
{
    IInputReader& r = *FReader;
    for (;;) {
        // A fresh token on each pass; the loop repeats only when a plain scalar trims to nothing.
        TYAMLToken tok;
        tok.Line = r.Line();
        tok.Column = r.Column();
        bool haveIndent = false;
        // Indentation is measured only at the start of a line; inside flow collections the leading
        // blanks are skipped and no Indent token is made.
        if (r.Column() == 1 && !r.AtEnd()) {
            if (FFlowLevel > 0) {
                while (IsBlank(r.Cur()))
                    r.Advance();
                tok.IndentLevel = CurrentIndent();
            } else {
                int n = 0;
                if (MeasureIndent(n)) {
                    const int t = CurrentIndent();
                    // Deeper indentation is returned as its own Indent token and pushed; e.g. with
                    // stack [0, 2] and 4 spaces, level 4 is pushed and the content comes with the
                    // next call.
                    if (n > t) {
                        PushIndent(n);
                        tok.TokenKind = TYAMLTokenKind::Indent;
                        tok.IndentLevel = n;
                        FPrevKind = tok.TokenKind;
                        FPrevLine = tok.Line;
                        return tok;
                    }
                    // Shallower indentation pops every level above n; e.g. [0, 2, 4] with n = 2
                    // pops 4. An n between levels pops to the level below it: [0, 2] with n = 1
                    // leaves [0], and the token still carries 1.
                    while (FIndentStack.size() > 1 && n < CurrentIndent())
                        PopIndent();
                }
                tok.IndentLevel = n;
            }
            haveIndent = true;
        } else {
            while (IsBlank(r.Cur()) && !r.AtEnd())
                r.Advance();
        }
        // Eof carries level 0 and leaves FPrevLine unchanged.
        if (r.AtEnd()) {
            tok.TokenKind = TYAMLTokenKind::Eof;
            tok.IndentLevel = 0;
            FPrevKind = tok.TokenKind;
            return tok;
        }
        tok.Line = r.Line();
        tok.Column = r.Column();
        // Tokens after a dash on the same line take their level from their own column; e.g. in '-
        // a: 1' with the dash in column 1, 'a' sits in column 3 and gets level 2, which holds for
        // the rest of the line.
        if (!haveIndent) {
            if (FPrevKind == TYAMLTokenKind::SequenceItem && FPrevLine == tok.Line)
                FSequenceItemIndent = tok.Column - 1;
            tok.IndentLevel = FSequenceItemIndent >= 0 ? FSequenceItemIndent : CurrentIndent();
        }

        const char c = r.Cur();
        bool dropped = false;
        switch (c) {
        case '\n':
        case '\r':
            ConsumeLineBreak();
            tok.TokenKind = TYAMLTokenKind::NewLine;
            // A line break resets all the state that lives for one line.
            FSequenceItemIndent = -1;
            FDashIndentOnLine = -1;
            FInValueContext = false;
            break;
        case '\0':
            // Fail throws, so this case never falls through.
            Fail(kNulMessage);
        case '!':
            tok.TokenKind = TYAMLTokenKind::Tag;
            ReadTag(tok);
            break;
        case '"':
            tok.TokenKind = TYAMLTokenKind::QuotedString;
            ReadDoubleQuoted(tok.Value);
            break;
        case '\'':
            if (FJSONMode)
                Fail("Single-quoted strings are not valid in JSON");
            tok.TokenKind = TYAMLTokenKind::QuotedString;
            ReadSingleQuoted(tok.Value);
            break;
        case '#': {
            // '#' starts a comment only at the start of a line or after a blank, a break or
            // nothing; e.g. in ']#x' the '#' begins a plain value.
            const char p = r.GetPrevious();
            if (tok.Column == 1 || IsBlank(p) || IsBreak(p) || p == '\0') {
                tok.TokenKind = TYAMLTokenKind::Comment;
                ReadComment(tok.Value, tok.Prefix);
            } else {
                tok.TokenKind = TYAMLTokenKind::Value;
                ReadPlainScalar(tok.Value);
            }
            break;
        }
        case '%':
            tok.TokenKind = TYAMLTokenKind::Directive;
            ReadDirective(tok.Value);
            break;
        case '&':
            tok.TokenKind = TYAMLTokenKind::Anchor;
            r.Advance();
            ReadAnchorName(tok.Value, "Invalid anchor name");
            break;
        case '*':
            tok.TokenKind = TYAMLTokenKind::Alias;
            r.Advance();
            ReadAnchorName(tok.Value, "Invalid alias name");
            break;
        case ',':
            r.Advance();
            tok.TokenKind = TYAMLTokenKind::Comma;
            // A comma ends a flow entry, so a later ':' is once again a key separator.
            FInValueContext = false;
            break;
        case '[':
        case '{':
            r.Advance();
            tok.TokenKind = c == '[' ? TYAMLTokenKind::LBracket : TYAMLTokenKind::LBrace;
            // One counter serves brackets and braces; a closer without an opener leaves it at
            // zero.
            ++FFlowLevel;
            FInValueContext = false;
            break;
        case ']':
            r.Advance();
            tok.TokenKind = TYAMLTokenKind::RBracket;
            if (FFlowLevel > 0)
                --FFlowLevel;
            FInValueContext = false;
            break;
        case '}':
            r.Advance();
            tok.TokenKind = TYAMLTokenKind::RBrace;
            if (FFlowLevel > 0)
                --FFlowLevel;
            break;
        case '|':
        case '>':
            tok.TokenKind = c == '|' ? TYAMLTokenKind::Literal : TYAMLTokenKind::Folded;
            ReadBlockScalar(c == '|', tok.Value, tok.Prefix);
            break;
        default: {
            if (IsControl(c))
                Fail(kControlMessage);
            // n1 reads as '\0' past the end, so HasAt is what tells the end of input from a NUL
            // byte.
            const char n1 = r.At(1);
            const bool n1Sep = !r.HasAt(1) || IsBlank(n1) || IsBreak(n1);
            // '-' or '?' followed by a blank, a break or the end is an indicator, while '-1' or
            // '-x' fall through to a plain scalar. The dash's column minus one becomes its level
            // and is kept for a block scalar later on the line.
            if (c == '-' && n1Sep) {
                r.Advance();
                tok.TokenKind = TYAMLTokenKind::SequenceItem;
                tok.IndentLevel = tok.Column - 1;
                FDashIndentOnLine = tok.IndentLevel;
                break;
            }
            if (c == '?' && n1Sep) {
                r.Advance();
                tok.TokenKind = TYAMLTokenKind::SetItem;
                break;
            }
            // '---' or '...' in column 1 outside flow collections, followed by a separator or the
            // end, marks a document's start or end; '---x' is read as plain text.
            if ((c == '-' || c == '.') && tok.Column == 1 && FFlowLevel == 0 && n1 == c && r.At(2) == c) {
                const char n3 = r.At(3);
                if (!r.HasAt(3) || IsBlank(n3) || IsBreak(n3)) {
                    r.Skip(3);
                    tok.TokenKind = c == '-' ? TYAMLTokenKind::DocStart : TYAMLTokenKind::DocEnd;
                    break;
                }
            }
            if (c == ':') {
                // ':' is a mapping colon when a separator or flow indicator follows it, when it
                // directly follows a quoted string or closing bracket on the same line (as in
                // "a":1), or always in JSON mode; otherwise, as in 'a:b', it begins a plain
                // scalar.
                const bool afterJSONNode = FPrevLine == tok.Line
                    && (FPrevKind == TYAMLTokenKind::QuotedString || FPrevKind == TYAMLTokenKind::RBracket
                        || FPrevKind == TYAMLTokenKind::RBrace);
                if (n1Sep || IsFlowIndicator(n1) || afterJSONNode || FJSONMode) {
                    r.Advance();
                    tok.TokenKind = TYAMLTokenKind::Colon;
                    // After this, later ':' characters on the line belong to plain scalars until a
                    // break, comma or bracket resets the flag; e.g. 'a: b: c' gives the value 'b:
                    // c'.
                    FInValueContext = true;
                    break;
                }
            }
            if (FJSONMode && c == '.' && IsDigit(n1))
                Fail("Decimal numbers must have a leading digit before the dot in JSON");
            tok.TokenKind = TYAMLTokenKind::Value;
            ReadPlainScalar(tok.Value);
            // A scalar that trims to nothing is dropped, and the loop reads the next token.
            if (tok.Value.empty())
                dropped = true;
            else if (FJSONMode)
                CheckJSONNumber(tok.Value, tok.Line, tok.Column);
            break;
        }
        }
        if (dropped)
            continue;
        // Block scalars and line breaks report their start line as EndLine; other tokens report
        // the line the reader stopped on, which differs for quoted scalars that span lines.
        tok.EndLine = (tok.TokenKind == TYAMLTokenKind::Literal || tok.TokenKind == TYAMLTokenKind::Folded
                          || tok.TokenKind == TYAMLTokenKind::NewLine)
            ? tok.Line
            : r.Line();
        FPrevKind = tok.TokenKind;
        FPrevLine = tok.Line;
        return tok;
    }
}

void TYAMLLexer::AppendRestOfLine(std::string& out)
{
    IInputReader& r = *FReader;
    // Copies whole runs from the buffer window; when a run reaches the window's end, the loop goes
    // on with the refilled window, so a line longer than a block is copied whole.
    while (!r.AtEnd()) {
        std::string_view w = r.Window();
        std::size_t k = 0;
        while (k < w.size() && !IsBreak(w[k]) && !IsControl(w[k]))
            ++k;
        out.append(w.data(), k);
        r.AdvanceInLine(k);
        if (k < w.size())
            break;
    }
    // A control byte that stops the copy is an error; a line break that stops it is left
    // unconsumed.
    if (IsControl(r.Cur()) && !r.AtEnd())
        Fail(r.Cur() == '\0' ? kNulMessage : kControlMessage);
}

void TYAMLLexer::ConsumeLineBreak()
{
    IInputReader& r = *FReader;
    // CR LF, a lone CR and a lone LF are each consumed as one break.
    if (r.Cur() == '\r') {
        r.Advance();
        if (r.Cur() == '\n' && !r.AtEnd())
            r.Advance();
    } else if (r.Cur() == '\n') {
        r.Advance();
    }
}

void TYAMLLexer::ReadPlainScalar(std::string& out)
{
    IInputReader& r = *FReader;
    out.clear();
    for (;;) {
        // Scans the buffer window in bulk: bytes outside PlainStops are taken without a call per
        // byte.
        std::string_view w = r.Window();
        if (w.empty())
            break;
        std::size_t i = 0;
        const std::size_t n = w.size();
        bool stop = false;
        while (i < n) {
            const unsigned char c = static_cast<unsigned char>(w[i]);
            if (!PlainStops[c]) {
                ++i;
                continue;
            }
            if (c == '#') {
                // '#' ends the scalar only after a blank; at the start of the window, the byte
                // before it is the reader's previous byte.
                const char p = i > 0 ? w[i - 1] : r.GetPrevious();
                if (!IsBlank(p)) {
                    ++i;
                    continue;
                }
                stop = true;
                break;
            }
            if (c == ':') {
                // After a mapping colon on this line, every ':' is content.
                if (FInValueContext) {
                    ++i;
                    continue;
                }
                // Otherwise ':' ends the scalar only before a blank, a break or a flow indicator,
                // as in 'a: 1' or '{a:}'; 'a:b' stays whole.
                if (i + 1 < n) {
                    const char nx = w[i + 1];
                    if (IsBlank(nx) || IsBreak(nx) || IsFlowIndicator(nx)) {
                        stop = true;
                        break;
                    }
                    ++i;
                    continue;
                }
                // the next byte lies beyond the window: take what we have first
                break;
            }
            // Any other stop byte, such as a break, a control, ',' or a bracket, ends the scalar;
            // e.g. 'a, b' in block context gives 'a'.
            stop = true;
            break;
        }
        if (i > 0) {
            out.append(w.data(), i);
            r.AdvanceInLine(i);
        }
        if (stop || r.AtEnd())
            break;
        if (i == 0) {
            // a ':' at the window's end: decide with a look-ahead
            const char c = r.Cur();
            if (c != ':')
                break;
            const char nx = r.At(1);
            if (!r.HasAt(1) || IsBlank(nx) || IsBreak(nx) || IsFlowIndicator(nx))
                break;
            out += ':';
            r.Advance();
        }
    }
    // Blanks before the stop, as in 'a  # c', are trimmed here; leading blanks were already
    // skipped by ReadToken.
    TrimBlanks(out);
}

void TYAMLLexer::CheckJSONNumber(const std::string& text, int line, int column) const
{
    // Only text that starts like a number is checked; 'true' or '-x' return at once.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i >= text.size() || !IsDigit(text[i]))
        return;
    // e.g. '012' fails at the column of its second digit, and '-012' at the column of the '1'.
    if (text[i] == '0' && i + 1 < text.size() && IsDigit(text[i + 1]))
        FailAt("Numbers with leading zeros are not valid in JSON", line, column + static_cast<int>(i) + 1);
    if (text[i] == '0' && i + 1 < text.size() && std::string_view("bBoOxX").find(text[i + 1]) != std::string_view::npos)
        return; // read as a plain text; the parser refuses it
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // A fraction may have no digits here; only an exponent without a digit is refused, e.g. '1e'
    // or '1e+'.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i >= text.size() || !IsDigit(text[i]))
            FailAt("Invalid number format in JSON: exponent must have at least one digit after e/E", line,
                column + static_cast<int>(i));
    }
}

// Folds a line break inside a quoted scalar: trailing blanks of the line are
// dropped (not those before position keep), one break becomes a blank, n + 1
// breaks become n line feeds, and the next line's leading blanks are dropped.
void TYAMLLexer::FoldLineBreak(std::string& out, std::size_t keep)
{
    IInputReader& r = *FReader;
    while (out.size() > keep && IsBlank(out.back()))
        out.pop_back();
    ConsumeLineBreak();
    int breaks = 0;
    for (;;) {
        while (IsBlank(r.Cur()) && !r.AtEnd())
            r.Advance();
        if (IsBreak(r.Cur())) {
            ++breaks;
            ConsumeLineBreak();
            continue;
        }
        break;
    }
    // e.g. 'a' and ' b' on two lines give 'a b'; with an empty line between them, they give
    // 'a\nb'.
    if (breaks == 0)
        out += ' ';
    else
        out.append(static_cast<std::size_t>(breaks), '\n');
}

void TYAMLLexer::ReadHexEscape(int digits, std::string& out)
{
    IInputReader& r = *FReader;
    std::uint32_t code = 0;
    for (int i = 0; i < digits; ++i) {
        // Every digit is checked before use, and the error message names the escape by its digit
        // count.
        const int v = r.AtEnd() ? -1 : HexValue(r.Cur());
        if (v < 0) {
            if (digits == 2)
                Fail("Invalid hex escape sequence: \\x requires 2 hex digits");
            if (digits == 4)
                Fail("Invalid Unicode escape sequence: \\u requires 4 hex digits");
            Fail("Invalid Unicode escape sequence: \\U requires 8 hex digits");
        }
        code = code * 16 + static_cast<std::uint32_t>(v);
        r.Advance();
    }
    if (digits == 4 && code >= 0xD800 && code <= 0xDBFF) {
        // a high surrogate must be followed by "\u" and a low surrogate
        if (r.Cur() == '\\' && r.At(1) == 'u') {
            std::uint32_t low = 0;
            bool ok = true;
            for (int i = 0; i < 4; ++i) {
                const int v = r.HasAt(2 + i) ? HexValue(r.At(2 + i)) : -1;
                if (v < 0) {
                    ok = false;
                    break;
                }
                low = low * 16 + static_cast<std::uint32_t>(v);
            }
            if (ok && low >= 0xDC00 && low <= 0xDFFF) {
                r.Skip(6);
                AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                return;
            }
        }
        Fail("Invalid Unicode escape sequence: lone surrogate");
    }
    if (code >= 0xD800 && code <= 0xDFFF)
        Fail("Invalid Unicode escape sequence: lone surrogate");
    if (code > 0x10FFFF)
        Fail("Invalid Unicode escape sequence: \\U value beyond U+10FFFF");
    AppendUtf8(out, code);
}

void TYAMLLexer::ReadDoubleQuoted(std::string& out)
{
    IInputReader& r = *FReader;
    // a quote that never closes is reported where it opened
    const int line = r.Line(), column = r.Column();
    r.Advance(); // the opening quote
    out.clear();
    std::size_t keep = 0; // text up to here came from escapes and is never trimmed
    for (;;) {
        if (r.AtEnd())
            FailAt("Unterminated quoted string", line, column);
        const char c = r.Cur();
        if (c == '"') {
            r.Advance();
            return;
        }
        if (c == '\\') {
            r.Advance();
            if (r.AtEnd())
                FailAt("Unterminated quoted string", line, column);
            const char e = r.Cur();
            // A backslash before a break joins the lines: the break and the next line's leading
            // blanks are dropped, and keep moves up so the blanks before the backslash survive a
            // later fold; e.g. 'a \' then '  b' gives 'a b'.
            if (IsBreak(e)) {
                if (FJSONMode)
                    Fail("Line continuation (backslash followed by newline) is not valid in JSON");
                ConsumeLineBreak();
                while (IsBlank(r.Cur()) && !r.AtEnd())
                    r.Advance();
                keep = out.size();
                continue;
            }
            const auto ue = static_cast<unsigned char>(e);
            const std::uint32_t mapped = EscapeTables.Char[ue];
            // Bytes above 0x7F and unknown letters are refused; the message shows the whole UTF-8
            // character after the backslash, up to four bytes.
            if (ue >= 0x80 || mapped == kNoEscape) {
                std::string ch(1, e);
                // the whole character after the backslash, for the message
                for (std::size_t i = 1; i < 4 && (static_cast<unsigned char>(r.At(i)) & 0xC0) == 0x80; ++i)
                    ch += r.At(i);
                Fail("Invalid escape sequence: \\" + ch);
            }
            if (FJSONMode && !EscapeTables.JSON[ue])
                Fail(std::string("Invalid escape sequence in JSON: \\") + e + " is not supported");
            r.Advance();
            if (mapped == kHexEscape)
                ReadHexEscape(e == 'x' ? 2 : e == 'u' ? 4 : 8, out);
            else
                AppendUtf8(out, mapped);
            keep = out.size();
            continue;
        }
        if (IsBreak(c)) {
            if (FJSONMode)
                Fail("Literal line breaks are not allowed in JSON strings. Use \\n for newlines.");
            FoldLineBreak(out, keep);
            continue;
        }
        if (IsControl(c))
            Fail(c == '\0' ? kNulMessage : kControlMessage);
        // take a run of ordinary characters at once
        std::string_view w = r.Window();
        // Starts at 1 because the current byte is already known to be ordinary.
        std::size_t i = 1;
        while (i < w.size()) {
            const char d = w[i];
            if (d == '"' || d == '\\' || IsBreak(d) || IsControl(d))
                break;
            ++i;
        }
        out.append(w.data(), i);
        r.AdvanceInLine(i);
    }
}

void TYAMLLexer::ReadSingleQuoted(std::string& out)
{
    IInputReader& r = *FReader;
    const int line = r.Line(), column = r.Column();
    r.Advance(); // the opening quote
    out.clear();
    for (;;) {
        if (r.AtEnd())
            FailAt("Unterminated quoted string", line, column);
        const char c = r.Cur();
        if (c == '\'') {
            // Two quotes in a row stand for one; e.g. 'it''s' gives it's.
            if (r.At(1) == '\'') {
                out += '\'';
                r.Skip(2);
                continue;
            }
            r.Advance();
            return;
        }
        if (IsBreak(c)) {
            if (FJSONMode)
                Fail("Literal line breaks are not allowed in JSON strings. Use \\n for newlines.");
            // There are no escapes here, so all trailing blanks of a line may be trimmed when it
            // is folded.
            FoldLineBreak(out, 0);
            continue;
        }
        if (IsControl(c))
            Fail(c == '\0' ? kNulMessage : kControlMessage);
        std::string_view w = r.Window();
        std::size_t i = 1;
        while (i < w.size()) {
            const char d = w[i];
            if (d == '\'' || IsBreak(d) || IsControl(d))
                break;
            ++i;
        }
        out.append(w.data(), i);
        r.AdvanceInLine(i);
    }
}

void TYAMLLexer::ReadBlockScalar(bool literal, std::string& out, std::string& headerComment)
{
    headerComment.clear();
    IInputReader& r = *FReader;
    // The indentation of the node that holds this scalar decides how far its
    // content must be indented.
    int minIndent;
    // Content must sit deeper than the node that owns the scalar. After a ':' that means the
    // dash-set level or the current level plus one, after a dash on this line the dash's level
    // plus one, and otherwise the level below the top of the stack plus one; e.g. 'key: |' at
    // level 2 needs content at 3 or more.
    if (FInValueContext)
        minIndent = (FSequenceItemIndent >= 0 ? FSequenceItemIndent : CurrentIndent()) + 1;
    else if (FDashIndentOnLine >= 0)
        minIndent = FDashIndentOnLine + 1;
    else if (FIndentStack.size() >= 2 && CurrentIndent() > 0)
        minIndent = FIndentStack[FIndentStack.size() - 2] + 1;
    else
        minIndent = 0;

    r.Advance(); // "|" or ">"
    // Header: '-' strips all final breaks, '+' keeps them all, and the default clips to one; a
    // digit from 1 to 9 gives the indentation. Indicators may come in any order and may repeat,
    // and the last one of each kind wins.
    enum { Clip, Strip, Keep } chomp = Clip;
    int indicator = 0;
    for (;;) {
        const char c = r.Cur();
        if (r.AtEnd() || IsBreak(c))
            break;
        if (c == '-')
            chomp = Strip;
        else if (c == '+')
            chomp = Keep;
        else if (c >= '1' && c <= '9')
            indicator = c - '0';
        else if (IsBlank(c)) {
        } else if (c == '#' && IsBlank(r.GetPrevious())) {
            // a comment on the header line is the scalar's own comment
            std::string source;
            ReadComment(headerComment, source);
            break;
        } else {
            // Anything else, including a '#' right after the indicator, makes the header invalid.
            Fail("Invalid block scalar header");
        }
        r.Advance();
    }
    ConsumeLineBreak();

    // An explicit indicator counts from the parent's level; e.g. minIndent 3 with '|2' gives 4. -1
    // means the first content line will decide.
    int blockIndent = indicator > 0 ? std::max(minIndent - 1, 0) + indicator : -1;
    std::string text;
    // Each entry records where one line's content sits in text, so chomping and folding can run
    // after all lines are read.
    struct TLine {
        std::size_t Start, Length;
        bool Break; // the line ended with a line break (not at the end of input)
    };
    std::vector<TLine> lines;
    for (;;) {
        if (r.AtEnd())
            break;
        // Each line is read under a saved position so that a line ending the scalar can be handed
        // back whole; each path below restores or clears the save, since the stream reader allows
        // only one.
        r.SavePosition();
        int i = 0;
        // Before the indentation is known, all leading spaces are counted; after that, at most
        // blockIndent are skipped.
        while (r.Cur() == ' ' && !r.AtEnd() && (blockIndent < 0 || i < blockIndent)) {
            ++i;
            r.Advance();
        }
        // spaces beyond the block's indentation belong to the content
        const char c = r.Cur();
        if (r.AtEnd() || IsBreak(c)) {
            // a line of spaces at the end of input counts as ended
            lines.push_back({text.size(), 0, IsBreak(c) || i > 0});
            ConsumeLineBreak();
            r.ClearSavedPosition();
            continue;
        }
        if (blockIndent < 0) {
            // a line of spaces only counts as empty while the indentation is
            // not known yet (a tab after the spaces is content)
            if (c == ' ') {
                std::size_t k = 0;
                while (r.HasAt(k) && r.At(k) == ' ')
                    ++k;
                if (!r.HasAt(k) || IsBreak(r.At(k))) {
                    r.Skip(static_cast<int>(k));
                    lines.push_back({text.size(), 0, true});
                    ConsumeLineBreak();
                    r.ClearSavedPosition();
                    continue;
                }
            }
            // A first content line less indented than minIndent ends an empty scalar and is left
            // for the next token.
            if (i < minIndent) {
                r.RestorePosition();
                break;
            }
            // The first content line fixes the indentation for every line after it; a later line
            // with fewer spaces ends the scalar.
            blockIndent = i;
        } else if (i < blockIndent) {
            r.RestorePosition();
            break;
        }
        if (i == 0 && FFlowLevel == 0 && (c == '-' || c == '.') && r.At(1) == c && r.At(2) == c
            && (!r.HasAt(3) || IsBlank(r.At(3)) || IsBreak(r.At(3)))) {
            r.RestorePosition(); // a document marker ends the scalar
            break;
        }
        const std::size_t start = text.size();
        AppendRestOfLine(text);
        // A line holding only blanks beyond the indentation counts as ended by a break, even at
        // the end of input.
        const bool blanksOnly = text.find_first_not_of(" \t", start) == std::string::npos;
        lines.push_back({start, text.size() - start, (IsBreak(r.Cur()) && !r.AtEnd()) || blanksOnly});
        ConsumeLineBreak();
        r.ClearSavedPosition();
    }
    // The state for one line is reset here because the scalar consumed the line breaks that would
    // normally reset it in ReadToken.
    FInValueContext = false;
    FSequenceItemIndent = -1;
    FDashIndentOnLine = -1;

    // the last line with content; the empty lines after it are chomped
    std::size_t contentEnd = lines.size();
    // Trailing lines without content are the chomped part; trailing counts those that ended with a
    // break, for keep chomping. A line of blanks beyond the indentation has length above zero, so
    // it counts as content.
    while (contentEnd > 0 && lines[contentEnd - 1].Length == 0)
        --contentEnd;
    std::size_t trailing = 0;
    for (std::size_t j = contentEnd; j < lines.size(); ++j)
        trailing += lines[j].Break ? 1 : 0;
    out.clear();
    if (literal) {
        // Literal: content lines are joined with one line feed each, and empty lines between them
        // stay empty lines.
        for (std::size_t j = 0; j < contentEnd; ++j) {
            if (j > 0)
                out += '\n';
            out.append(text, lines[j].Start, lines[j].Length);
        }
    } else {
        // Folding: one break between two normal lines becomes a space, n empty lines between them
        // become n line feeds, and a line starting with a blank keeps every break around it; e.g.
        // 'a','b' gives 'a b', 'a','','b' gives 'a\nb', and 'a',' b' gives 'a\n b'.
        bool first = true, prevMore = false;
        std::size_t empties = 0;
        for (std::size_t j = 0; j < contentEnd; ++j) {
            const TLine& l = lines[j];
            if (l.Length == 0) {
                ++empties;
                continue;
            }
            const bool more = IsBlank(text[l.Start]);
            if (first)
                out.append(empties, '\n');
            else if (!more && !prevMore) {
                if (empties == 0)
                    out += ' ';
                else
                    out.append(empties, '\n');
            } else
                out.append(empties + 1, '\n');
            out.append(text, l.Start, l.Length);
            first = false;
            prevMore = more;
            empties = 0;
        }
    }
    // the final line break is kept only when the text has one
    if (chomp != Strip && contentEnd > 0 && lines[contentEnd - 1].Break)
        out += '\n';
    // e.g. content 'a' followed by two empty lines gives 'a\n' when clipped, 'a' when stripped and
    // 'a\n\n\n' when kept.
    if (chomp == Keep)
        out.append(trailing, '\n');
}

void TYAMLLexer::ReadTag(TYAMLToken& token)
{
    IInputReader& r = *FReader;
    std::string& t = token.Value;
    t.clear();
    t += '!';
    r.Advance();
    auto isTagChar = [](char c) { return !(IsBlank(c) || IsBreak(c) || IsFlowIndicator(c) || IsControl(c) || c == '!'); };
    // Three forms are read: verbatim '!<...>', secondary '!!name', and '!name' or a named handle
    // '!h!name'; Value keeps the full text, including the '!' marks.
    if (r.Cur() == '<') {
        t += '<';
        r.Advance();
        while (!r.AtEnd() && r.Cur() != '>' && !IsBreak(r.Cur()) && !IsControl(r.Cur())) {
            t += r.Cur();
            r.Advance();
        }
        // the closing ">" is required: without it the tag's end is ambiguous
        if (r.Cur() != '>' || r.AtEnd() || t == "!<")
            Fail("Invalid tag name");
        t += '>';
        r.Advance();
        return;
    }
    if (r.Cur() == '!') {
        t += '!';
        r.Advance();
        while (!r.AtEnd() && isTagChar(r.Cur())) {
            t += r.Cur();
            r.Advance();
        }
        if (t.size() == 2)
            Fail("Invalid tag name");
        return;
    }
    std::string first;
    while (!r.AtEnd() && isTagChar(r.Cur())) {
        first += r.Cur();
        r.Advance();
    }
    if (r.Cur() == '!' && !r.AtEnd()) {
        // a named handle: "!e!name"
        r.Advance();
        // Prefix gets the handle name alone; e.g. '!e!x' gives Value '!e!x' and Prefix 'e'.
        token.Prefix = first;
        t += first;
        t += '!';
        std::size_t before = t.size();
        while (!r.AtEnd() && isTagChar(r.Cur())) {
            t += r.Cur();
            r.Advance();
        }
        if (t.size() == before || first.empty())
            Fail("Invalid tag name");
        return;
    }
    // A lone '!' followed by a blank or the end is refused.
    if (first.empty())
        Fail("Invalid tag name");
    t += first;
}

void TYAMLLexer::ReadAnchorName(std::string& out, const char* emptyMessage)
{
    IInputReader& r = *FReader;
    out.clear();
    // The name runs up to a blank, a break, a flow indicator or a control; e.g. '&a,b' gives 'a'.
    while (!r.AtEnd()) {
        const char c = r.Cur();
        if (IsBlank(c) || IsBreak(c) || IsFlowIndicator(c) || IsControl(c))
            break;
        out += c;
        r.Advance();
    }
    if (out.empty())
        Fail(emptyMessage);
}

void TYAMLLexer::ReadComment(std::string& out, std::string& source)
{
    IInputReader& r = *FReader;
    // source keeps the text after '#' as written, while out drops leading and trailing blanks;
    // e.g. '#  note ' gives source '  note ' and out 'note'.
    r.Advance(); // "#"
    source.clear();
    AppendRestOfLine(source);
    std::size_t b = 0;
    while (b < source.size() && IsBlank(source[b]))
        ++b;
    out.assign(source, b, std::string::npos);
    TrimBlanks(out);
}

void TYAMLLexer::ReadDirective(std::string& out)
{
    IInputReader& r = *FReader;
    out.clear();
    while (!r.AtEnd() && !IsBreak(r.Cur())) {
        const char c = r.Cur();
        if (IsControl(c))
            Fail(c == '\0' ? kNulMessage : kControlMessage);
        // A '#' after a blank ends the directive and the rest of the line is skipped; the leading
        // '%' stays in out because the loop starts on it.
        if (c == '#' && IsBlank(r.GetPrevious())) {
            while (!r.AtEnd() && !IsBreak(r.Cur()))
                r.Advance();
            break;
        }
        out += c;
        r.Advance();
    }
    TrimBlanks(out);
}

} // namespace Orvane::YAML
