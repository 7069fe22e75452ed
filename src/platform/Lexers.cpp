/*
 * Gives the editor its syntax highlighting. A file name is mapped to a LexerKind, and makeLexer
 * builds a lexer for that kind. YAML and PowerShell are styled here line by line; Markdown and
 * Batch use QScintilla's built-in lexers with their own colours and fonts. styleLines drives both
 * custom lexers. It reads the editor's buffer directly and passes each line to a styler. The state
 * a line leaves behind is stored in Scintilla's line state and is the input to the next line. Fold
 * levels are set from indentation, and all styles go to the editor in one SCI_SETSTYLINGEX call.
 * Colours depend on the dark flag given at construction. tokenAt gives the text under a position,
 * and the YAML version turns keys into "key:" or "- key" forms.
 */
#include "Lexers.h"

#include <Qsci/qsciscintilla.h>

#include <QFileInfo>

#include <cstring>

namespace {

// The constants are written as 0xRRGGBB with no alpha byte; fromRgb makes an opaque colour from
// them.
QColor rgb(QRgb v) { return QColor::fromRgb(v); }

// These tests are ASCII only. Bytes of 0x80 and above, such as the parts of UTF-8 characters, are
// none of these, so isAlnum is false for them.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }

// These are the word characters reported by wordCharacters(): ASCII letters, digits and
// underscore, so '-' and '$' split words.
const char kWordChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// The lines of the document read straight from its text: the editor ends a
// line at CR, LF or CR LF.
struct DocText
{
    // Not owned. Every read is bounded by length, never by a terminator.
    const char *doc;
    long length;

    // The end of the line that starts at ls (before its line break).
    long lineEnd(long ls) const
    {
        // Example: for "ab\r\ncd", lineEnd(0) is 2 and lineEnd(4) is 6.
        long p = ls;
        while (p < length && doc[p] != '\r' && doc[p] != '\n')
            ++p;
        return p;
    }
    // The start of the line after the one that ends at le; -1 after the last.
    long nextLine(long le) const
    {
        // Only a last line without a line break ends at length. A document ending in a break gives
        // nextLine == length, so the empty line after it is still visited once.
        if (le >= length)
            return -1;
        // CR LF counts as one break. For "ab\r\ncd", nextLine(2) is 4, and for "ab\ncd" it is 3.
        if (doc[le] == '\r' && le + 1 < length && doc[le + 1] == '\n')
            return le + 2;
        return le + 1;
    }
};

// Indentation folding: a line is a header when the next line with content is
// indented deeper; blank and comment-only lines take the level of the next
// line with content.
int indentOf(const QByteArray &t, bool *content, char commentChar)
{
    // Tabs advance to the next multiple of 4. For " \t" the column goes 1, then 1 + 3 = 4.
    int i = 0;
    int col = 0;
    while (i < t.size() && isBlank(t[i])) {
        col += t[i] == '\t' ? 4 - col % 4 : 1;
        ++i;
    }
    *content = i < t.size() && t[i] != '\r' && t[i] != '\n' && t[i] != commentChar;
    return col;
}

// Fold levels line after line; remembers the next line with content so that
// a run of blank or comment lines is read once.
class IndentFolder
{
public:
    // DocText is copied, but it holds only a pointer and a length. The cache starts empty (line
    // -1) for each styling run.
    IndentFolder(const DocText &text, char commentChar) : m_text(text), m_comment(commentChar) {}

    // The fold level of line (its text t; the next line starts at next, -1
    // when it is the last line).
    int level(int line, const QByteArray &t, long next)
    {
        bool content = false;
        const int indent = indentOf(t, &content, m_comment);
        // The next line with content (bounded look-ahead keeps long runs of
        // blank lines cheap).
        if (!(m_foundLine > line && m_foundLine < line + 200)) {
            m_foundLine = -1;
            long pos = next;
            // At most 199 lines ahead are read. When none has content, m_foundLine stays -1, found
            // becomes false and the next indent counts as 0.
            for (int l = line + 1; pos >= 0 && l < line + 200; ++l) {
                const long le = m_text.lineEnd(pos);
                bool c = false;
                // fromRawData wraps the buffer without copying; the view lives only within this
                // step.
                const int ind = indentOf(QByteArray::fromRawData(m_text.doc + pos, int(le - pos)), &c, m_comment);
                if (c) {
                    m_foundLine = l;
                    m_foundIndent = ind;
                    break;
                }
                pos = m_text.nextLine(le);
            }
        }
        const bool found = m_foundLine > line;
        // With no content line ahead (the end of the document or a long blank run), the next
        // indent is 0, so the line cannot be a header.
        const int nextIndent = found ? m_foundIndent : 0;
        int lvl = QsciScintillaBase::SC_FOLDLEVELBASE;
        // Blank and comment lines take the next content line's indent, so they stay inside the
        // fold that follows. A blank line between two lines indented 4 gets BASE+4 with the white
        // flag.
        if (!content) {
            lvl += found ? nextIndent : indent;
            lvl |= QsciScintillaBase::SC_FOLDLEVELWHITEFLAG;
        } else {
            lvl += indent;
            // Example: "a:" at indent 0 followed by "  b: 1" at indent 2 gives BASE+0 with the
            // header flag; "  b: 1" itself gets BASE+2.
            if (found && nextIndent > indent)
                lvl |= QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
        }
        return lvl;
    }

private:
    DocText m_text;
    char m_comment;
    int m_foundLine = -1;
    int m_foundIndent = 0;
};

// The text colour of the Default style and the paper of the light or dark theme, for any lexer.
void setDefaultColors(QsciLexer *lexer, const QColor &text, bool dark)
{
    // Only the default colour and paper are set here. Each lexer's defaultColor/defaultPaper gives
    // the per-style values.
    lexer->setDefaultColor(text);
    lexer->setDefaultPaper(dark ? rgb(0x1E1E1E) : rgb(0xFFFFFF));
}

// Styles [start, end) of the document with a per-line styler that carries a
// state from line to line (kept in Scintilla's line states); lines past end
// are restyled while their incoming state changed. The styles of the whole
// range go to the editor in one piece; lines fold by indentation.
template <typename LineStyler>
void styleLines(QsciLexerCustom *lexer, int start, int end, LineStyler styleLine, char commentChar)
{
    QsciScintilla *ed = lexer->editor();
    // A lexer not attached to an editor has nothing to style.
    if (!ed)
        return;
    const long docLen = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    int line = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(start)));
    // end is clamped to the document length before its line is taken, so an end past the text
    // still gives a valid last line.
    const int lastLine = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(std::min<long>(end, docLen))));
    const char *doc = reinterpret_cast<const char *>(ed->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (!doc)
        return;
    const DocText text{doc, docLen};
    IndentFolder folder(text, commentChar);
    int state = line > 0 ? int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, long(line - 1))) : 0;
    // Styling starts at the beginning of the line that holds start, because the stylers need whole
    // lines and their incoming state.
    const long firstPos = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
    QByteArray all;
    // The capacity is the requested range plus 4096 bytes for lines restyled past end, capped at
    // what is left of the document. Example: firstPos 1000, end 1500, docLen 100000 gives
    // min(99000, 4596) = 4596.
    all.reserve(int(std::min<long>(docLen - firstPos, std::max<long>(end - firstPos, 0) + 4096)));
    QByteArray styles;
    // The loop runs until the last line (nextLine gives -1) or until the stop rule below is met.
    for (long ls = firstPos; ls >= 0; ++line) {
        const long le = text.lineEnd(ls);
        const long next = text.nextLine(le);
        const QByteArray lineText = QByteArray::fromRawData(doc + ls, int(le - ls));
        // The old state is read before it is overwritten, so it can be compared with the new one.
        const int oldState = int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, long(line)));
        // fill resizes styles to the line length and sets every byte to style 0, so the styler
        // only has to set what it recognises.
        styles.fill(0, lineText.size());
        const int newState = styleLine(lineText, state, styles);
        all.append(styles);
        // Line-break bytes get style 0, which keeps all aligned byte for byte with positions
        // counted from firstPos.
        if (next > le)
            all.append(int(next - le), char(0));
        ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, long(line), long(folder.level(line, lineText, next)));
        ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, long(line), long(newState));
        state = newState;
        if (line >= lastLine && newState == oldState)
            break;
        ls = next;
    }
    if (!all.isEmpty()) {
        // startStyling sets the position; SETSTYLINGEX then writes all.size() style bytes from
        // there in one call.
        lexer->startStyling(int(firstPos));
        ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)all.size(), all.constData());
    }
}

