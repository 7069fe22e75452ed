#include "TriggerSearch.h"

#include "CaseFold.h"
#include "FindFile.h"
#include "ReadableFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Orvane::YAML;

namespace triggersearch {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Where the scanner hands each trigger text; a sink that answers true ends the scan.
struct Sink
{
    std::function<bool(const QString &)> take;
    // When given: whether a trigger written as the text of one line stands may hold what is
    // looked for; a line that may not is passed over without its triggers being read.
    std::function<bool(QStringView)> mayHold;
    bool stopped = false;
    void add(const QString &text)
    {
        if (!stopped && take(text))
            stopped = true;
    }
};

bool isTriggerKey(QStringView key)
{
    return key == QLatin1String("trigger") || key == QLatin1String("regex") || key == QLatin1String("triggers");
}

// "-" alone or followed by a blank: a sequence item's dash.
bool startsWithDash(QStringView s)
{
    return !s.isEmpty() && s.front() == QLatin1Char('-') && (s.size() == 1 || isBlank(s.at(1)));
}

qsizetype skipBlanks(QStringView s, qsizetype pos)
{
    while (pos < s.size() && isBlank(s.at(pos)))
        ++pos;
    return pos;
}

int hexValue(QStringView digits, bool *ok)
{
    *ok = !digits.isEmpty();
    int v = 0;
    for (QChar c : digits) {
        const int d = c.isDigit() ? c.unicode() - '0'
                    : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
                    : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                       : -1;
        if (d < 0) {
            *ok = false;
            return 0;
        }
        v = v * 16 + d;
    }
    return v;
}

// A quoted scalar starting at pos (at its quote); pos ends after the closing quote (or at the end
// of the line when the scalar goes on past it).
QString parseQuoted(QStringView s, qsizetype &pos)
{
    const QChar quote = s.at(pos++);
    // Most quoted texts hold no escape: take them as they stand.
    for (qsizetype i = pos; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == quote) {
            if (quote == QLatin1Char('\'') && i + 1 < s.size() && s.at(i + 1) == quote)
                break;
            const QString text = s.mid(pos, i - pos).toString();
            pos = i + 1;
            return text;
        }
        if (c == QLatin1Char('\\') && quote == QLatin1Char('"'))
            break;
    }
    QString out;
    while (pos < s.size()) {
        const QChar c = s.at(pos);
        if (quote == QLatin1Char('\'')) {
            if (c == QLatin1Char('\'')) {
                if (pos + 1 < s.size() && s.at(pos + 1) == QLatin1Char('\'')) {
                    out += QLatin1Char('\'');
                    pos += 2;
                    continue;
                }
                ++pos;
                return out;
            }
            out += c;
            ++pos;
            continue;
        }
        if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        }
        if (c != QLatin1Char('\\') || pos + 1 >= s.size()) {
            out += c;
            ++pos;
            continue;
        }
        const QChar e = s.at(pos + 1);
        pos += 2;
        int hexLength = 0;
        switch (e.unicode()) {
        case '0': out += QChar(0); break;
        case 'a': out += QChar(7); break;
        case 'b': out += QChar(8); break;
        case 't': case '\t': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'v': out += QChar(11); break;
        case 'f': out += QChar(12); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'e': out += QChar(27); break;
        case 'N': out += QChar(0x85); break;
        case '_': out += QChar(0xA0); break;
        case 'L': out += QChar(0x2028); break;
        case 'P': out += QChar(0x2029); break;
        case 'x': hexLength = 2; break;
        case 'u': hexLength = 4; break;
        case 'U': hexLength = 8; break;
        default: out += e; break; // \" \\ \/ and a blank stand for themselves
        }
        if (hexLength > 0) {
            bool ok = false;
            const int code = pos + hexLength <= s.size() ? hexValue(s.mid(pos, hexLength), &ok) : 0;
            if (ok) {
                const char32_t ch = char32_t(code);
                out += QString::fromUcs4(&ch, 1);
                pos += hexLength;
            } else {
                out += QLatin1Char('\\');
                out += e;
            }
        }
    }
    return out;
}

