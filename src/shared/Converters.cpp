#include "Converters.h"

#include "CsvReader.h"
#include "IniFile.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString ReplaceMark = QStringLiteral("  replace: ");

QList<TConvertSourceInfo> makeSources()
{
    QList<TConvertSourceInfo> list;
    auto add = [&list](TConvertSource source, const char *name, const char *introCaption, const char *introText,
                       const char *title, const char *filter, int fields, bool header, int trigger, int replace,
                       int label, TConvertDelivery delivery) {
        TConvertSourceInfo i;
        i.Source = source;
        i.Name = QString::fromUtf8(name);
        i.IntroCaption = QString::fromUtf8(introCaption);
        i.IntroText = QString::fromUtf8(introText);
        i.DialogTitle = QString::fromUtf8(title);
        i.Filter = QString::fromUtf8(filter);
        i.ProposedFileName = i.Name + QStringLiteral(".yml");
        i.ErrorCaption = QStringLiteral("Invalid ") + i.Name + QStringLiteral(" export file");
        i.FieldCount = fields;
        i.HasHeader = header;
        i.TriggerField = trigger;
        i.ReplaceField = replace;
        i.LabelField = label;
        i.Delivery = delivery;
        list.append(i);
    };
    using D = TConvertDelivery;
    add(TConvertSource::ABreevy8, "aBreevy8", "Convert an aBreevy8 export file",
        "Conversion requires a standard aBreevy8 BVY export file.\r\n"
        "This has 8 fields in double quotes for each text expansion.\r\n"
        "The second field is for a label - it is optional and may be empty.",
        "Select an aBreevy8 export file", "aBreevy8 export file (*.bvy)", 0, false, -1, -1, -1, D::NewTab);
    add(TConvertSource::AText, "aText", "Convert an aText export file",
        "Conversion requires a standard aText CSV export file.\r\n"
        "This has 31 comma-separated fields in double quotes per line.\r\n"
        "The Label field is optional and may be empty.",
        "Select an aText CSV export file", "CSV export file (*.csv)", 31, true, 4, 20, 22, D::MatchFile);
    add(TConvertSource::AutoHotKey, "AutoHotKey", "Convert an AutoHotKey AHK file",
        "Conversion requires a standard AutoHotKey AHK file.\r\n"
        "Single-line auto-replace hotstrings will be converted.",
        "Select an AutoHotKey AHK file", "AutoHotKey file (*.ahk)", 0, false, -1, -1, -1, D::NewTab);
    add(TConvertSource::Beeftext, "Beeftext", "Convert a Beeftext export file",
        "Conversion requires a standard Beeftext CSV export file.\r\n"
        "This has 3 comma-separated fields in double quotes per line.\r\n"
        "The third field is for a label - it is optional and may be empty.",
        "Select a Beeftext CSV export file", "CSV export file (*.csv)", 3, false, 0, 1, 2, D::MatchFile);
    add(TConvertSource::PhraseExpander, "PhraseExpander", "Convert a PhraseExpander export file",
        "Conversion requires a standard PhraseExpander CSV export file.\r\n"
        "This has 5 comma-separated fields per line.\r\n"
        "The Label field is optional and may be empty.",
        "Select a PhraseExpander CSV export file", "CSV export file (*.csv)", 5, true, 1, 4, 0, D::MatchFile);
    add(TConvertSource::TextBlaze, "TextBlaze", "Convert a TextBlaze export file",
        "Conversion requires a standard TextBlaze JSON export file.\r\n"
        "This has 5 fields in double quotes for each text expansion.\r\n"
        "The fourth field is for a label - it is optional and may be empty.",
        "Select a TextBlaze snippets export file", "Snippets file (*.json)", 0, false, -1, -1, -1, D::NewTab);
    add(TConvertSource::TextExpander, "TextExpander", "Convert a TextExpander export file",
        "Conversion requires a standard TextExpander CSV export file.\r\n"
        "This has 3 comma-separated fields in double quotes per line.\r\n"
        "The third field is for a label - it is optional and may be empty.",
        "Select a TextExpander snippets export file", "Snippets file (*.csv)", 3, false, 0, 1, 2, D::MatchFile);
    return list;
}

const QList<TConvertSourceInfo> &sources()
{
    static const QList<TConvertSourceInfo> list = makeSources();
    return list;
}

QString hexEscape(char32_t cp)
{
    const bool small = cp <= 0xFF;
    return (small ? QStringLiteral("\\x") : QStringLiteral("\\u"))
           + QString::number(uint(cp), 16).toUpper().rightJustified(small ? 2 : 4, QLatin1Char('0'));
}

// A JSON value as text: a string as it is, a missing value or null empty, any other its JSON text.
QString jsonText(const nlohmann::ordered_json *value)
{
    if (!value || value->is_null())
        return QString();
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

// An AutoHotKey replacement without its comment: as in AutoHotKey, a ";" after a blank or tab
// starts one, and the blanks before it are not part of the replacement.
QString WithoutAhkComment(QString s)
{
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar before = s.at(i - 1);
        if (s.at(i) == QLatin1Char(';') && (before == QLatin1Char(' ') || before == QLatin1Char('\t'))) {
            qsizetype end = i;
            while (end > 0 && (s.at(end - 1) == QLatin1Char(' ') || s.at(end - 1) == QLatin1Char('\t')))
                --end;
            s.truncate(end);
            break;
        }
    }
    return s;
}