// Returns the trimmed text of the run of equal style around position, limited to its line. It
// returns an empty string when position is outside the document.
QString runOfStyle(QsciScintilla *ed, int position)
{
    const long len = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (position < 0 || position >= len)
        return QString();
    const int line = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(position)));
    const long ls = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
    const long le = ed->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line));
    const int style = int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, long(position)));
    long s = position, e = position;
    while (s > ls && int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, s - 1)) == style)
        --s;
    while (e < le && int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, e)) == style)
        ++e;
    return ed->text(int(s), int(e)).trimmed();
}

// Colourises from the document start up to just past position's line, so that style bytes read
// afterwards are current.
void ensureStyled(QsciScintilla *ed, int position)
{
    const int line = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(position)));
    const long le = ed->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line));
    ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, le + 1);
}

} // namespace

// --- kinds -----------------------------------------------------------------

LexerKind lexerKindForExtension(const QString &extension)
{
    // Matches the exact, case-sensitive extension including its dot; only these spellings are
    // recognised, so ".YML" gives None.
    if (extension == QLatin1String(".yml"))
        return LexerKind::Yaml;
    if (extension == QLatin1String(".bat") || extension == QLatin1String(".cmd"))
        return LexerKind::Batch;
    if (extension == QLatin1String(".md") || extension == QLatin1String(".mdx"))
        return LexerKind::Markdown;
    if (extension == QLatin1String(".ps1"))
        return LexerKind::PowerShell;
    return LexerKind::None;
}

LexerKind lexerKindForFileName(const QString &fileName)
{
    // Only the last dot of the file name, not of the path, counts. "x.tar.yml" gives ".yml", and
    // "dir.d/file" has no dot and gives None.
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return LexerKind::None;
    return lexerKindForExtension(name.mid(dot));
}

// The new lexer belongs to parent as a QObject child. None, or any kind not listed, gives nullptr.
QsciLexer *makeLexer(LexerKind kind, bool dark, QObject *parent)
{
    switch (kind) {
    case LexerKind::Yaml: return new LexerYaml(dark, parent);
    case LexerKind::Markdown: return new LexerMarkdown(dark, parent);
    case LexerKind::Batch: return new LexerBatch(dark, parent);
    case LexerKind::PowerShell: return new LexerPowerShell(dark, parent);
    case LexerKind::None: break;
    }
    return nullptr;
}

// dynamic_cast gives null for a null lexer or one that is not a MemoLexer.
MemoLexer *memoLexer(QsciLexer *lexer)
{
    return dynamic_cast<MemoLexer *>(lexer);
}

const MemoLexer *memoLexer(const QsciLexer *lexer)
{
    return dynamic_cast<const MemoLexer *>(lexer);
}

// Expands both ways from position over token bytes. Position may equal the length (the end of the
// text). Example: in "foo-bar $x", position 2 gives "foo-bar".
QString MemoLexer::tokenAt(QsciScintilla *editor, int position) const
{
    if (!editor)
        return QString();
    const long len = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (position < 0 || position > len)
        return QString();
    auto isTok = [](int ch) {
        // Bytes of 0x80 and above count as token bytes, so a UTF-8 character is never cut in half.
        return ch >= 0x80 || isAlnum(char(ch)) || ch == '_' || ch == '-' || ch == '$' || ch == '#';
    };
    long s = position, e = position;
    // Masking with 0xFF makes a high byte 0x80..0xFF whatever sign the returned char has.
    while (s > 0 && isTok(int(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, s - 1)) & 0xFF))
        --s;
    while (e < len && isTok(int(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, e)) & 0xFF))
        ++e;
    if (s == e)
        return QString();
    return editor->text(int(s), int(e));
}

// --- YAML --------------------------------------------------------------------