// A plain scalar from pos: in a block to the end of the line or a comment, in flow context also to
// ",", "]" or "}".
QString parsePlain(QStringView s, qsizetype &pos, bool flow)
{
    const qsizetype start = pos;
    while (pos < s.size()) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('#') && pos > start && isBlank(s.at(pos - 1)))
            break;
        if (flow && (c == QLatin1Char(',') || c == QLatin1Char(']') || c == QLatin1Char('}')))
            break;
        ++pos;
    }
    return s.mid(start, pos - start).trimmed().toString();
}

QString parseScalar(QStringView s, qsizetype &pos, bool flow)
{
    if (pos < s.size() && (s.at(pos) == QLatin1Char('"') || s.at(pos) == QLatin1Char('\'')))
        return parseQuoted(s, pos);
    return parsePlain(s, pos, flow);
}

void skipFlowCollection(QStringView s, qsizetype &pos)
{
    int depth = 0;
    while (pos < s.size()) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            parseQuoted(s, pos);
            continue;
        }
        ++pos;
        if (c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0)
            return;
    }
}

// The scalar items of a flow sequence at pos ("[a, 'b']"); nested collections are skipped.
void parseFlowSequence(QStringView s, qsizetype &pos, QStringList &out)
{
    ++pos; // "["
    while (true) {
        pos = skipBlanks(s, pos);
        if (pos >= s.size())
            return;
        const QChar c = s.at(pos);
        if (c == QLatin1Char(']')) {
            ++pos;
            return;
        }
        if (c == QLatin1Char(',')) {
            ++pos;
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            skipFlowCollection(s, pos);
            continue;
        }
        const qsizetype before = pos;
        const QString item = parseScalar(s, pos, true);
        if (!item.isEmpty() || pos > before + 0)
            out << item;
        if (pos == before)
            ++pos;
    }
}

// The trigger values of a one-line flow mapping at pos ("{trigger: x, replace: y}").
void parseFlowMapping(QStringView s, qsizetype pos, Sink &out)
{
    ++pos; // "{"
    while (true) {
        pos = skipBlanks(s, pos);
        if (pos >= s.size() || s.at(pos) == QLatin1Char('}'))
            return;
        if (s.at(pos) == QLatin1Char(',')) {
            ++pos;
            continue;
        }
        // the key: quoted, or plain up to a ":" that a blank, "," or "}" follows
        QString key;
        if (s.at(pos) == QLatin1Char('"') || s.at(pos) == QLatin1Char('\'')) {
            key = parseQuoted(s, pos);
        } else {
            const qsizetype start = pos;
            while (pos < s.size()) {
                const QChar c = s.at(pos);
                if (c == QLatin1Char(',') || c == QLatin1Char('}'))
                    break;
                if (c == QLatin1Char(':')
                    && (pos + 1 >= s.size() || isBlank(s.at(pos + 1)) || s.at(pos + 1) == QLatin1Char(',')
                        || s.at(pos + 1) == QLatin1Char('}')))
                    break;
                ++pos;
            }
            key = s.mid(start, pos - start).trimmed().toString();
        }
        pos = skipBlanks(s, pos);
        if (pos >= s.size() || s.at(pos) != QLatin1Char(':'))
            continue; // a key without value
        pos = skipBlanks(s, pos + 1);
        const bool wanted = isTriggerKey(key);
        if (pos < s.size() && s.at(pos) == QLatin1Char('[')) {
            QStringList items;
            parseFlowSequence(s, pos, items);
            if (wanted) {
                for (const QString &item : std::as_const(items))
                    out.add(item);
            }
        } else if (pos < s.size() && s.at(pos) == QLatin1Char('{')) {
            skipFlowCollection(s, pos);
        } else {
            const qsizetype before = pos;
            const QString value = parseScalar(s, pos, true);
            if (wanted)
                out.add(value);
            if (pos == before && pos < s.size() && s.at(pos) != QLatin1Char(',') && s.at(pos) != QLatin1Char('}'))
                ++pos;
        }
    }
}

