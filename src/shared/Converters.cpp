#include "Converters.h"

#include "CsvReader.h"
#include "IniFile.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <functional>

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

QString NormalizeInnerQuotes(const QString &line)
{
    bool inside = false;
    return NormalizeInnerQuotes(line, inside);
}

QString NormalizeInnerQuotes(const QString &line, bool &inside)
{
    QString out;
    out.reserve(line.size());
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('"')) {
            out.append(c);
        } else if (!inside) {
            out.append(c);
            inside = true;
        } else if (i == n - 1 || line.at(i + 1) == QLatin1Char(',')) {
            out.append(c);
            inside = false;
        } else {
            out.append(QLatin1Char('\''));
        }
    }
    return out;
}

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
    return e;
}

// ---- readers -------------------------------------------------------------------

QStringList ReadConvertEntries(TConvertSource source, const QByteArray &fileBytes)
{
    switch (source) {
    case TConvertSource::ABreevy8:
        return ReadABreevy8Entries(DecodeUtf8Text(fileBytes));
    case TConvertSource::AutoHotKey:
        return ReadAutoHotKeyEntries(DecodeAnsiText(fileBytes));
    case TConvertSource::TextBlaze:
        return ReadTextBlazeEntries(fileBytes);
    case TConvertSource::AText:
    case TConvertSource::Beeftext:
    case TConvertSource::PhraseExpander:
    case TConvertSource::TextExpander:
        return ReadCsvExportEntries(source, DecodeUtf8Text(fileBytes));
    }
    return {};
}

QStringList ReadABreevy8Entries(const QString &text)
{
    const QStringList lines = SplitTextLines(text);
    if (lines.isEmpty() || !lines.constFirst().startsWith(QStringLiteral("<aBreevy8 ")))
        throw EConvertError(ConvertSourceInfo(TConvertSource::ABreevy8).ErrorCaption,
                            QStringLiteral("Selected file is not correctly formatted"));
    const QString record = QStringLiteral("><a a=\"");
    const QString labelMark = QStringLiteral("\" d=\"");
    const QString replaceMark = QStringLiteral("\" e=\"");
    const QString endMark = QStringLiteral("\" c=\"");
    const QString all = lines.join(CRLF);
    QStringList entries;
    qsizetype pos = all.indexOf(record);
    // Each record runs from its marker to the next one; a line break inside a
    // value stays part of that record.
    while (pos >= 0) {
        const qsizetype start = pos + record.size();
        const qsizetype next = all.indexOf(record, start);
        const QString rec = all.mid(start, next < 0 ? -1 : next - start);
        pos = next;
        QString trigger, label, replacement;
        const qsizetype d = rec.indexOf(labelMark);
        if (d >= 0)
            trigger = rec.left(d);
        const qsizetype from = d >= 0 ? d + labelMark.size() : 0;
        const qsizetype e = rec.indexOf(replaceMark, from);
        if (d >= 0 && e >= 0)
            label = rec.mid(from, e - from);
        if (e >= 0) {
            const qsizetype rs = e + replaceMark.size();
            const qsizetype c = rec.indexOf(endMark, rs);
            if (c >= 0)
                replacement = rec.mid(rs, c - rs);
        }
        entries.append(label.isEmpty() ? CRLF + ConvertedEntry(trigger, replacement)
                                       : ConvertedEntry(trigger, replacement, label));
    }
    return entries;
}

QStringList ReadAutoHotKeyEntries(const QString &text)
{
    const QString sep = QStringLiteral("::");
    QStringList entries;
    for (const QString &line : SplitTextLines(text)) {
        if (!line.startsWith(sep) || line.endsWith(sep))
            continue;
        const qsizetype second = line.indexOf(sep, 2);
        if (second < 0)
            continue; // not a hotstring
        entries.append(ConvertedEntry(line.mid(2, second - 2), line.mid(second + 2)));
    }
    return entries;
}

QStringList ReadCsvExportEntries(TConvertSource source, const QString &text)
{
    const TConvertSourceInfo &info = ConvertSourceInfo(source);
    // Quotes inside quoted fields become apostrophes; a field that goes on
    // over several lines is followed from line to line.
    QStringList normalized;
    bool inside = false;
    for (const QString &line : SplitTextLines(text))
        normalized.append(NormalizeInnerQuotes(line, inside));
    CsvReader reader;
    reader.OpenText((normalized.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), info.HasHeader);
    auto refuse = [&info](int found) {
        return EConvertError(info.ErrorCaption,
                             QStringLiteral("Selected file is not correctly formatted\r\nIt contains %1 fields but %2 are expected")
                                 .arg(found)
                                 .arg(info.FieldCount));
    };
    if (reader.FieldCount() != info.FieldCount)
        throw refuse(reader.FieldCount());
    QStringList entries;
    for (; !reader.Eof(); reader.Next()) {
        if (reader.RecordFieldCount() != info.FieldCount)
            throw refuse(reader.RecordFieldCount());
        entries.append(ConvertedEntry(reader.Field(info.TriggerField), reader.Field(info.ReplaceField),
                                      reader.Field(info.LabelField)));
    }
    return entries;
}

QStringList ReadTextBlazeEntries(const QByteArray &json)
{
    using Json = nlohmann::ordered_json;
    // A bound on the nesting keeps a hostile text from exhausting the stack.
    constexpr int MaxDepth = 256;
    const Json doc = Json::parse(json.constData(), json.constData() + json.size(),
                                 [](int depth, Json::parse_event_t, Json &) {
                                     if (depth > MaxDepth)
                                         throw std::runtime_error("JSON text is nested too deeply");
                                     return true;
                                 });
    // Every snippet of every "snippets" list at any depth, in document order;
    // each snippet gives its own shortcut, text and name (a missing text or
    // name is empty, a snippet without shortcut gives no entry).
    QStringList entries;
    std::function<void(const Json &)> walk = [&](const Json &node) {
        if (node.is_object()) {
            const auto s = node.find("snippets");
            if (s != node.end() && s->is_array()) {
                for (const Json &snippet : *s) {
                    if (!snippet.is_object())
                        continue;
                    const auto shortcut = snippet.find("shortcut");
                    if (shortcut == snippet.end())
                        continue;
                    const auto text = snippet.find("text");
                    const auto name = snippet.find("name");
                    entries.append(ConvertedEntry(jsonText(&*shortcut), jsonText(text == snippet.end() ? nullptr : &*text),
                                                  jsonText(name == snippet.end() ? nullptr : &*name)));
                }
            }
            for (const auto &item : node.items())
                walk(item.value());
        } else if (node.is_array()) {
            for (const Json &item : node)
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
