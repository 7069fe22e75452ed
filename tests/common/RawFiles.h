// A file's bytes as they are on the disk, read and written around the code
// under test (no writer of the programs' own in between).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

namespace rawfiles {

// The file's bytes, or "<unreadable>" when it cannot be opened.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace rawfiles