// "|" or ">" with its indicators: the value is a block scalar on the lines below.
bool isBlockIndicator(QStringView value)
{
    if (value.isEmpty() || (value.front() != QLatin1Char('|') && value.front() != QLatin1Char('>')))
        return false;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('#') && isBlank(value.at(i - 1)))
            return true;
        if (!(c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || isBlank(c)))
            return false;
    }
    return true;
}

bool isCommentOrEmpty(QStringView value)
{
    return value.isEmpty() || value.front() == QLatin1Char('#');
}

QString scalarText(const IYAMLValuePtr &v)
{
    return (v && v->IsScalar()) ? QString::fromStdString(v->AsString()) : QString();
}

} // namespace

bool TextMatches(const QString &text, const QString &phrase, const TSearchOptions &options)
{
    if (phrase.isEmpty())
        return false;
    return FindFile::containsPhrase(text, phrase, options.CaseSensitive, options.WholeWord);
}

namespace {

// Whether the quoted scalar starting at pos (at its quote) closes on this line.
bool quotedCloses(QStringView s, qsizetype pos)
{
    const QChar quote = s.at(pos++);
    while (pos < s.size()) {
        const QChar c = s.at(pos);
        if (quote == QLatin1Char('"') && c == QLatin1Char('\\')) {
            pos += 2;
            continue;
        }
        if (c == quote) {
            if (quote == QLatin1Char('\'') && pos + 1 < s.size() && s.at(pos + 1) == quote) {
                pos += 2;
                continue;
            }
            return true;
        }
        ++pos;
    }
    return false;
}

// The lines of a text, one at a time, without their line ends (LF, CR LF or CR alone). The text
// is either whole or decoded from a file's UTF-8 bytes as the lines are reached, so that a scan
// that stops at a file's first hit decodes no more of it than it read.
class LineReader
{
public:
    explicit LineReader(QStringView text) : FText(text) {}
    explicit LineReader(QByteArrayView utf8) : FPending(utf8)
    {
        // every byte gives one UTF-16 unit at most: the views handed out stay valid
        FStore.reserve(utf8.size());
    }

    qsizetype next = 0;

    bool atEnd()
    {
        while (next >= FText.size() && !FPending.isEmpty())
            decodeMore();
        return next > FText.size();
    }

    // The line at next; *after is where the line after it starts.
    QStringView peek(qsizetype *after)
    {
        while (true) {
            const qsizetype lf = find(FLf, QLatin1Char('\n'));
            const qsizetype cr = find(FCr, QLatin1Char('\r'));
            qsizetype end = lf < 0 ? cr : cr < 0 ? lf : std::min(lf, cr);
            // a line end at the end of the decoded text may be a CR whose LF is still to come
            if ((end < 0 || end + 1 >= FText.size()) && !FPending.isEmpty()) {
                decodeMore();
                continue;
            }
            if (end < 0)
                end = FText.size();
            *after = end + 1;
            if (end < FText.size() && FText.at(end) == QLatin1Char('\r') && end + 1 < FText.size()
                && FText.at(end + 1) == QLatin1Char('\n'))
                *after = end + 2;
            return FText.mid(next, end - next);
        }
    }

private:
    // The next place at or after next of c, -1 when none; remembered, so that a file without
    // a CR is searched for one once.
    struct TFound
    {
        qsizetype At = -1;   // the first place of c at or after From, -1: none before To
        qsizetype From = 0;
        qsizetype To = -1;   // the end of the text searched (-1: not searched yet)
    };
    qsizetype find(TFound &f, QChar c)
    {
        if (f.To >= 0 && next >= f.From) {
            if (f.At >= next)
                return f.At;
            if (f.At < 0) {
                if (f.To == FText.size())
                    return -1;
                // only the text decoded since
                f.At = FText.indexOf(c, std::max(next, f.To));
                f.To = FText.size();
                return f.At;
            }
        }
        f.From = next;
        f.At = FText.indexOf(c, next);
        f.To = FText.size();
        return f.At;
    }