// A text of an AutoHotkey script with its escape sequences resolved, as AutoHotkey reads the
// script: `n a line feed, `r a carriage return, `t a tab, `s a space, `b backspace, `v a vertical
// tab, `a the bell, `f a form feed (these letters in lower case only); a backtick before any other
// character leaves that character as it is (`` a backtick, `; a semicolon, `: a colon, `, `% `{
// `} and so on), and a backtick that ends the text is dropped (it keeps the blanks before it).
// AutoHotkey resolves them when it loads the script, before any option of the hotstring (raw or
// text mode included) decides how the text is sent, so every hotstring's text is resolved.
QString ResolveAhkEscapes(const QString &s)
{
    if (!s.contains(QLatin1Char('`')))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('`')) {
            out.append(c);
            continue;
        }
        if (++i >= s.size())
            break;
        switch (s.at(i).unicode()) {
        case 'n': out.append(QLatin1Char('\n')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 's': out.append(QLatin1Char(' ')); break;
        case 'b': out.append(QChar(0x08)); break;
        case 'v': out.append(QChar(0x0B)); break;
        case 'a': out.append(QChar(0x07)); break;
        case 'f': out.append(QChar(0x0C)); break;
        default: out.append(s.at(i)); break;
        }
    }
    return out;
}

// The default options of a script's hotstrings that decide what they type, as the "#Hotstring"
// lines above them set them (R raw and T text mode: the text is typed as written; X: the text is
// a command, not typed); R0, T0 and X0 switch them off again.
struct TAhkDefaults
{
    bool Raw = false;
    bool Text = false;
    bool Execute = false;
};

