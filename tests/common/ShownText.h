// What a menu item, a button or a tab shows of its text: a "&" marks the character after it as
// the shortcut key and is not shown itself, "&&" shows one "&", and a "&" at the very end is
// not shown.
#pragma once

#include <QString>
#include <QTest>

inline QString ShownText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (++i == text.size())
                break;
        }
        shown += text.at(i);
    }
    return shown;
}

// Rows of the column "name" (added by the caller): a "&" alone, doubled, first, last, three at
// the end, and several in one name.
inline void AddAmpersandNameRows()
{
    QTest::newRow("one") << QStringLiteral("a&b");
    QTest::newRow("doubled") << QStringLiteral("a&&b");
    QTest::newRow("first") << QStringLiteral("&notes");
    QTest::newRow("last") << QStringLiteral("notes&");
    QTest::newRow("three at the end") << QStringLiteral("notes&&&");
    QTest::newRow("several") << QStringLiteral("R&D & Q&&A");
}
