#include "MatchFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <stdexcept>

namespace matchfile {

void BlockingSleep(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

void RunInAttempts(const std::function<void()> &attempt, const SleepFn &sleep)
{
    for (int n = 1;; ++n) {
        try {
            attempt();
            return;
        } catch (...) {
            if (n >= Attempts)
                throw;
        }
        if (sleep)
            sleep(Pauses[n - 1]);
    }
}

QStringList HeaderLines(const QString &productVersion, const QDateTime &localTime)
{
    return {QStringLiteral("# Saved with Matchdash version ") + productVersion,
            QStringLiteral("# Saved at ") + localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("---")};
}

QStringList NewFileLines(const QString &productVersion, const QDateTime &localTime)
{
    QStringList lines = HeaderLines(productVersion, localTime);
    lines << QStringLiteral("matches:");
    return lines;
}

QStringList HeaderedLines(const QString &emitted, const QString &productVersion,
                          const QDateTime &localTime)
{
    QStringList lines = emitted.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String("matches:"))) {
            first = i;
            break;
        }
    }
    QStringList rest;
    if (first >= 0) {
        rest = lines.mid(first);
        while (rest.size() > 1 && rest.at(1).trimmed().startsWith(QLatin1Char('#')))
            rest.removeAt(1);
    }
    return HeaderLines(productVersion, localTime) + rest;
}

QStringList HeaderedDocument(const QString &emitted, const QString &productVersion,
                             const QDateTime &localTime)
{
    QStringList lines = emitted.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList lead;
    qsizetype first = 0;
    for (; first < lines.size(); ++first) {
        const QString t = lines.at(first).trimmed();
        if (t.startsWith(QLatin1Char('#'))) {
            if (!t.startsWith(QLatin1String("# Saved with Matchdash version ")) && !t.startsWith(QLatin1String("# Saved at ")))
                lead << lines.at(first);
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char('%')) && t != QLatin1String("---")) {
            break;
        }
    }
    return lead + HeaderLines(productVersion, localTime) + lines.mid(first);
}

QByteArray LineEndOf(const QByteArray &bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    return lf > 0 && bytes.at(lf - 1) == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

QByteArray ToFileBytes(const QStringList &lines, const QByteArray &lineEnd)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += lineEnd;
    }
    return bytes;
}

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot create %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
}

} // namespace matchfile