// Reads a "#Hotstring" line (the name without case, a comment after it) into the defaults; its
// EndChars and NoMouse forms change nothing here. False for a line that is no such directive.
bool ReadAhkDirective(const QString &line, TAhkDefaults &defaults)
{
    static const QRegularExpression directive(QStringLiteral("^[ \\t]*#hotstring(?:[ \\t]+(.*))?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = directive.match(line);
    if (!m.hasMatch())
        return false;
    QString args = m.captured(1);
    args = args.startsWith(QLatin1Char(';')) ? QString() : WithoutAhkComment(args);
    const QString first = args.section(QLatin1Char(' '), 0, 0);
    if (first.compare(QLatin1String("EndChars"), Qt::CaseInsensitive) == 0
        || first.compare(QLatin1String("NoMouse"), Qt::CaseInsensitive) == 0)
        return true;
    // Each option is a letter and, for some, a number after it ("R0", "K-1", "C1").
    for (qsizetype i = 0; i < args.size();) {
        const QChar option = args.at(i++).toUpper();
        const qsizetype start = i;
        while (i < args.size() && (args.at(i).isDigit() || args.at(i) == QLatin1Char('-')))
            ++i;
        const bool on = QStringView(args).sliced(start, i - start) != u"0";
        if (option == QLatin1Char('R'))
            defaults.Raw = on;
        else if (option == QLatin1Char('T'))
            defaults.Text = on;
        else if (option == QLatin1Char('X'))
            defaults.Execute = on;
    }
    return true;
}

// A line that opens a continuation section: "(" first, its options after it, no ")".
bool OpensAhkSection(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('(')) && !t.contains(QLatin1Char(')'));
}

// What AutoHotkey's Send types for keys written in its default mode, where ^ ! + # and the braces
// are not text: {Enter}, {Tab} and {Space} (names without case) give a line break, a tab and a
// blank, a single character in braces ({{}, {}}, {!}, {#}, {+}, {^}) gives itself, {U+XXXX} the
// character of that code point, each of them repeated by a count ({Enter 2}); after {Raw} or {Text}
// the rest is typed as written. Nothing when the keys press what types no text: a modifier outside
// braces (^c, !f, +a, #e), any other key ({Left}, {Backspace}, {Ctrl down}) or a "{" never closed.
std::optional<QString> AhkSendText(const QString &keys)
{
    constexpr int MaxRepeat = 10000; // far beyond a text's needs; keeps a hostile count bounded
    QString out;
    out.reserve(keys.size());
    const qsizetype n = keys.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = keys.at(i);
        if (c == QLatin1Char('^') || c == QLatin1Char('!') || c == QLatin1Char('+') || c == QLatin1Char('#'))
            return std::nullopt;
        if (c != QLatin1Char('{')) {
            out.append(c);
            continue;
        }
        // The name runs to the first blank after its first character ("{} 2}" names "}").
        const qsizetype close = keys.indexOf(QLatin1Char('}'), i + 2);
        if (close < 0)
            return std::nullopt;
        const QString inner = keys.mid(i + 1, close - i - 1);
        qsizetype nameEnd = inner.at(0).isHighSurrogate() && inner.size() > 1 ? 2 : 1;
        while (nameEnd < inner.size() && inner.at(nameEnd) != QLatin1Char(' ') && inner.at(nameEnd) != QLatin1Char('\t'))
            ++nameEnd;
        const QString name = inner.left(nameEnd);
        const QString count = inner.mid(nameEnd).trimmed();
        int times = 1;
        if (!count.isEmpty()) {
            if (count.size() > 5 || std::any_of(count.begin(), count.end(), [](QChar d) { return d < u'0' || d > u'9'; }))
                return std::nullopt; // {Ctrl down}, {Left up}, ...
            times = count.toInt();
            if (times > MaxRepeat)
                return std::nullopt;
        }
        QString typed;
        if (name.compare(QLatin1String("Enter"), Qt::CaseInsensitive) == 0) {
            typed = QStringLiteral("\n");
        } else if (name.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0) {
            typed = QStringLiteral("\t");
        } else if (name.compare(QLatin1String("Space"), Qt::CaseInsensitive) == 0) {
            typed = QStringLiteral(" ");
        } else if ((name.compare(QLatin1String("Raw"), Qt::CaseInsensitive) == 0
                    || name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
                   && count.isEmpty()) {
            return out + keys.mid(close + 1);
        } else if (name.size() > 2 && name.size() <= 8 && name.startsWith(QLatin1String("U+"), Qt::CaseInsensitive)) {
            const QString hex = name.mid(2);
            if (std::any_of(hex.begin(), hex.end(), [](QChar h) {
                    return !((h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F'));
                }))
                return std::nullopt;
            const char32_t cp = hex.toUInt(nullptr, 16);
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return std::nullopt;
            typed = QString::fromUcs4(&cp, 1);
        } else if (name.size() == 1 || (name.size() == 2 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate())) {
            typed = name;
        } else {
            return std::nullopt;
        }
        out += typed.repeated(times);
        i = close;
    }
    return out;
}

// Where the "::" that ends a hotstring's abbreviation starts, searched from `from`: an escaped
// colon ("`:") is part of the abbreviation. -1 when there is none.
qsizetype AhkDelimiter(const QString &line, qsizetype from)
{
    for (qsizetype i = from; i + 1 < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('`'))
            ++i;
        else if (line.at(i) == QLatin1Char(':') && line.at(i + 1) == QLatin1Char(':'))
            return i;
    }
    return -1;
}

} // namespace

const TConvertSourceInfo &ConvertSourceInfo(TConvertSource source)
{
    for (const TConvertSourceInfo &i : sources())
        if (i.Source == source)
            return i;
    return sources().constFirst();
}

QList<TConvertSource> ConvertSources()
{
    QList<TConvertSource> out;
    for (const TConvertSourceInfo &i : sources())
        out.append(i.Source);
    return out;
}

TConvertOptions ReadConvertOptions(const QString &iniPath)
{
    const IniFile ini(iniPath);
    const QString s = QStringLiteral("Convert");
    TConvertOptions o;
    o.Sort = ini.readBool(s, QStringLiteral("Sort"), true);
    o.Word = ini.readBool(s, QStringLiteral("Word"), false);
    o.Case = ini.readBool(s, QStringLiteral("Case"), false);
    o.DeDup = ini.readBool(s, QStringLiteral("DeDup"), true);
    o.LnSep = ini.readBool(s, QStringLiteral("LnSep"), false);
    return o;
}

// ---- texts ---------------------------------------------------------------------

QString DecodeUtf8Text(const QByteArray &bytes)
{
    QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    return QString::fromUtf8(v);
}

QString DecodeAnsiText(const QByteArray &bytes)
{
    return DecodeText(bytes);
}

namespace {

// How an export's bytes are read: a byte-order mark decides (DecodeText), or UTF-8 throughout, or
// the Windows code page throughout.
enum class TExportCoding { Marked, Utf8, Cp1252 };

// Raises EConvertError for bytes that are UTF-8 in places and not in others.
TExportCoding ExportCoding(TConvertSource source, const QByteArray &bytes)
{
    const QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF") || v.startsWith("\xFF\xFE") || v.startsWith("\xFE\xFF"))
        return TExportCoding::Marked;
    // Walk the bytes as UTF-8: note the first byte that is not, and whether any
    // multi-byte sequence is.
    qsizetype firstBad = -1;
    bool anyUtf8 = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (ok) {
            anyUtf8 = true;
            i += len;
        } else {
            if (firstBad < 0)
                firstBad = i;
            ++i;
        }
        if (anyUtf8 && firstBad >= 0)
            break;
    }
    if (firstBad < 0)
        return TExportCoding::Utf8;
    if (!anyUtf8)
        return TExportCoding::Cp1252; // a text of the Windows code page throughout
    const qsizetype line = 1 + std::count(bytes.constBegin(), bytes.constBegin() + firstBad, '\n');
    throw EConvertError(ConvertSourceInfo(source).ErrorCaption,
                        QStringLiteral("Selected file is not correctly formatted\r\nLine %1 is not valid UTF-8 text")
                            .arg(line));
}

} // namespace

QString DecodeExportText(TConvertSource source, const QByteArray &bytes)
{
    switch (ExportCoding(source, bytes)) {
    case TExportCoding::Utf8:
        return QString::fromUtf8(bytes);
    case TExportCoding::Cp1252:
        return DecodeCp1252(bytes);
    case TExportCoding::Marked:
        break;
    }
    return DecodeText(bytes);
}