    void decodeMore()
    {
        // about 64 KB at a time, cut after a line end so that no character is split
        qsizetype cut = std::min<qsizetype>(FPending.size(), 64 * 1024);
        if (cut < FPending.size()) {
            qsizetype at = cut;
            while (at < FPending.size() && FPending.at(at) != '\n' && FPending.at(at) != '\r')
                ++at;
            if (at < FPending.size() && FPending.at(at) == '\r' && at + 1 < FPending.size() && FPending.at(at + 1) == '\n')
                ++at;
            cut = std::min(FPending.size(), at + 1);
        }
        FStore.append(QString::fromUtf8(FPending.first(cut)));
        FPending = FPending.sliced(cut);
        FText = FStore;
    }

    QStringView FText;
    QByteArrayView FPending;
    QString FStore;
    TFound FLf, FCr;
};

// A scalar written over several lines (folded as YAML folds it: a line break between two lines
// is a blank, each empty line a line break; in double quotes a line ending in an escaping "\"
// joins the next without a blank), starting at pos of line, whose continuation lines are
// indented deeper than col. The lines taken are skipped in reader. Returns the scalar's text.
// Whether the scalar at pos of line ends on that line (no continuation lines below).
bool endsOnItsLine(QStringView line, qsizetype pos, int col, LineReader &reader)
{
    const bool quoted = line.at(pos) == QLatin1Char('"') || line.at(pos) == QLatin1Char('\'');
    if (quoted)
        return quotedCloses(line, pos);
    qsizetype p = pos;
    parsePlain(line, p, false);
    if (p < line.size())
        return true;
    qsizetype after = 0;
    const QStringView next = reader.atEnd() ? QStringView() : reader.peek(&after);
    return int(skipBlanks(next, 0)) <= col;
}

QString foldedScalar(QStringView line, qsizetype pos, int col, LineReader &reader)
{
    const bool quoted = line.at(pos) == QLatin1Char('"') || line.at(pos) == QLatin1Char('\'');
    // most scalars end on their line
    if (quoted && quotedCloses(line, pos))
        return parseScalar(line, pos, false);
    QString joined;
    if (quoted) {
        joined = line.mid(pos).toString();
    } else {
        // a plain scalar ends at a comment; one that holds one goes on no further
        qsizetype p = pos;
        joined = parsePlain(line, p, false);
        if (p < line.size())
            return joined;
        qsizetype after = 0;
        const QStringView next = reader.atEnd() ? QStringView() : reader.peek(&after);
        if (int(skipBlanks(next, 0)) <= col)
            return joined; // the next line is no continuation (blank lines aside)
    }
    int emptyLines = 0;
    while (!reader.atEnd()) {
        qsizetype after = 0;
        const QStringView next = reader.peek(&after);
        const qsizetype indent = skipBlanks(next, 0);
        const QStringView content = next.mid(indent).trimmed();
        if (content.isEmpty()) {
            ++emptyLines;
            reader.next = after;
            continue;
        }
        if (int(indent) <= col || (!quoted && content.front() == QLatin1Char('#')))
            break;
        reader.next = after;
        // the line break before this line
        qsizetype backslashes = 0;
        while (quoted && backslashes < joined.size() && joined.at(joined.size() - 1 - backslashes) == QLatin1Char('\\'))
            ++backslashes;
        if (quoted && joined.front() == QLatin1Char('"') && backslashes % 2 == 1) {
            joined.chop(1);
            joined += QString(emptyLines, QLatin1Char('\n'));
        } else {
            while (!joined.isEmpty() && isBlank(joined.back()))
                joined.chop(1);
            joined += emptyLines > 0 ? QString(emptyLines, QLatin1Char('\n')) : QStringLiteral(" ");
        }
        emptyLines = 0;
        if (quoted) {
            joined += content.toString();
            if (quotedCloses(joined, 0))
                break;
        } else {
            qsizetype p = 0;
            joined += parsePlain(content, p, false);
            if (p < content.size())
                break; // a comment ends the scalar
        }
    }
    if (!quoted)
        return joined;
    qsizetype p = 0;
    return parseQuoted(joined, p);
}

void scanTriggers(LineReader &reader, Sink &out)
{
    std::vector<int> itemKeyCols; // the key columns of the open sequence items, outermost first
    int blockScalarCol = -1;      // lines deeper than this belong to a block scalar
    int listKeyCol = -1;          // "triggers:" with its items on the lines below
    while (!reader.atEnd() && !out.stopped) {
        qsizetype after = 0;
        const QStringView line = reader.peek(&after);
        reader.next = after;

        const qsizetype indentLen = skipBlanks(line, 0);
        const int indent = int(indentLen);
        QStringView rest = line.mid(indentLen);
        const bool blank = rest.isEmpty();
        if (blockScalarCol >= 0) {
            if (blank || indent > blockScalarCol)
                continue;
            blockScalarCol = -1;
        }
        if (blank || rest.front() == QLatin1Char('#'))
            continue;
        if (listKeyCol >= 0) {
            if (indent >= listKeyCol && startsWithDash(rest)) {
                qsizetype pos = skipBlanks(rest, 1);
                if (pos < rest.size() && rest.at(pos) != QLatin1Char('[') && rest.at(pos) != QLatin1Char('{')
                    && rest.at(pos) != QLatin1Char('#'))
                    if (!out.mayHold || out.mayHold(rest.mid(pos)) || !endsOnItsLine(rest, pos, indent, reader))
                        out.add(foldedScalar(rest, pos, indent, reader));
                continue;
            }
            listKeyCol = -1;
        }
        if (indent == 0
            && (rest.startsWith(QLatin1String("---")) || rest.startsWith(QLatin1String("..."))
                || rest.front() == QLatin1Char('%'))) {
            itemKeyCols.clear();
            continue;
        }

        // the dashes of sequence items ("- - x" opens two)
        int col = indent;
        bool item = false;
        while (startsWithDash(rest)) {
            item = true;
            const qsizetype skip = skipBlanks(rest, 1);
            col += int(skip);
            rest = rest.mid(skip);
        }
        if (item) {
            while (!itemKeyCols.empty() && itemKeyCols.back() >= col)
                itemKeyCols.pop_back();
            itemKeyCols.push_back(col);
        } else {
            while (!itemKeyCols.empty() && itemKeyCols.back() > col)
                itemKeyCols.pop_back();
        }
        if (rest.isEmpty())
            continue;
        const bool itemKey = item || (!itemKeyCols.empty() && itemKeyCols.back() == col);

        if (rest.front() == QLatin1Char('{')) {
            if (itemKey)
                parseFlowMapping(rest, 0, out);
            continue;
        }

        // the key of a block mapping line
        QString quotedKey;
        QStringView key;
        qsizetype pos = 0;
        if (rest.front() == QLatin1Char('"') || rest.front() == QLatin1Char('\'')) {
            quotedKey = parseQuoted(rest, pos);
            key = quotedKey;
            pos = skipBlanks(rest, pos);
            if (pos >= rest.size() || rest.at(pos) != QLatin1Char(':'))
                continue;
        } else {
            while (pos < rest.size()
                   && !(rest.at(pos) == QLatin1Char(':') && (pos + 1 >= rest.size() || isBlank(rest.at(pos + 1)))))
                ++pos;
            if (pos >= rest.size())
                continue; // no key on this line
            key = rest.left(pos).trimmed();
        }
        pos = skipBlanks(rest, pos + 1);
        const QStringView value = rest.mid(pos);
        if (isBlockIndicator(value)) {
            blockScalarCol = col;
            continue;
        }
        if (!itemKey || !isTriggerKey(key))
            continue;
        if (isCommentOrEmpty(value)) {
            if (key == QLatin1String("triggers"))
                listKeyCol = col;
            continue;
        }
        if (value.front() == QLatin1Char('[')) {
            if (out.mayHold && !out.mayHold(value))
                continue;
            QStringList items;
            parseFlowSequence(rest, pos, items);
            for (const QString &item : std::as_const(items))
                out.add(item);
            continue;
        }
        if (value.front() == QLatin1Char('{'))
            continue;
        if (out.mayHold && !out.mayHold(value) && endsOnItsLine(rest, pos, col, reader))
            continue;
        out.add(foldedScalar(rest, pos, col, reader));
    }
}

} // namespace