namespace {

// Line states of the YAML styler.
constexpr int kBlockFlag = 1 << 20;         // inside a block scalar; low bits: parent indent
constexpr int kDoubleQuoteFlag = 1 << 21;   // a "..." string continues
constexpr int kSingleQuoteFlag = 1 << 22;   // a '...' string continues
// Line states keep the flags in bits 20 to 22 and, for a block scalar, the parent indent in the
// low 16 bits, so the two never overlap.
constexpr int kIndentMask = 0xFFFF;

// Compares the whole scalar without regard to case: "Yes" and "OFF" match, "y" does not.
bool isKeywordValue(const QByteArray &v)
{
    static const char *const words[] = {"true", "false", "null", "~", "yes", "no", "on", "off"};
    const QByteArray l = v.toLower();
    for (const char *w : words)
        if (l == w)
            return true;
    return false;
}

// Accepts an optional sign, then "0x" hex, ".inf" / ".nan", or decimal with one dot, an exponent
// and '_' separators after a digit. Examples: "-12", "0x1F", "1.5e-3", "1_000", "+.inf" and ".5"
// are numbers; "0x", "." and "_1" are not.
bool isNumberValue(const QByteArray &v)
{
    if (v.isEmpty())
        return false;
    int i = 0;
    if (v[0] == '+' || v[0] == '-')
        ++i;
    if (i >= v.size())
        return false;
    // Only a lowercase "0x" prefix starts hex; "0X1" fails in the decimal loop.
    if (v.mid(i).startsWith("0x")) {
        if (v.size() - i <= 2)
            return false;
        for (int k = i + 2; k < v.size(); ++k)
            if (!isDigit(v[k]) && !((v[k] >= 'a' && v[k] <= 'f') || (v[k] >= 'A' && v[k] <= 'F')))
                return false;
        return true;
    }
    const QByteArray l = v.mid(i).toLower();
    if (l == ".inf" || l == ".nan")
        return true;
    bool digits = false, dot = false, exp = false;
    for (int k = i; k < v.size(); ++k) {
        const char ch = v[k];
        if (isDigit(ch))
            digits = true;
        else if (ch == '.' && !dot && !exp)
            dot = true;
        else if ((ch == 'e' || ch == 'E') && digits && !exp) {
            exp = true;
            if (k + 1 < v.size() && (v[k + 1] == '+' || v[k + 1] == '-'))
                ++k;
        } else if (ch == '_' && digits)
            continue;
        else
            return false;
    }
    return digits;
}

// Scans a quoted string from its opening quote at i; returns the index after
// its closing quote, or -1 when the line ends first.
int scanQuoted(const QByteArray &t, int i, char quote)
{
    // Double quotes honour backslash escapes; single quotes treat a doubled '' as a literal quote.
    // Example: in 'it''s' the scan skips the pair and returns the index after the final quote. It
    // returns -1 when the line ends first, so the caller carries the string into the next line.
    int k = i + 1;
    while (k < t.size()) {
        if (quote == '"' && t[k] == '\\') {
            k += 2;
            continue;
        }
        if (t[k] == quote) {
            if (quote == '\'' && k + 1 < t.size() && t[k + 1] == '\'') {
                k += 2;
                continue;
            }
            return k + 1;
        }
        ++k;
    }
    return -1;
}

// Both ends are clamped to [0, styles.size()), so callers may pass a range running past the line.
void fill(QByteArray &styles, int from, int to, int style)
{
    for (int k = std::max(0, from); k < std::min<int>(to, styles.size()); ++k)
        styles[k] = char(style);
}

// The end of a plain scalar starting at i: the line end or " #"; trailing
// blanks excluded. In flow context also ",", "]" and "}".
int plainEnd(const QByteArray &t, int i, bool flow)
{
    // A '#' ends the scalar only after a blank, so "a#b" stays one scalar while "a #b" ends after
    // "a". Example: "key: val  # c" scanned from 5 ends at 8, after "val", with the trailing
    // blanks dropped.
    int k = i;
    while (k < t.size()) {
        if (t[k] == '#' && k > 0 && isBlank(t[k - 1]))
            break;
        if (flow && (t[k] == ',' || t[k] == ']' || t[k] == '}' || t[k] == '[' || t[k] == '{'))
            break;
        if (flow && t[k] == ':' && (k + 1 >= t.size() || isBlank(t[k + 1]) || t[k + 1] == ','))
            break;
        ++k;
    }
    while (k > i && isBlank(t[k - 1]))
        --k;
    return k;
}

// Styles a plain scalar [i, e) as keyword, number or value.
void stylePlain(const QByteArray &t, int i, int e, QByteArray &styles)
{
    // Keywords are tested before numbers, so "~" is a keyword.
    const QByteArray v = t.mid(i, e - i);
    int style = LexerYaml::Value;
    if (isKeywordValue(v))
        style = LexerYaml::Keyword;
    else if (isNumberValue(v))
        style = LexerYaml::Number;
    fill(styles, i, e, style);
}

// The position of the key's ':' for a plain key starting at i, or -1.
int plainKeyColon(const QByteArray &t, int i)
{
    for (int k = i; k < t.size(); ++k) {
        const char ch = t[k];
        if (ch == '#' && k > i && isBlank(t[k - 1]))
            return -1;
        if (ch == ':' && (k + 1 >= t.size() || isBlank(t[k + 1])))
            return k;
    }
    return -1;
}

// Styles a flow collection from i; returns the index after it (or line end).
int styleFlow(const QByteArray &t, int i, QByteArray &styles)
{
    // Counts nesting so that "[a, {b: c}]" ends after the last ']'. A collection still open at the
    // line end returns the line end, and no state is carried for it into the next line.
    int depth = 0;
    int k = i;
    while (k < t.size()) {
        const char ch = t[k];
        if (ch == '[' || ch == '{') {
            ++depth;
            styles[k] = LexerYaml::Operator;
            ++k;
        } else if (ch == ']' || ch == '}') {
            --depth;
            styles[k] = LexerYaml::Operator;
            ++k;
            if (depth <= 0)
                return k;
        } else if (ch == ',' || ch == ':' || ch == '?') {
            styles[k] = LexerYaml::Operator;
            ++k;
        } else if (isBlank(ch)) {
            ++k;
        } else if (ch == '#' && k > 0 && isBlank(t[k - 1])) {
            fill(styles, k, int(t.size()), LexerYaml::Comment);
            return int(t.size());
        } else if (ch == '"' || ch == '\'') {
            const int e = scanQuoted(t, k, ch);
            const int stop = e < 0 ? int(t.size()) : e;
            fill(styles, k, stop, LexerYaml::String);
            k = stop;
        } else if (ch == '&' || ch == '*') {
            int e = k + 1;
            while (e < t.size() && !isBlank(t[e]) && t[e] != ',' && t[e] != ']' && t[e] != '}')
                ++e;
            fill(styles, k, e, LexerYaml::Reference);
            k = e;
        } else {
            const int e = plainEnd(t, k, true);
            // Steps over one byte when no plain scalar starts here, so the loop always advances.
            if (e <= k) {
                ++k;
                continue;
            }
            // A key inside a flow mapping.
            int after = e;
            while (after < t.size() && isBlank(t[after]))
                ++after;
            if (after < t.size() && t[after] == ':')
                fill(styles, k, e, LexerYaml::Key);
            else
                stylePlain(t, k, e, styles);
            k = e;
        }
    }
    return k;
}

// Styles a value (after "key:" or "- "), from i. Returns the new state.
int styleValue(const QByteArray &t, int i, int nodeIndent, QByteArray &styles)
{
    // Returns 0 normally. It returns the block flag with nodeIndent when the line ends after a '|'
    // or '>' indicator, and a quote flag when a quoted string is left open.
    const int n = int(t.size());
    while (i < n) {
        while (i < n && isBlank(t[i]))
            ++i;
        if (i >= n)
            return 0;
        const char ch = t[i];
        if (ch == '#') {
            fill(styles, i, n, LexerYaml::Comment);
            return 0;
        }
        // An anchor, alias or tag runs to the next blank, and then the loop goes on to the value
        // after it, as in "&a [1]".
        if (ch == '&' || ch == '*' || ch == '!') {
            int e = i + 1;
            while (e < n && !isBlank(t[e]))
                ++e;
            fill(styles, i, e, ch == '!' ? LexerYaml::Tag : LexerYaml::Reference);
            i = e;
            continue;
        }
        if (ch == '|' || ch == '>') {
            int e = i + 1;
            // The indicator may carry chomping and indentation marks, as "|-", ">+" or "|2".
            while (e < n && (t[e] == '+' || t[e] == '-' || isDigit(t[e])))
                ++e;
            int k = e;
            while (k < n && isBlank(t[k]))
                ++k;
            // The indicator counts only when nothing but blanks or a comment follows. Otherwise,
            // as in "|x", it falls through and is styled as a plain scalar.
            if (k >= n || t[k] == '#') {
                fill(styles, i, e, LexerYaml::BlockIndicator);
                if (k < n)
                    fill(styles, k, n, LexerYaml::Comment);
                // Stores the node's column, so that later lines indented deeper than it are block
                // text.
                return kBlockFlag | (nodeIndent & kIndentMask);
            }
        }
        if (ch == '"' || ch == '\'') {
            const int e = scanQuoted(t, i, ch);
            if (e < 0) {
                fill(styles, i, n, LexerYaml::String);
                // An open quote carries only the flag, with no indent; the next line starts inside
                // the string.
                return ch == '"' ? kDoubleQuoteFlag : kSingleQuoteFlag;
            }
            fill(styles, i, e, LexerYaml::String);
            i = e;
            continue;
        }
        if (ch == '[' || ch == '{') {
            i = styleFlow(t, i, styles);
            continue;
        }
        // Without flow context, the scalar runs to the line end or " #". The next pass of the loop
        // then styles the comment.
        const int e = plainEnd(t, i, false);
        if (e <= i) {
            ++i;
            continue;
        }
        stylePlain(t, i, e, styles);
        i = e;
    }
    return 0;
}

// Styles a node that starts at i (after the indentation or a "- ").
int styleNode(const QByteArray &t, int i, QByteArray &styles)
{
    // Sequence and mapping markers ("- ", "? ") are styled and skipped, so "- - a: 1" reaches "a".
    // nodeIndent is the column after them: for "  - name: x" it is 4.
    const int n = int(t.size());
    while (i < n) {
        while (i < n && isBlank(t[i]))
            ++i;
        if (i >= n)
            return 0;
        const char ch = t[i];
        if (ch == '#') {
            fill(styles, i, n, LexerYaml::Comment);
            return 0;
        }
        if ((ch == '-' || ch == '?') && (i + 1 >= n || isBlank(t[i + 1]))) {
            styles[i] = LexerYaml::Operator;
            ++i;
            continue;
        }
        const int nodeIndent = i;
        // Quoted key?
        if (ch == '"' || ch == '\'') {
            // A quoted string is a key only when ':' followed by a blank or the line end comes
            // after it. Otherwise the whole thing is styled as a value.
            const int e = scanQuoted(t, i, ch);
            if (e > 0) {
                int k = e;
                while (k < n && isBlank(t[k]))
                    ++k;
                if (k < n && t[k] == ':' && (k + 1 >= n || isBlank(t[k + 1]))) {
                    fill(styles, i, e, LexerYaml::Key);
                    styles[k] = LexerYaml::Operator;
                    return styleValue(t, k + 1, nodeIndent, styles);
                }
            }
            return styleValue(t, i, nodeIndent, styles);
        }
        // These characters start a value, never a key.
        if (ch == '[' || ch == '{' || ch == '&' || ch == '*' || ch == '!' || ch == '|' || ch == '>')
            return styleValue(t, i, nodeIndent, styles);
        const int colon = plainKeyColon(t, i);
        if (colon >= 0) {
            int ke = colon;
            // Blanks before the colon are not part of the key: "name : x" gives the key "name".
            while (ke > i && isBlank(t[ke - 1]))
                --ke;
            fill(styles, i, ke, LexerYaml::Key);
            styles[colon] = LexerYaml::Operator;
            return styleValue(t, colon + 1, nodeIndent, styles);
        }
        return styleValue(t, i, nodeIndent, styles);
    }
    return 0;
}

} // namespace