QString DecodeXmlEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const qsizetype semi = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (semi < 0 || semi - i > 12) {
            out.append(c);
            continue;
        }
        const QStringView name = QStringView(text).sliced(i + 1, semi - i - 1);
        char32_t cp = 0;
        bool ok = true;
        if (name == u"lt") cp = U'<';
        else if (name == u"gt") cp = U'>';
        else if (name == u"amp") cp = U'&';
        else if (name == u"quot") cp = U'"';
        else if (name == u"apos") cp = U'\'';
        else if (name.startsWith(u"#x") || name.startsWith(u"#X")) cp = name.sliced(2).toUInt(&ok, 16);
        else if (name.startsWith(u"#")) cp = name.sliced(1).toUInt(&ok, 10);
        else ok = false;
        // Digits only (no sign or blank), and a character that exists.
        if (ok && name.startsWith(u"#")) {
            const QStringView digits = name.sliced(name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? 2 : 1);
            for (const QChar d : digits)
                if (!d.isLetterOrNumber())
                    ok = false;
            ok = ok && !digits.isEmpty() && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (!ok) {
            out.append(c);
            continue;
        }
        out.append(QString::fromUcs4(&cp, 1));
        i = semi;
    }
    return out;
}

QString QuoteMatchText(const QString &text)
{
    QString t = text;
    t.replace(CRLF, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(t.size() + 2);
    out.append(QLatin1Char('"'));
    for (const char32_t cp : t.toUcs4()) {
        switch (cp) {
        case U'\\': out.append(QStringLiteral("\\\\")); continue;
        case U'"': out.append(QStringLiteral("\\\"")); continue;
        case U'\n': out.append(QStringLiteral("\\n")); continue;
        case U'\t': out.append(QStringLiteral("\\t")); continue;
        case 0x85: out.append(QStringLiteral("\\N")); continue;
        case 0x2028: out.append(QStringLiteral("\\L")); continue;
        case 0x2029: out.append(QStringLiteral("\\P")); continue;
        default: break;
        }
        // What YAML allows in a text as it is; the rest is written as an escape.
        const bool printable = (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xD7FF)
                               || (cp >= 0xE000 && cp <= 0xFFFD && cp != 0xFEFF) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (printable)
            out.append(QString::fromUcs4(&cp, 1));
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            out.append(QStringLiteral("\\uFFFD"));
        else
            out.append(hexEscape(cp));
    }
    out.append(QLatin1Char('"'));
    return out;
}

QString ConvertedEntry(const QString &trigger, const QString &replacement, const QString &label)
{
    QString e = QStringLiteral("  - trigger: ") + QuoteMatchText(trigger) + CRLF + QStringLiteral("    replace: ")
                + QuoteMatchText(replacement);
    if (!label.isEmpty())
        e += CRLF + QStringLiteral("    label: ") + QuoteMatchText(label);
    e.squeeze(); // an export's entries are many: none keeps the room its growth left
    return e;
}

// ---- readers -------------------------------------------------------------------

namespace {
QStringList ReadCsvExportUtf8(TConvertSource source, const QByteArray &utf8);
QStringList ReadABreevy8Text(QString &&text);

// The lines of a text as SplitTextLines gives them, each cut out when it is asked for: a large
// script is scanned without a second copy of it in lines. Over bytes in UTF-8 or the Windows
// code page, each line is decoded when it is asked for (a line break is one byte in both).
class TTextLines
{
public:
    explicit TTextLines(const QString &text) : FText(&text) { split(text, text.size()); }
    TTextLines(const QByteArray &bytes, bool utf8) : FBytes(&bytes), FUtf8(utf8) { split(bytes, bytes.size()); }
    qsizetype size() const { return qsizetype(FSpans.size()); }
    QString at(qsizetype k) const
    {
        const auto [from, length] = FSpans[size_t(k)];
        if (FText)
            return FText->mid(from, length);
        return FUtf8 ? QString::fromUtf8(QByteArrayView(*FBytes).sliced(from, length)) : DecodeCp1252(FBytes->mid(from, length));
    }

private:
    template <class Text>
    void split(const Text &text, qsizetype n)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const auto c = text.at(i);
            if (c != '\n' && c != '\r')
                continue;
            FSpans.emplace_back(start, i - start);
            if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
        if (start < n)
            FSpans.emplace_back(start, n - start);
    }

    const QString *FText = nullptr;
    const QByteArray *FBytes = nullptr;
    bool FUtf8 = true;
    std::vector<std::pair<qsizetype, qsizetype>> FSpans;
};

QStringList ReadAhkLines(const TTextLines &lines, QString *note);
} // namespace

QStringList ReadConvertEntries(TConvertSource source, const QByteArray &fileBytes)
{
    return ReadConvertEntries(source, QByteArray(fileBytes), nullptr);
}