QStringList TriggerTexts(const QString &fileText)
{
    QStringList texts;
    Sink sink{[&](const QString &t) {
                  texts << t;
                  return false;
              },
              {}};
    LineReader reader{QStringView(fileText)};
    scanTriggers(reader, sink);
    return texts;
}

namespace {

bool anyTriggerMatches(LineReader &reader, const QString &phrase, const TSearchOptions &options)
{
    Sink sink{[&](const QString &t) { return TextMatches(t, phrase, options); }, {}};
    scanTriggers(reader, sink);
    return sink.stopped;
}

// Whether text holds the ASCII phrase, ASCII letters folded unless caseSensitive: the rule of
// TextMatches for a text that holds no other character folding to an ASCII letter.
bool holdsAscii(QStringView text, const QByteArray &phrase, bool caseSensitive)
{
    const qsizetype n = phrase.size();
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < n) {
            const char16_t c = text.at(i + k).unicode();
            if (c >= 0x80)
                break;
            if (caseSensitive ? char(c) != phrase[k] : CaseFold::foldedAscii(char(c)) != CaseFold::foldedAscii(phrase[k]))
                break;
            ++k;
        }
        if (k == n)
            return true;
    }
    return false;
}

// A phrase that quoting and escapes never write otherwise: printable ASCII without quotes and
// backslashes. A trigger holding it puts it into the file's bytes as it stands.
bool isPlainAscii(const QString &phrase)
{
    for (QChar c : phrase) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E || u == '"' || u == '\\' || u == '\'')
            return false;
    }
    return true;
}