// Order matters: a continued block scalar first, then a continued quoted string, then document
// markers and directives, and only then indentation and the node.
int LexerYaml::styleLine(const QByteArray &t, int state, QByteArray &styles)
{
    const int n = int(t.size());
    // styleLines already sizes styles to the line; this fill only covers a buffer of another size.
    if (styles.size() != n)
        styles.fill(char(Default), n);
    int i = 0;
    if (state & kBlockFlag) {
        const int parent = state & kIndentMask;
        int ind = 0;
        // Only spaces count as block indentation here.
        while (ind < n && t[ind] == ' ')
            ++ind;
        // Blank lines keep the block open and pass the state on unchanged.
        if (ind >= n) { // blank lines belong to the block
            fill(styles, 0, n, BlockText);
            return state;
        }
        // Example: after "key: |" at column 0 the state is flag|0. "  text" (indent 2 > 0) is
        // block text, while "other: 1" (indent 0) ends the block and is styled as usual.
        if (ind > parent) {
            fill(styles, 0, n, BlockText);
            return state;
        }
        state = 0;
    }
    if (state & (kDoubleQuoteFlag | kSingleQuoteFlag)) {
        const char quote = (state & kDoubleQuoteFlag) ? '"' : '\'';
        // Reuse the scanner by pretending the quote opens before the line.
        int k = 0;
        int end = -1;
        while (k < n) {
            if (quote == '"' && t[k] == '\\') {
                k += 2;
                continue;
            }
            if (t[k] == quote) {
                if (quote == '\'' && k + 1 < n && t[k + 1] == '\'') {
                    k += 2;
                    continue;
                }
                end = k + 1;
                break;
            }
            ++k;
        }
        if (end < 0) {
            fill(styles, 0, n, String);
            return state;
        }
        fill(styles, 0, end, String);
        // After the closing quote, the rest of the line is styled as a value with indent 0.
        return styleValue(t, end, 0, styles);
    }
    // Document markers and directives start in column 0.
    if (n >= 3 && (t.startsWith("---") || t.startsWith("...")) && (n == 3 || isBlank(t[3]))) {
        fill(styles, 0, 3, DocumentMarker);
        return styleValue(t, 3, 0, styles);
    }
    // A '%' at column 0 makes the whole line a directive.
    if (n > 0 && t[0] == '%') {
        fill(styles, 0, n, Directive);
        return 0;
    }
    // Indentation; a tab in it is an error.
    while (i < n && isBlank(t[i])) {
        // A tab in the indentation is styled Error, which shows as white on red paper.
        if (t[i] == '\t')
            styles[i] = Error;
        ++i;
    }
    return styleNode(t, i, styles);
}