QStringList ReadConvertEntries(TConvertSource source, QByteArray &&fileBytes, QString *note)
{
    if (note)
        note->clear();
    QByteArray bytes = std::move(fileBytes);
    QStringList entries;
    QString ahkNote;
    // The bytes go as soon as their text is had: a large export is held once, not twice.
    switch (source) {
    case TConvertSource::ABreevy8: {
        QString text = DecodeExportText(source, bytes);
        bytes = QByteArray();
        entries = ReadABreevy8Text(std::move(text));
        break;
    }
    case TConvertSource::AutoHotKey: {
        // A script in UTF-8 or the Windows code page is scanned in its bytes, each line decoded
        // as it is read: the script is held once, not again as a text twice its size.
        const TExportCoding coding = ExportCoding(source, bytes);
        if (coding == TExportCoding::Marked) {
            QString text = DecodeText(bytes);
            bytes = QByteArray();
            entries = ReadAhkLines(TTextLines(text), &ahkNote);
        } else {
            entries = ReadAhkLines(TTextLines(bytes, coding == TExportCoding::Utf8), &ahkNote);
        }
        break;
    }
    case TConvertSource::TextBlaze:
        entries = ReadTextBlazeEntries(std::move(bytes));
        break;
    case TConvertSource::AText:
    case TConvertSource::Beeftext:
    case TConvertSource::PhraseExpander:
    case TConvertSource::TextExpander: {
        // Bytes that are UTF-8 already are read as they are, without a text of them in between.
        QByteArray utf8 = ExportCoding(source, bytes) == TExportCoding::Utf8 ? std::move(bytes)
                                                                             : DecodeExportText(source, bytes).toUtf8();
        bytes = QByteArray();
        entries = ReadCsvExportUtf8(source, utf8);
        break;
    }
    }
    // A file that gives nothing to convert is said to, rather than giving an empty match file.
    if (entries.isEmpty()) {
        const TConvertSourceInfo &info = ConvertSourceInfo(source);
        if (source != TConvertSource::AutoHotKey)
            throw EConvertError(info.ErrorCaption, QStringLiteral("Unable to find any triggers in file") + CRLF + info.DialogTitle);
        throw EConvertError(info.ErrorCaption, ahkNote.isEmpty() ? QStringLiteral("Unable to find any hotstrings in file") + CRLF
                                                                       + info.DialogTitle
                                                                 : QStringLiteral("Unable to find any hotstrings to convert in file")
                                                                       + CRLF + ahkNote);
    }
    if (note)
        *note = ahkNote;
    return entries;
}

namespace {

EConvertError notFormatted(TConvertSource source, const QString &why)
{
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    return EConvertError(info.ErrorCaption, QStringLiteral("Selected file is not correctly formatted") + CRLF + why
                                                + (why.isEmpty() ? QString() : CRLF) + info.DialogTitle);
}

} // namespace

QStringList ReadABreevy8Entries(const QString &text)
{
    return ReadABreevy8Text(QString(text));
}

namespace {

// ReadABreevy8Entries on a text it takes over, and lets go once it is joined anew.
QStringList ReadABreevy8Text(QString &&text)
{
    // The text's lines (as SplitTextLines gives them) joined by CR LF, made in one pass.
    QString all;
    all.reserve(text.size() + 2);
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            all += CRLF;
            if (c == QLatin1Char('\r') && k + 1 < text.size() && text.at(k + 1) == QLatin1Char('\n'))
                ++k;
        } else {
            all += c;
        }
    }
    if (all.endsWith(CRLF))
        all.chop(2);
    text = QString();
    if (!all.startsWith(QStringLiteral("<aBreevy8 ")))
        throw notFormatted(TConvertSource::ABreevy8, QString());
    // Each record is an element <a a="trigger" d="label" e="replacement" .../>,
    // its attributes separated by blanks or line breaks; a line break inside
    // a value stays part of it.
    const qsizetype n = all.size();
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    QStringList entries;
    int number = 0;
    qsizetype pos = all.indexOf(QStringLiteral("<a"));
    while (pos >= 0) {
        if (pos + 2 >= n || !isBlank(all.at(pos + 2))) { // <aBreevy8, <abbreviations
            pos = all.indexOf(QStringLiteral("<a"), pos + 2);
            continue;
        }
        ++number;
        QString trigger, label, replacement;
        bool hasTrigger = false, hasReplacement = false, closed = false;
        qsizetype i = pos + 2;
        while (i < n) {
            while (i < n && isBlank(all.at(i)))
                ++i;
            if (i < n && (all.at(i) == QLatin1Char('>') || all.at(i) == QLatin1Char('/'))) {
                closed = true;
                break;
            }
            const qsizetype eq = all.indexOf(QLatin1Char('='), i);
            if (eq < 0 || eq + 1 >= n || all.at(eq + 1) != QLatin1Char('"'))
                break;
            const QString name = all.mid(i, eq - i).trimmed();
            const qsizetype end = all.indexOf(QLatin1Char('"'), eq + 2);
            if (end < 0)
                break;
            const QString value = DecodeXmlEntities(all.mid(eq + 2, end - eq - 2));
            if (name == QLatin1String("a")) {
                trigger = value;
                hasTrigger = true;
            } else if (name == QLatin1String("d")) {
                label = value;
            } else if (name == QLatin1String("e")) {
                replacement = value;
                hasReplacement = true;
            }
            i = end + 1;
        }
        if (!closed)
            throw notFormatted(TConvertSource::ABreevy8, QStringLiteral("Record %1 is cut short").arg(number));
        if (!hasTrigger || !hasReplacement)
            throw notFormatted(TConvertSource::ABreevy8,
                               QStringLiteral("Record %1 has no %2").arg(number).arg(hasTrigger ? "replacement" : "trigger"));
        entries.append(label.isEmpty() ? CRLF + ConvertedEntry(trigger, replacement)
                                       : ConvertedEntry(trigger, replacement, label));
        pos = all.indexOf(QStringLiteral("<a"), i);
    }
    return entries;
}

} // namespace

