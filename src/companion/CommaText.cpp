/*
 * Turns a list of texts into one line and back. Join quotes only the items that need it and
 * doubles their inner quotes. Split walks the line one character at a time, reading entries
 * between commas and undoing that quoting.
 */
#include "CommaText.h"

namespace commatext {

namespace {
// An item is quoted when any character is at or below U+0020 (blank or control), a comma or a
// double quote; an empty item is not.
bool needsQuotes(const QString &item)
{
    for (const QChar c : item) {
        if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return true;
    }
    return false;
}
} // namespace

QString Join(const QStringList &items)
{
    // A lone empty item would otherwise join to an empty line; as "" it still shows one item.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString &item : items) {
        if (needsQuotes(item)) {
            QString inner = item;
            inner.replace(QLatin1String("\""), QLatin1String("\"\""));
            // Example: {"a b", "x"} joins to "a b",x with the first item quoted, and a"b becomes
            // "a""b".
            parts << QLatin1Char('"') + inner + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList Split(const QString &text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The loop uses <= so that it makes a last pass after a trailing comma; "a,,b" gives "a", ""
    // and "b", and the empty one is dropped.
    while (i <= n) {
        // one entry, up to the next separator outside quotes
        QString entry;
        bool quoted = false;
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            quoted = true;
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote stands for one quote and does not close the entry: "x""y"
                    // reads as x"y.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        }
        // text after a closing quote (or an unquoted entry) runs to the separator
        QString rest;
        while (i < n && text.at(i) != QLatin1Char(','))
            rest += text.at(i++);
        // Text between a closing quote and the comma is trimmed and appended: "a" b ,c gives ab
        // and c.
        if (quoted)
            entry += rest.trimmed();
        else
            entry = rest.trimmed();
        // A quoted empty entry ("") is dropped as well, so Split of "" returns an empty list.
        if (!entry.isEmpty())
            out << entry;
        ++i; // past the separator (or the end)
    }
    return out;
}

} // namespace commatext