// setDefaultColors calls defaultColor, which reads m_dark, so m_dark must be set in the
// initialiser list first.
LexerYaml::LexerYaml(bool dark, QObject *parent) : QsciLexerCustom(parent), m_dark(dark)
{
    setDefaultColors(this, defaultColor(Default), m_dark);
}

// Style numbers not listed get an empty description, which QScintilla takes as an unused style.
QString LexerYaml::description(int style) const
{
    switch (style) {
    case Default: return tr("Default");
    case Comment: return tr("Comment");
    case Key: return tr("Key");
    case Keyword: return tr("Keyword");
    case Number: return tr("Number");
    case Reference: return tr("Anchor or alias");
    case DocumentMarker: return tr("Document marker");
    case BlockIndicator: return tr("Block scalar indicator");
    case Error: return tr("Syntax error");
    case Operator: return tr("Operator");
    case Value: return tr("Value");
    case String: return tr("Quoted string");
    case BlockText: return tr("Block scalar text");
    case Tag: return tr("Tag");
    case Directive: return tr("Directive");
    default: return QString();
    }
}

void LexerYaml::styleText(int start, int end)
{
    // '#' is passed as the comment character, so comment-only lines take the fold level of the
    // next content line.
    styleLines(this, start, end, &LexerYaml::styleLine, '#');
}

// Error text is white in both themes; its red comes from defaultPaper.
QColor LexerYaml::defaultColor(int style) const
{
    if (m_dark) {
        switch (style) {
        case Comment: return rgb(0x6A9955);
        case Key: return rgb(0x9CDCFE);
        case Keyword: return rgb(0x569CD6);
        case Number: return rgb(0x79C0FF);
        case Reference: return rgb(0xE08BE8);
        case DocumentMarker: return rgb(0xFFD24D);
        case BlockIndicator: return rgb(0xFF7B72);
        case Error: return rgb(0xFFFFFF);
        case Operator: return rgb(0x9A9A9A);
        case Value: return rgb(0xE4E4E4);
        case String: return rgb(0xCE9178);
        case BlockText: return rgb(0xD7E89A);
        case Tag: return rgb(0x3DD68C);
        case Directive: return rgb(0xC586C0);
        default: return rgb(0xDCDCDC);
        }
    }
    switch (style) {
    case Comment: return rgb(0x008000);
    case Key: return rgb(0x00288C);
    case Keyword: return rgb(0x0000FF);
    case Number: return rgb(0x098658);
    case Reference: return rgb(0xAF00DB);
    case DocumentMarker: return rgb(0xB45F06);
    case BlockIndicator: return rgb(0xC2185B);
    case Error: return rgb(0xFFFFFF);
    case Operator: return rgb(0x6E6E6E);
    case Value: return rgb(0x1E1E1E);
    case String: return rgb(0xA31515);
    case BlockText: return rgb(0x6A5A00);
    case Tag: return rgb(0x267F99);
    case Directive: return rgb(0x7A3E9D);
    default: return rgb(0x000000);
    }
}

QColor LexerYaml::defaultPaper(int style) const
{
    // Only Error gets its own paper; every other style uses QScintilla's default paper.
    if (style == Error)
        return m_dark ? rgb(0xA0302A) : rgb(0xE04B3A);
    return QsciLexer::defaultPaper(style);
}

QFont LexerYaml::defaultFont(int style) const
{
    QFont f = QsciLexer::defaultFont(style);
    f.setBold(style == Key || style == DocumentMarker || style == BlockIndicator);
    f.setItalic(style == Comment);
    return f;
}