namespace {

// A script read as the AutoHotKey importer reads it: the entries of the hotstrings it converts and,
// by reason, how many it leaves out (and the triggers of those whose keys type no text).
struct TAhkScan
{
    QStringList Entries;
    int WithOptions = 0, Continued = 0, Indented = 0, Keys = 0;
    QStringList KeysTriggers;
};

TAhkScan ScanAutoHotKey(const TTextLines &lines)
{
    static const QRegularExpression hotstring(QStringLiteral("^([ \\t]*):([^:]*):(.+?)::(.*)$"));
    const QString sep = QStringLiteral("::");
    TAhkScan scan;
    TAhkDefaults defaults;
    bool inSection = false;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        // The lines of a continuation section are the text of the line above, not hotstrings.
        if (inSection) {
            inSection = !line.trimmed().startsWith(QLatin1Char(')'));
            continue;
        }
        if (OpensAhkSection(line)) {
            inSection = true;
            continue;
        }
        if (ReadAhkDirective(line, defaults))
            continue;
        const QRegularExpressionMatch m = hotstring.match(line);
        if (m.hasMatch() && !m.captured(1).isEmpty()) {
            ++scan.Indented;
            continue;
        }
        if (m.hasMatch() && !m.captured(2).isEmpty()) {
            ++scan.WithOptions;
            continue;
        }
        if (!line.startsWith(sep))
            continue;
        if (defaults.Execute) {
            ++scan.WithOptions; // the text is a command
            continue;
        }
        const qsizetype second = AhkDelimiter(line, 2);
        if (second < 0 && !line.endsWith(sep))
            continue; // not a hotstring
        // A comment (";" after a blank or tab) is no replacement.
        const QString replacement = line.endsWith(sep) ? QString() : WithoutAhkComment(line.mid(second + 2));
        if (replacement.isEmpty() || (k + 1 < lines.size() && OpensAhkSection(lines.at(k + 1)))) {
            // The text (or more of it) is on the following lines, which is not converted.
            if (m.hasMatch())
                ++scan.Continued;
            continue;
        }
        // The texts as AutoHotkey types them: its escapes (`n a line break, `t a tab, `; a
        // semicolon ...) are resolved as it loads the script; Send then reads key names, unless
        // the hotstrings are raw or text ones.
        const QString written = ResolveAhkEscapes(replacement);
        const std::optional<QString> typed = defaults.Raw || defaults.Text ? written : AhkSendText(written);
        const QString trigger = ResolveAhkEscapes(line.mid(2, second - 2));
        if (!typed) {
            ++scan.Keys;
            scan.KeysTriggers << trigger;
            continue;
        }
        scan.Entries.append(ConvertedEntry(trigger, *typed));
    }
    return scan;
}

QString SkippedNote(const TAhkScan &scan)
{
    const int total = scan.WithOptions + scan.Continued + scan.Indented + scan.Keys;
    if (total == 0)
        return QString();
    QString note = total == 1 ? QStringLiteral("1 hotstring was not converted:")
                              : QStringLiteral("%1 hotstrings were not converted:").arg(total);
    if (scan.WithOptions > 0)
        note += CRLF + QStringLiteral("  %1 with hotstring options (such as :*:)").arg(scan.WithOptions);
    if (scan.Continued > 0)
        note += CRLF + QStringLiteral("  %1 with the replacement on the following lines").arg(scan.Continued);
    if (scan.Indented > 0)
        note += CRLF + QStringLiteral("  %1 with blanks before the first colon").arg(scan.Indented);
    if (scan.Keys > 0) {
        // named, so that the user can find them in the script; a long list is cut after ten
        constexpr qsizetype named = 10;
        QString triggers = scan.KeysTriggers.mid(0, named).join(QStringLiteral(", "));
        if (scan.KeysTriggers.size() > named)
            triggers += QStringLiteral(" and %1 more").arg(scan.KeysTriggers.size() - named);
        note += CRLF + QStringLiteral("  %1 with keys that type no text (such as {Left} or ^v): %2").arg(scan.Keys).arg(triggers);
    }
    return note;
}

QStringList ReadAhkLines(const TTextLines &lines, QString *note)
{
    TAhkScan scan = ScanAutoHotKey(lines);
    if (note)
        *note = SkippedNote(scan);
    return std::move(scan.Entries);
}

} // namespace

QString AutoHotKeySkippedNote(const QString &text)
{
    return SkippedNote(ScanAutoHotKey(TTextLines(text)));
}

QStringList ReadAutoHotKeyEntries(const QString &text)
{
    return ScanAutoHotKey(TTextLines(text)).Entries;
}

QStringList ReadAutoHotKeyEntries(const QString &text, QString *note)
{
    return ReadAhkLines(TTextLines(text), note);
}