// A phrase that a file may hold without its characters standing together in it, escapes aside:
// one with a quote (doubled in single quotes) or a blank (where a trigger may be folded over
// lines).
bool mayBeWrittenOtherwise(const QString &phrase)
{
    for (QChar c : phrase) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c.isSpace())
            return true;
    }
    return false;
}

// Whether a text holds an escape that writes one of the phrase's characters ("\x41",
// "\u0041", "\U00000041" or "\/" for "/"; letters in either case unless caseSensitive) or
// a line end escaped inside double quotes ("ab\" at a line's end and "cd" on the next read
// "abcd"): only so can a phrase of printable ASCII without quotes, backslashes and blanks stand
// in a trigger without standing in the file. Escapes of other characters (emoji) do not count.
template <class View>
bool hasEscapeOf(View text, const QString &phrase, bool caseSensitive)
{
    auto inPhrase = [&](char32_t code) {
        if (code >= 0x80)
            return false;
        const QChar c = QChar(char16_t(code));
        return CaseFold::indexOf(phrase, QStringView(&c, 1), 0, caseSensitive) >= 0;
    };
    auto hexAt = [&](qsizetype from, int length, char32_t *code) {
        if (from + length > text.size())
            return false;
        char32_t v = 0;
        for (int k = 0; k < length; ++k) {
            const char16_t d = char16_t(QChar(text.at(from + k)).unicode());
            const int n = (d >= '0' && d <= '9') ? d - '0' : (d >= 'a' && d <= 'f') ? d - 'a' + 10 : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
            if (n < 0)
                return false;
            v = v * 16 + char32_t(n);
        }
        *code = v;
        return true;
    };
    for (qsizetype i = text.indexOf('\\'); i >= 0 && i + 1 < text.size(); i = text.indexOf('\\', i + 2)) {
        const char16_t e = char16_t(QChar(text.at(i + 1)).unicode());
        // a line end escaped inside double quotes joins two lines without a blank
        if (e == '\n' || e == '\r')
            return true;
        const int length = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
        char32_t code = 0;
        if (e == '/' ? inPhrase('/') : (length > 0 && hexAt(i + 2, length, &code) && inPhrase(code)))
            return true;
    }
    return false;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Whether a line of a file's bytes that holds the needle may hold a trigger's text: a line that
// names a trigger key itself (or a flow mapping on it may), or one below such a line with every
// line between indented deeper than that line's key (a trigger folded over lines) or standing as
// an item at the key's column (the items of "triggers:"). The scan of the file decides for such
// a line; for every other line it would find no trigger there: the lines of a `replace` block,
// another key of the match, a comment, the values of a variable.
bool mayHoldTrigger(QByteArrayView bytes, const QByteArray &needle, bool caseSensitive)
{
    qsizetype hit = CaseFold::indexOfBytes(bytes, needle, 0, caseSensitive);
    if (hit < 0)
        return false;
    // the places of the key names, in order, as the lines are passed
    qsizetype trigger = CaseFold::indexOfBytes(bytes, "trigger", 0, true);
    qsizetype regex = CaseFold::indexOfBytes(bytes, "regex", 0, true);
    const bool crs = CaseFold::indexOfBytes(bytes, "\r", 0, true) >= 0;
    int keyCol = -1; // the key column of the trigger line above whose text may go on; -1: none
    qsizetype start = 0;
    while (start < bytes.size() && hit >= 0) {
        qsizetype end = start;
        if (crs) {
            while (end < bytes.size() && !isLineEnd(bytes[end]))
                ++end;
        } else {
            const void *p = std::memchr(bytes.data() + start, '\n', size_t(bytes.size() - start));
            end = p ? static_cast<const char *>(p) - bytes.data() : bytes.size();
        }
        while (trigger >= 0 && trigger < start)
            trigger = CaseFold::indexOfBytes(bytes, "trigger", start, true);
        while (regex >= 0 && regex < start)
            regex = CaseFold::indexOfBytes(bytes, "regex", start, true);
        const bool holdsHit = hit < end;
        if ((trigger >= 0 && trigger < end) || (regex >= 0 && regex < end)) {
            if (holdsHit)
                return true;
            // the column of the key: after the item's dashes
            qsizetype col = start;
            while (col < end && (bytes[col] == ' ' || bytes[col] == '\t'))
                ++col;
            const int indent = int(col - start);
            const bool item = col < end && bytes[col] == '-';
            while (col < end && bytes[col] == '-' && (col + 1 == end || bytes[col + 1] == ' ' || bytes[col + 1] == '\t')) {
                ++col;
                while (col < end && (bytes[col] == ' ' || bytes[col] == '\t'))
                    ++col;
            }
            // a line that goes on with the text of the trigger above keeps that trigger's column
            const bool goesOn = keyCol >= 0 && (item ? indent >= keyCol : indent > keyCol);
            keyCol = goesOn ? std::min(keyCol, int(col - start)) : int(col - start);
        } else {
            qsizetype indent = start;
            while (indent < end && (bytes[indent] == ' ' || bytes[indent] == '\t'))
                ++indent;
            const bool blank = indent == end || bytes[indent] == '#';
            if (!blank && keyCol >= 0) {
                const int n = int(indent - start);
                if (bytes[indent] == '-' ? n < keyCol : n <= keyCol)
                    keyCol = -1; // the trigger's text ended above
            }
            if (holdsHit && !blank && keyCol >= 0)
                return true;
        }
        if (holdsHit)
            hit = CaseFold::indexOfBytes(bytes, needle, end, caseSensitive);
        // the next line: past this one's line end (CR LF counts once)
        start = end + 1;
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n')
            ++start;
    }
    return false;
}

} // namespace