// No style fills to the end of the line, so an Error background stops at the text.
bool LexerYaml::defaultEolFill(int) const { return false; }

const char *LexerYaml::wordCharacters() const { return kWordChars; }

// Unlike the base version, position must be inside the text (less than the length). The line is
// colourised first, so the styles read below are current.
QString LexerYaml::tokenAt(QsciScintilla *editor, int position) const
{
    if (!editor)
        return QString();
    const long len = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (position < 0 || position >= len)
        return QString();
    ensureStyled(editor, position);
    const int line = int(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(position)));
    const long ls = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
    const long le = editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line));
    auto styleAt = [&](long p) { return int(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, p)); };
    const int style = styleAt(position);
    long keyStart = -1;
    // Inside a key, the walk goes back to where its Key run starts on this line.
    if (style == Key) {
        keyStart = position;
        while (keyStart > ls && styleAt(keyStart - 1) == Key)
            --keyStart;
    } else if (style == Operator && editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, long(position)) == '-') {
        // The dash of "- key:" stands for the item's key.
        long k = position + 1;
        while (k < le && isBlank(char(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, k))))
            ++k;
        if (k < le && styleAt(k) == Key)
            keyStart = k;
    }
    if (keyStart < 0)
        return runOfStyle(editor, position);
    long keyEnd = keyStart;
    while (keyEnd < le && styleAt(keyEnd) == Key)
        ++keyEnd;
    const QString key = editor->text(int(keyStart), int(keyEnd)).trimmed();
    const QString before = editor->text(int(ls), int(keyStart)).trimmed();
    // Example: for "  - name: x", a position on '-' or in "name" gives "- name"; for "name: x" it
    // gives "name:". With "- - a:" the text before is "- -", so the result is "a:".
    if (before == QLatin1String("-"))
        return QStringLiteral("- ") + key;
    return key + QLatin1Char(':');
}

// --- Markdown ------------------------------------------------------------------

LexerMarkdown::LexerMarkdown(bool dark, QObject *parent) : QsciLexerMarkdown(parent), m_dark(dark)
{
    // m_dark is set before defaultColor(Default) is read for the default colours.
    setDefaultColors(this, defaultColor(Default), m_dark);
}

QColor LexerMarkdown::defaultColor(int style) const
{
    // All six header levels share one colour; list markers and Prechar share another.
    switch (style) {
    case Header1: case Header2: case Header3: case Header4: case Header5: case Header6:
        return m_dark ? rgb(0x6CB6FF) : rgb(0x0B4F9C);
    case StrongEmphasisAsterisks: case StrongEmphasisUnderscores:
        return m_dark ? rgb(0xFFFFFF) : rgb(0x000000);
    case EmphasisAsterisks: case EmphasisUnderscores:
        return m_dark ? rgb(0xE0E0E0) : rgb(0x202020);
    case Prechar: case UnorderedListItem: case OrderedListItem:
        return m_dark ? rgb(0xFFA657) : rgb(0xC2185B);
    case BlockQuote:
        return m_dark ? rgb(0x8FBC8F) : rgb(0x2E7D32);
    case StrikeOut:
        return m_dark ? rgb(0x909090) : rgb(0x808080);
    case HorizontalRule:
        return m_dark ? rgb(0xFFD24D) : rgb(0xB45F06);
    case Link:
        return m_dark ? rgb(0xA6CAF0) : rgb(0x0000FF);
    case CodeBackticks: case CodeDoubleBackticks: case CodeBlock:
        return m_dark ? rgb(0xCE9178) : rgb(0xA31515);
    case Special:
        return m_dark ? rgb(0xC586C0) : rgb(0x7A3E9D);
    default:
        return m_dark ? rgb(0xDCDCDC) : rgb(0x000000);
    }
}

QColor LexerMarkdown::defaultPaper(int style) const
{
    return QsciLexer::defaultPaper(style);
}

QFont LexerMarkdown::defaultFont(int style) const
{
    // Headers and strong emphasis are bold, emphasis and block quotes italic, strike-out struck
    // through; other styles keep the base font.
    QFont f = QsciLexer::defaultFont(style);
    switch (style) {
    case Header1: case Header2: case Header3: case Header4: case Header5: case Header6:
    case StrongEmphasisAsterisks: case StrongEmphasisUnderscores:
        f.setBold(true);
        break;
    case EmphasisAsterisks: case EmphasisUnderscores: case BlockQuote:
        f.setItalic(true);
        break;
    case StrikeOut:
        f.setStrikeOut(true);
        break;
    default:
        break;
    }
    return f;
}

// --- Batch ---------------------------------------------------------------------

LexerBatch::LexerBatch(bool dark, QObject *parent) : QsciLexerBatch(parent), m_dark(dark)
{
    // As with the other lexers, m_dark must be set before defaultColor is read here.
    setDefaultColors(this, defaultColor(Default), m_dark);
}

QColor LexerBatch::defaultColor(int style) const
{
    switch (style) {
    case Comment: return m_dark ? rgb(0x6A9955) : rgb(0x008000);
    case Keyword: return m_dark ? rgb(0x569CD6) : rgb(0x0000FF);
    case Label: return m_dark ? rgb(0xFFD24D) : rgb(0xB45F06);
    case HideCommandChar: return m_dark ? rgb(0x9A9A9A) : rgb(0x6E6E6E);
    case ExternalCommand: return m_dark ? rgb(0x4EC9B0) : rgb(0x267F99);
    case Variable: return m_dark ? rgb(0x9CDCFE) : rgb(0x00288C);
    case Operator: return m_dark ? rgb(0xC586C0) : rgb(0x7A3E9D);
    default: return m_dark ? rgb(0xDCDCDC) : rgb(0x000000);
    }
}

QColor LexerBatch::defaultPaper(int style) const
{
    return QsciLexer::defaultPaper(style);
}

QFont LexerBatch::defaultFont(int style) const
{
    QFont f = QsciLexer::defaultFont(style);
    // Keywords and labels are bold, comments italic.
    f.setBold(style == Keyword || style == Label);
    f.setItalic(style == Comment);
    return f;
}

// --- PowerShell ------------------------------------------------------------------