QString BackslashQuotesAsDoubled(const QString &text, bool commaCloses)
{
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    bool fieldStart = true, quoted = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!quoted) {
            out.append(c);
            if (c == QLatin1Char('"') && fieldStart)
                quoted = true;
            fieldStart = c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                out.append(QStringLiteral("\"\""));
                ++i;
                continue;
            }
            out.append(c);
            quoted = false;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
            const QChar after = i + 2 < n ? text.at(i + 2) : QChar();
            bool closes = i + 2 >= n || after == QLatin1Char('\n') || after == QLatin1Char('\r');
            if (after == QLatin1Char(',')) {
                // "say \"hi\", then go": the comma belongs to the text unless a field starts
                // after it, as the fields of these exports start: with a quote, or empty.
                qsizetype next = i + 3;
                while (next < n && (text.at(next) == QLatin1Char(' ') || text.at(next) == QLatin1Char('\t')))
                    ++next;
                const QChar start = next < n ? text.at(next) : QChar();
                closes = commaCloses || next >= n || start == QLatin1Char('"') || start == QLatin1Char(',')
                         || start == QLatin1Char('\n') || start == QLatin1Char('\r');
            }
            if (!closes) {
                out.append(QStringLiteral("\"\""));
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

namespace {

// The CSV reader of the four CSV exports, on the text as UTF-8; see ReadCsvExportEntries.
QStringList ReadCsvExportUtf8(TConvertSource source, const QByteArray &utf8)
{
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    // The entries of a text, or the reason it cannot be read; wrongCount: the first field count
    // that is not the expected one (-1 for none). The records are made into entries as they
    // are read, none kept.
    struct TRead {
        QStringList Entries;
        QString Reason;
        int WrongCount = -1;
    };
    auto read = [&info](const QByteArray &csv) {
        TRead r;
        qsizetype index = 0;
        try {
            CsvReader::ReadText(csv, [&](const QStringList &fields) {
                const qsizetype at = index++;
                if (r.WrongCount >= 0)
                    return;
                // The first line tells the count (the header when there is one).
                if (fields.size() != info.FieldCount) {
                    r.WrongCount = int(fields.size());
                    r.Entries.clear();
                    return;
                }
                if (at == 0 && info.HasHeader)
                    return;
                r.Entries.append(ConvertedEntry(fields.at(info.TriggerField), fields.at(info.ReplaceField),
                                                fields.at(info.LabelField)));
            });
            if (index == 0)
                r.WrongCount = 0; // an empty text has no fields
        } catch (const CsvError &e) {
            r = TRead();
            r.Reason = QString::fromUtf8(e.what());
        }
        return r;
    };
    // Read as RFC 4180 says: a doubled quote inside a quoted field is one quote. Several tools
    // write an inner quote as \" instead; a text that does not read so is read once more with
    // those quotes as doubled ones.
    TRead r = read(utf8);
    if (!r.Reason.isEmpty() || r.WrongCount >= 0) {
        // First a \" before a comma that starts no quoted field is taken as a quote inside the
        // text, then (for a field ending in a backslash before an unquoted one) as closing.
        const QString text = DecodeUtf8Text(utf8);
        bool taken = false;
        for (const bool commaCloses : {false, true}) {
            const QString doubled = BackslashQuotesAsDoubled(text, commaCloses);
            if (doubled == text)
                continue;
            TRead again = read(doubled.toUtf8());
            if (again.Reason.isEmpty() && (!taken || again.WrongCount < 0)) {
                r = again;
                taken = true;
            }
            if (taken && r.WrongCount < 0)
                break;
        }
    }
    if (!r.Reason.isEmpty())
        throw notFormatted(source, r.Reason);
    if (r.WrongCount >= 0)
        throw EConvertError(info.ErrorCaption,
                            QStringLiteral("Selected file is not correctly formatted\r\nIt contains %1 fields but %2 are expected")
                                .arg(r.WrongCount)
                                .arg(info.FieldCount));
    return r.Entries;
}

} // namespace

QStringList ReadCsvExportEntries(TConvertSource source, const QString &text)
{
    return ReadCsvExportUtf8(source, text.toUtf8());
}

QStringList ReadTextBlazeEntries(const QByteArray &json)
{
    return ReadTextBlazeEntries(QByteArray(json));
}

QStringList ReadTextBlazeEntries(QByteArray &&bytes)
{
    QByteArray json = std::move(bytes);
    using Json = nlohmann::ordered_json;
    // A bound on the nesting keeps a hostile text from exhausting the stack.
    // It is checked on the bytes before parsing: the parser's own callback
    // would make reading a long list quadratic.
    constexpr int MaxDepth = 256;
    {
        int depth = 0;
        bool inString = false;
        for (qsizetype i = 0; i < json.size(); ++i) {
            const char c = json.at(i);
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++depth > MaxDepth)
                    throw notFormatted(TConvertSource::TextBlaze, QStringLiteral("JSON text is nested too deeply"));
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
    }
    Json doc;
    try {
        doc = Json::parse(json.constData(), json.constData() + json.size());
    } catch (const Json::exception &e) {
        throw notFormatted(TConvertSource::TextBlaze, QString::fromUtf8(e.what()));
    }
    json = QByteArray(); // the document holds it all now
    // Every snippet of every "snippets" list at any depth, in document order;
    // each snippet gives its own shortcut, text and name (a missing text or
    // name is empty, a snippet without shortcut gives no entry).
    QStringList entries;
    // Each snippet is let go once it is an entry (unless it holds more), so that the document
    // and the entries are not both held whole.
    std::function<void(Json &)> walk = [&](Json &node) {
        if (node.is_object()) {
            const auto s = node.find("snippets");
            if (s != node.end() && s->is_array()) {
                for (Json &snippet : *s) {
                    if (!snippet.is_object())
                        continue;
                    const auto shortcut = snippet.find("shortcut");
                    if (shortcut == snippet.end())
                        continue;
                    const auto text = snippet.find("text");
                    const auto name = snippet.find("name");
                    entries.append(ConvertedEntry(jsonText(&*shortcut), jsonText(text == snippet.end() ? nullptr : &*text),
                                                  jsonText(name == snippet.end() ? nullptr : &*name)));
                    // A snippet of plain values holds no further snippets: it goes now.
                    if (std::none_of(snippet.begin(), snippet.end(), [](const Json &v) { return v.is_structured(); }))
                        snippet = Json();
                }
            }
            for (auto &item : node.items())
                walk(item.value());
        } else if (node.is_array()) {
            for (Json &item : node)
                walk(item);
        }
    };
    walk(doc);
    if (entries.isEmpty())
        throw EConvertError(ConvertSourceInfo(TConvertSource::TextBlaze).ErrorCaption,
                            QStringLiteral("Unable to find any triggers in file\r\nSelect a TextBlaze JSON export file"));
    return entries;
}

// ---- options -------------------------------------------------------------------

namespace {

void sortEntries(QStringList &lines)
{
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    // Folding first keeps the comparison free of case also where a locale's
    // collation orders capitals apart.
    std::stable_sort(lines.begin(), lines.end(), [&c](const QString &a, const QString &b) {
        return c.compare(a.toCaseFolded(), b.toCaseFolded()) < 0;
    });
}

void appendToMatches(QStringList &lines, const QString &text)
{
    for (QString &l : lines)
        if (l.contains(ReplaceMark))
            l += CRLF + text;
}

void dropRepeats(QStringList &lines)
{
    QSet<QString> seen;
    QStringList kept;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (seen.contains(lines.at(i)))
            continue;
        seen.insert(lines.at(i));
        kept.prepend(lines.at(i));
    }
    lines = kept;
}

void separate(QStringList &lines)
{
    for (QString &l : lines)
        l += CRLF;
}

} // namespace