bool TextHasTrigger(const QString &fileText, const QString &phrase, const TSearchOptions &options)
{
    if (phrase.isEmpty())
        return false;
    // A trigger that holds the phrase puts it into the text as it stands, unless quoting, an
    // escape or folding over lines wrote it otherwise: only such files need their lines read.
    const Qt::CaseSensitivity cs = options.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!fileText.contains(phrase, cs) && !mayBeWrittenOtherwise(phrase)
        && !(isPlainAscii(phrase) ? hasEscapeOf(QStringView(fileText), phrase, options.CaseSensitive)
                                  : fileText.contains(QLatin1Char('\\'))))
        return false;
    LineReader reader{QStringView(fileText)};
    return anyTriggerMatches(reader, phrase, options);
}

bool FileHasTrigger(const QByteArray &bytes, const QString &phrase, const TSearchOptions &options)
{
    if (phrase.isEmpty())
        return false;
    const QByteArrayView v(bytes);
    if (v.startsWith("\xFF\xFE") || v.startsWith("\xFE\xFF"))
        return TextHasTrigger(FileText(bytes), phrase, options);
    const QByteArrayView utf8 = v.startsWith("\xEF\xBB\xBF") ? v.sliced(3) : v;
    if (isPlainAscii(phrase) && !mayBeWrittenOtherwise(phrase)) {
        // Most files do not hold the phrase at all, or only where no trigger stands: tell them
        // by their bytes alone, unless the phrase may stand in a trigger otherwise than as it
        // is typed (an escape, a line end escaped inside double quotes, a letter outside ASCII
        // that folds to one of the phrase's): the text is scanned then.
        const QByteArray needle = phrase.toLatin1();
        const bool asTyped = !hasEscapeOf(utf8, phrase, options.CaseSensitive)
                             && (options.CaseSensitive || !CaseFold::mayMatchFoldingToAscii(phrase)
                                 || !CaseFold::holdsFoldingToAscii(utf8));
        if (asTyped && !mayHoldTrigger(utf8, needle, options.CaseSensitive))
            return false;
        // the file's lines decoded as the scan reaches them: a hit ends it
        LineReader reader{utf8};
        if (!asTyped || options.WholeWord)
            return anyTriggerMatches(reader, phrase, options);
        // The phrase stands in a trigger only as it is typed: a line without it holds none.
        Sink sink{[&](const QString &t) { return holdsAscii(t, needle, options.CaseSensitive); },
                  [&](QStringView line) { return holdsAscii(line, needle, options.CaseSensitive); }};
        scanTriggers(reader, sink);
        return sink.stopped;
    }
    return TextHasTrigger(QString::fromUtf8(utf8), phrase, options);
}