namespace {

// PowerShell line states are plain numbers, not flags: each line carries at most one open
// construct, and 0 means none.
constexpr int kPsBlockComment = 1;
constexpr int kPsHereSingle = 2;
constexpr int kPsHereDouble = 3;
constexpr int kPsStringSingle = 4;
constexpr int kPsStringDouble = 5;

// Whole words only, without regard to case: "ForEach" and "IF" match.
bool isPsKeyword(const QByteArray &w)
{
    static const char *const words[] = {
        "begin", "break", "catch", "class", "continue", "data", "define", "do", "dynamicparam", "else",
        "elseif", "end", "enum", "exit", "filter", "finally", "for", "foreach", "from", "function", "if",
        "in", "param", "process", "return", "switch", "throw", "trap", "try", "until", "using", "var",
        "while", "workflow"};
    const QByteArray l = w.toLower();
    for (const char *k : words)
        if (l == k)
            return true;
    return false;
}

// The operator names without their dash; "f" is the -f format operator. The match ignores case.
bool isPsOperator(const QByteArray &w)
{
    static const char *const ops[] = {
        "eq", "ne", "gt", "ge", "lt", "le", "like", "notlike", "match", "notmatch", "contains",
        "notcontains", "in", "notin", "replace", "split", "join", "and", "or", "xor", "not", "band",
        "bor", "bxor", "bnot", "is", "isnot", "as", "f", "shl", "shr", "ceq", "cne", "ieq", "ine",
        "clike", "cmatch", "creplace", "imatch", "ireplace"};
    const QByteArray l = w.toLower();
    for (const char *k : ops)
        if (l == k)
            return true;
    return false;
}

// Bytes of 0x80 and above count as word characters, so non-ASCII names stay whole.
bool isPsWordChar(char c) { return isAlnum(c) || c == '_' || (static_cast<unsigned char>(c) >= 0x80); }

// Scans a string body from k up to its closing quote; returns the index after
// it or -1 at the line end.
int scanPsString(const QByteArray &t, int k, char quote)
{
    // Starts at the string body, after the opening quote, unlike scanQuoted. A backtick escapes
    // the next byte in double quotes, and a doubled quote is a literal quote in both kinds, as in
    // 'it''s'.
    while (k < t.size()) {
        if (quote == '"' && t[k] == '`') {
            k += 2;
            continue;
        }
        if (t[k] == quote) {
            if (k + 1 < t.size() && t[k + 1] == quote) {
                k += 2;
                continue;
            }
            return k + 1;
        }
        ++k;
    }
    return -1;
}

} // namespace

int LexerPowerShell::styleLine(const QByteArray &t, int state, QByteArray &styles)
{
    const int n = int(t.size());
    if (styles.size() != n)
        styles.fill(char(Default), n);
    int i = 0;
    // A block comment carried from an earlier line goes on until "#>", and the rest of the line is
    // then lexed normally.
    if (state == kPsBlockComment) {
        const int e = t.indexOf("#>");
        if (e < 0) {
            fill(styles, 0, n, Comment);
            return state;
        }
        fill(styles, 0, e + 2, Comment);
        i = e + 2;
    } else if (state == kPsHereSingle || state == kPsHereDouble) {
        const char *close = state == kPsHereSingle ? "'@" : "\"@";
        // The here-string closes only when "'@" or "\"@" stands at column 0; any other line
        // belongs to it whole.
        if (t.startsWith(close)) {
            fill(styles, 0, 2, HereString);
            i = 2;
        } else {
            fill(styles, 0, n, HereString);
            return state;
        }
    } else if (state == kPsStringSingle || state == kPsStringDouble) {
        const char quote = state == kPsStringSingle ? '\'' : '"';
        // A string carried from an earlier line is scanned from column 0, as its body.
        const int e = scanPsString(t, 0, quote);
        if (e < 0) {
            fill(styles, 0, n, String);
            return state;
        }
        fill(styles, 0, e, String);
        i = e;
    }
    while (i < n) {
        const char ch = t[i];
        if (isBlank(ch)) {
            ++i;
            continue;
        }
        // A "<# … #>" closed on the same line is skipped; left open, it carries kPsBlockComment.
        if (ch == '<' && i + 1 < n && t[i + 1] == '#') {
            const int e = t.indexOf("#>", i + 2);
            if (e < 0) {
                fill(styles, i, n, Comment);
                return kPsBlockComment;
            }
            fill(styles, i, e + 2, Comment);
            i = e + 2;
            continue;
        }
        if (ch == '#') {
            fill(styles, i, n, Comment);
            return 0;
        }
        // "@'" or "@\"" opens a here-string only when nothing but blanks follows. Otherwise the
        // '@' is left Default, and the quote begins an ordinary string on the next pass.
        if (ch == '@' && i + 1 < n && (t[i + 1] == '\'' || t[i + 1] == '"')) {
            // A here-string opener ends its line.
            int k = i + 2;
            while (k < n && isBlank(t[k]))
                ++k;
            if (k >= n) {
                fill(styles, i, n, HereString);
                return t[i + 1] == '\'' ? kPsHereSingle : kPsHereDouble;
            }
        }
        if (ch == '\'' || ch == '"') {
            const int e = scanPsString(t, i + 1, ch);
            if (e < 0) {
                fill(styles, i, n, String);
                return ch == '\'' ? kPsStringSingle : kPsStringDouble;
            }
            fill(styles, i, e, String);
            i = e;
            continue;
        }
        if (ch == '$') {
            int e = i + 1;
            // "${…}" runs to its closing brace, or to the line end when there is none.
            if (e < n && t[e] == '{') {
                const int close = t.indexOf('}', e);
                e = close < 0 ? n : close + 1;
            } else {
                // Beside word characters, ':' '?' '$' '^' are taken in, so "$env:PATH", "$?", "$$"
                // and "$^" stay whole.
                while (e < n && (isPsWordChar(t[e]) || t[e] == ':' || t[e] == '?' || t[e] == '$' || t[e] == '^'))
                    ++e;
            }
            fill(styles, i, e, Variable);
            i = e;
            continue;
        }
        if (ch == '[' ) {
            // A type literal: [Name], [Name.Space], [int[]]
            int e = i + 1;
            while (e < n && (isPsWordChar(t[e]) || t[e] == '.' || t[e] == '[' || t[e] == ',' ))
                ++e;
            // A type needs a letter right after '[' and a ']' after the name. "[int[]]" takes in
            // "int[" and then both closing brackets, while "[0]" leaves '[' as an operator.
            if (e < n && t[e] == ']' && e > i + 1 && isAlpha(t[i + 1])) {
                while (e < n && t[e] == ']')
                    ++e;
                fill(styles, i, e, Type);
                i = e;
                continue;
            }
            styles[i] = Operator;
            ++i;
            continue;
        }
        // The dash must start a word, not follow a word character. "-eq" is styled Operator and
        // "-Path" Parameter, while the '-' in "a-b" is not taken here.
        if (ch == '-' && i + 1 < n && isAlpha(t[i + 1]) && (i == 0 || !isPsWordChar(t[i - 1]))) {
            int e = i + 1;
            while (e < n && (isPsWordChar(t[e]) || t[e] == '-'))
                ++e;
            const QByteArray w = t.mid(i + 1, e - i - 1);
            fill(styles, i, e, isPsOperator(w) ? Operator : Parameter);
            i = e;
            continue;
        }
        if (isDigit(ch) || (ch == '.' && i + 1 < n && isDigit(t[i + 1]))) {
            int e = i;
            if (ch == '0' && i + 1 < n && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
                e = i + 2;
                while (e < n && (isDigit(t[e]) || (t[e] >= 'a' && t[e] <= 'f') || (t[e] >= 'A' && t[e] <= 'F')))
                    ++e;
            } else {
                while (e < n && (isDigit(t[e]) || t[e] == '.'))
                    ++e;
                // size suffixes: kb, mb, gb, tb, pb, and d/l type suffixes
                while (e < n && isAlpha(t[e]))
                    ++e;
            }
            // Example: in "1a2" the digit and the letter are taken, then '2' is a word character,
            // so the whole word is left Default instead of Number.
            if (e < n && isPsWordChar(t[e])) {
                // part of a word after all
                while (e < n && isPsWordChar(t[e]))
                    ++e;
                i = e;
                continue;
            }
            fill(styles, i, e, Number);
            i = e;
            continue;
        }
        if (isPsWordChar(ch)) {
            int e = i;
            while (e < n && isPsWordChar(t[e]))
                ++e;
            // Verb-Noun cmdlet names.
            if (e + 1 < n && t[e] == '-' && isAlpha(t[e + 1])) {
                int k = e + 1;
                while (k < n && (isPsWordChar(t[k]) || t[k] == '-'))
                    ++k;
                fill(styles, i, k, Cmdlet);
                i = k;
                continue;
            }
            // Only whole words in the keyword list are styled; other words stay Default.
            if (isPsKeyword(t.mid(i, e - i)))
                fill(styles, i, e, Keyword);
            i = e;
            continue;
        }
        // A '-' reaches this branch only when it does not start a dashed word.
        if (std::strchr("=+-*/%!<>|&(){}[],;.:`", ch)) {
            styles[i] = Operator;
            ++i;
            continue;
        }
        // Any other byte, such as '@' or '\\', is left Default.
        ++i;
    }
    // Reaching the line end means nothing is left open, so the next line starts from state 0.
    return 0;
}

