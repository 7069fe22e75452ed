// The processes a fake tool of the tests started: their ids as it wrote them, and whether each
// still runs.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

namespace toolprocesses {

// The process ids in a file, one a line (empty when it cannot be read).
inline QByteArrayList idsIn(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.readAll().trimmed();
    return text.isEmpty() ? QByteArrayList() : text.split('\n');
}

// True when the process of that id no longer runs: gone, or a zombie (ended, and not yet reaped
// by the process that took it over from its parent).
inline bool ended(const QByteArray &id)
{
    QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(id) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace toolprocesses