QString FileText(const QByteArray &bytes)
{
    const QByteArrayView v(bytes);
    auto decode = [](QStringDecoder::Encoding e, QByteArrayView b) {
        QStringDecoder d(e, QStringDecoder::Flag::Stateless);
        return QString(d(b));
    };
    if (v.startsWith("\xEF\xBB\xBF"))
        return decode(QStringDecoder::Utf8, v.sliced(3));
    if (v.startsWith("\xFF\xFE"))
        return decode(QStringDecoder::Utf16LE, v.sliced(2));
    if (v.startsWith("\xFE\xFF"))
        return decode(QStringDecoder::Utf16BE, v.sliced(2));
    return QString::fromUtf8(bytes);
}

QStringList SearchFolder(const QString &folder, const QString &phrase, const TSearchOptions &options,
                         const std::function<void(const QString &fileName)> &onHit, QString *skipped,
                         const std::function<bool()> &goOn)
{
    QStringList hits;
    if (skipped)
        skipped->clear();
    if (phrase.isEmpty())
        return hits;
    FindFile finder;
    finder.setFileMask(QStringLiteral("*.yml"));
    finder.setFilters({QStringLiteral("*.*~*")});
    finder.setLocation(folder);
    finder.setSubfolders(false);
    // The trigger test decides on the bytes the search read (a file's encoding is its own,
    // which a search of the raw text would not honour).
    finder.setContentTest([&](const QByteArray &bytes) {
        if (goOn && !goOn()) {
            finder.abort();
            return false;
        }
        return FileHasTrigger(bytes, phrase, options);
    });
    QObject::connect(&finder, &FindFile::fileMatch, &finder, [&](const QString &, const QString &name) {
        hits << name;
        if (onHit)
            onHit(name);
    });
    finder.execute();
    if (skipped)
        *skipped = finder.skippedNote();
    return hits;
}

QStringList MatchTriggers(const IYAMLMappingPtr &match)
{
    QStringList out;
    if (!match)
        return out;
    IYAMLValuePtr v;
    if (match->TryGetValue("trigger", v) && v && v->IsScalar())
        out << scalarText(v);
    if (match->TryGetValue("regex", v) && v && v->IsScalar())
        out << scalarText(v);
    if (match->TryGetValue("triggers", v) && v) {
        if (v->IsSequence()) {
            const IYAMLSequencePtr seq = v->AsSequence();
            for (int i = 0; i < seq->GetCount(); ++i)
                out << scalarText(seq->GetItem(i));
        } else if (v->IsScalar()) {
            out << scalarText(v);
        }
    }
    return out;
}

} // namespace triggersearch