QStringList ApplyConvertOptions(TConvertSource source, QStringList lines, const TConvertOptions &o)
{
    const QString matches = QStringLiteral("matches:");
    const QString word = QStringLiteral("    word: true");
    const QString propagate = QStringLiteral("    propagate_case: true");
    switch (source) {
    case TConvertSource::ABreevy8:
        if (o.Sort)
            sortEntries(lines);
        if (o.LnSep)
            separate(lines);
        lines.prepend(matches);
        if (o.Word)
            appendToMatches(lines, word);
        if (o.Case)
            appendToMatches(lines, propagate);
        if (o.DeDup)
            dropRepeats(lines);
        break;
    case TConvertSource::AutoHotKey:
        if (o.DeDup)
            dropRepeats(lines);
        if (o.Sort)
            sortEntries(lines);
        if (o.Word)
            appendToMatches(lines, word);
        if (o.Case)
            appendToMatches(lines, propagate);
        if (o.LnSep)
            separate(lines);
        lines.prepend(matches);
        break;
    default:
        if (o.Sort)
            sortEntries(lines);
        if (o.Word)
            appendToMatches(lines, word);
        if (o.Case)
            appendToMatches(lines, propagate);
        if (o.DeDup)
            dropRepeats(lines);
        if (o.LnSep)
            separate(lines);
        lines.prepend(matches);
        break;
    }
    return lines;
}

QString ConvertedResultText(const QStringList &resultLines)
{
    QString out;
    for (const QString &l : resultLines)
        out += l + CRLF;
    return out;
}

namespace {

// head, then each line in UTF-8 followed by CR LF.
QByteArray resultUtf8(const QByteArray &head, const QStringList &resultLines)
{
    qsizetype size = head.size();
    for (const QString &l : resultLines)
        size += l.size() + 2;
    QByteArray out;
    out.reserve(size + size / 8);
    out += head;
    for (const QString &l : resultLines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace

QByteArray ConvertedResultBytes(const QStringList &resultLines)
{
    return resultUtf8(QByteArrayLiteral("\xEF\xBB\xBF"), resultLines);
}

QByteArray ConvertedTabBytes(const QStringList &resultLines, const QString &sourcePath)
{
    return resultUtf8(ConvertedHeader(resultLines, sourcePath).toUtf8(), resultLines);
}

QString ConvertedHeader(const QStringList &resultLines, const QString &sourcePath)
{
    // A line break in a file name must not end the comment line.
    QString path = QDir::toNativeSeparators(sourcePath);
    for (QChar &c : path)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('?');
    const qsizetype count = resultLines.size() - 1;
    const QString first = count == 1 ? QStringLiteral("# Converted 1 match from file:")
                                     : QStringLiteral("# Converted %1 matches from file:").arg(count);
    return first + CRLF + QStringLiteral("# ") + path + CRLF + QStringLiteral("# After review save as YML match file")
           + CRLF + QStringLiteral("---") + CRLF;
}