// m_dark is set in the initialiser list because defaultColor(Default) reads it here.
LexerPowerShell::LexerPowerShell(bool dark, QObject *parent) : QsciLexerCustom(parent), m_dark(dark)
{
    setDefaultColors(this, defaultColor(Default), m_dark);
}

// Style numbers not listed get an empty description.
QString LexerPowerShell::description(int style) const
{
    switch (style) {
    case Default: return tr("Default");
    case Comment: return tr("Comment");
    case String: return tr("String");
    case Number: return tr("Number");
    case Variable: return tr("Variable");
    case Operator: return tr("Operator");
    case Keyword: return tr("Keyword");
    case Cmdlet: return tr("Cmdlet");
    case Parameter: return tr("Parameter");
    case Type: return tr("Type");
    case HereString: return tr("Here-string");
    default: return QString();
    }
}

void LexerPowerShell::styleText(int start, int end)
{
    // '#' is passed as the comment character for folding, so "#" lines fold with the next content
    // line.
    styleLines(this, start, end, &LexerPowerShell::styleLine, '#');
}

QColor LexerPowerShell::defaultColor(int style) const
{
    // Each theme has its own table; unlisted styles take the theme's default text colour.
    if (m_dark) {
        switch (style) {
        case Comment: return rgb(0x6A9955);
        case String: return rgb(0xCE9178);
        case HereString: return rgb(0xD7C98E);
        case Number: return rgb(0xB5CEA8);
        case Variable: return rgb(0x9CDCFE);
        case Operator: return rgb(0xB0B0B0);
        case Keyword: return rgb(0x569CD6);
        case Cmdlet: return rgb(0xDCDCAA);
        case Parameter: return rgb(0x9A9A9A);
        case Type: return rgb(0x4EC9B0);
        default: return rgb(0xDCDCDC);
        }
    }
    switch (style) {
    case Comment: return rgb(0x008000);
    case String: return rgb(0xA31515);
    case HereString: return rgb(0x0E6D6D);
    case Number: return rgb(0x098658);
    case Variable: return rgb(0x00288C);
    case Operator: return rgb(0x505050);
    case Keyword: return rgb(0x0000FF);
    case Cmdlet: return rgb(0x795E26);
    case Parameter: return rgb(0x6E6E6E);
    case Type: return rgb(0x267F99);
    default: return rgb(0x000000);
    }
}

QColor LexerPowerShell::defaultPaper(int style) const
{
    return QsciLexer::defaultPaper(style);
}

QFont LexerPowerShell::defaultFont(int style) const
{
    QFont f = QsciLexer::defaultFont(style);
    // Only keywords are bold and only comments italic.
    f.setBold(style == Keyword);
    f.setItalic(style == Comment);
    return f;
}

// The same word characters as YAML, so '-' and '$' split words.
const char *LexerPowerShell::wordCharacters() const { return kWordChars; }
