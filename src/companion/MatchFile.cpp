#include "MatchFile.h"
#include "FilePaths.h"

#include "FileWriter.h"
#include "ReadableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
        } catch (const TFileWriteError &e) {
            // a failure that another attempt cannot mend (a full disk, a read-only file system,
            // a missing folder...) is told at once, without holding the window up
            if (n >= Attempts || e.Lasting())
                throw;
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

namespace {

// A trimmed line of an earlier header. The version may be empty (a build
// without version record): trimming then took the space after "version".
bool IsHeaderLine(const QString &t)
{
    for (const QLatin1String prefix : {QLatin1String("# Saved with Matchdash version"), QLatin1String("# Saved at")}) {
        if (t == prefix || (t.startsWith(prefix) && t.at(prefix.size()) == QLatin1Char(' ')))
            return true;
    }
    return false;
}

// The offset of the first byte that is no part of a well-formed UTF-8
// sequence (overlong forms and surrogates included), -1 when there is none.
qsizetype FirstInvalidUtf8(const QByteArray &b)
{
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const auto c = uchar(b.at(i));
        int len = 1;
        char32_t cp = c;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        for (int k = 1; k < len; ++k) {
            const auto d = uchar(b.at(i + k));
            if ((d & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return -1;
}

// The offset of the first byte of a UTF-16 text (after its mark) that starts no whole character:
// a lone half of a pair, or an odd last byte; -1 when there is none.
qsizetype FirstInvalidUtf16(QByteArrayView b, bool littleEndian)
{
    const qsizetype n = b.size();
    auto unit = [&](qsizetype i) {
        const auto lo = uchar(b.at(littleEndian ? i : i + 1)), hi = uchar(b.at(littleEndian ? i + 1 : i));
        return char16_t(lo | (hi << 8));
    };
    for (qsizetype i = 0; i < n; i += 2) {
        if (i + 1 >= n)
            return i;
        const char16_t u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF)
            return i;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= n)
                return i;
            const char16_t next = unit(i + 2);
            if (next < 0xDC00 || next > 0xDFFF)
                return i;
            i += 2;
        }
    }
    return -1;
}

} // namespace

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
            if (!IsHeaderLine(t))
                lead << lines.at(first);
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char('%')) && t != QLatin1String("---")) {
            break;
        }
    }
    return lead + HeaderLines(productVersion, localTime) + lines.mid(first);
}

QString RefusalAdvice(const std::string &errorText, int line, int column)
{
    // A plain value ends at these characters: what follows it is refused as content after the
    // file's root value.
    static const std::pair<const char *, char> stops[] = {
        {"Comma", ','}, {"LBracket", '['}, {"RBracket", ']'}, {"LBrace", '{'}, {"RBrace", '}'}};
    const std::string prefix = "Unexpected content after the root value: ";
    if (errorText.rfind(prefix, 0) != 0)
        return QString();
    const std::string kind = errorText.substr(prefix.size());
    for (const auto &[name, c] : stops) {
        if (kind == name)
            return QStringLiteral("a plain value may not hold '%1' (line %2, column %3): put the value in quotes, "
                                  "or open the file in Matchsmith")
                .arg(QLatin1Char(c))
                .arg(line)
                .arg(column);
    }
    return QString();
}

QByteArray HeaderedBytes(const std::string &emitted, const QString &productVersion, const QDateTime &localTime,
                         const QByteArray &lineEnd)
{
    // One pass over the emitted lines: the leading comment lines (an earlier Matchdash header
    // aside) stay on top, blank lines, directives and "---" before the content go, the header
    // comes before the content.
    QByteArray out;
    out.reserve(qsizetype(emitted.size()) + 128);
    const std::string_view text(emitted);
    std::size_t pos = 0;
    bool inContent = false;
    auto trimmedView = [](std::string_view l) {
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
            l.remove_prefix(1);
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t'))
            l.remove_suffix(1);
        return l;
    };
    auto putHeader = [&] {
        for (const QString &h : HeaderLines(productVersion, localTime)) {
            out += h.toUtf8();
            out += lineEnd;
        }
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = last ? text.size() : end + 1;
        if (!inContent) {
            const std::string_view t = trimmedView(line);
            if (!t.empty() && t.front() == '#') {
                if (t.rfind("# Saved with Matchdash version ", 0) != 0 && t.rfind("# Saved at ", 0) != 0) {
                    out.append(line.data(), qsizetype(line.size()));
                    out += lineEnd;
                }
                continue;
            }
            if (t.empty() || t.front() == '%' || t == "---")
                continue;
            putHeader();
            inContent = true;
        }
        out.append(line.data(), qsizetype(line.size()));
        out += lineEnd;
    }
    if (!inContent)
        putHeader();
    return out;
}

QByteArray LineEndOf(const QByteArray &bytes)
{
    // the first line break decides: CR LF, a CR alone, or LF
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n')
            return QByteArrayLiteral("\n");
        if (bytes.at(i) == '\r')
            return i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
    }
    return QByteArrayLiteral("\n");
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

TLoadCheck CheckLoadable(const QString &path)
{
    TLoadCheck check;
    QFile f;
    const QFileInfo info(path);
    if (info.isDir()) {
        check.readable = false;
        check.problem = QStringLiteral("Cannot read \"%1\": it is a folder").arg(FilePaths::displayPath(path));
        return check;
    }
    // A named pipe would hold the window until something writes to it, a file above the size
    // limit for many seconds: neither is opened for more than a look.
    QString why;
    if (!ReadableFile::open(f, path, &why)) {
        check.readable = false;
        check.problem = QStringLiteral("Cannot read \"%1\": %2").arg(FilePaths::displayPath(path), why);
        return check;
    }
    // A file that is no text shows so in its first bytes: the rest is not read.
    const QByteArray head = f.read(ReadableFile::HeadBytes);
    if (ReadableFile::headIsBinary(head)) {
        check.readable = false;
        check.problem = QStringLiteral("Cannot read \"%1\": %2").arg(FilePaths::displayPath(path), ReadableFile::notTextReason());
        return check;
    }
    const QByteArray bytes = f.error() == QFileDevice::NoError ? head + f.readAll() : QByteArray();
    if (f.error() != QFileDevice::NoError) {
        check.readable = false;
        check.problem = QStringLiteral("Cannot read \"%1\": %2").arg(FilePaths::displayPath(path), f.errorString());
        return check;
    }
    const QByteArrayView v(bytes);
    if (v.startsWith("\xFF\xFE") || v.startsWith("\xFE\xFF")) {
        // UTF-16 (read and written back so): its units must pair up into characters
        const qsizetype at = FirstInvalidUtf16(v.sliced(2), v.startsWith("\xFF\xFE"));
        if (at >= 0)
            check.problem = QStringLiteral("\"%1\" is not valid UTF-16 (at offset %2): Matchdash does not load the file; "
                                           "open it in Matchsmith")
                                .arg(FilePaths::displayPath(path))
                                .arg(at + 2);
        return check;
    }
    if (bytes.contains('\0')) {
        check.readable = false;
        check.problem = QStringLiteral("Cannot read \"%1\": %2").arg(FilePaths::displayPath(path), ReadableFile::notTextReason());
        return check;
    }
    const qsizetype at = FirstInvalidUtf8(bytes);
    if (at >= 0) {
        check.problem = QStringLiteral("\"%1\" is not valid UTF-8 (byte 0x%2 at offset %3): Matchdash reads and writes "
                                       "UTF-8, and UTF-16 with a byte-order mark, so it does not load the file; "
                                       "open it in Matchsmith, which keeps its encoding")
                            .arg(FilePaths::displayPath(path))
                            .arg(uchar(bytes.at(at)), 2, 16, QLatin1Char('0'))
                            .arg(at);
    }
    return check;
}

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    FileWriter::WriteFile(path, bytes);
}

} // namespace matchfile
