// Matchdash's match-file header and the writer that tries a file up to five times.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace matchfile {

// Pause in milliseconds; tests replace it so that nothing waits.
using SleepFn = std::function<void(int ms)>;

// The pauses after the first four failed attempts.
inline constexpr int Attempts = 5;
inline constexpr int Pauses[Attempts - 1] = {100, 200, 300, 300};

// The sleep used by default: blocks the calling thread.
void BlockingSleep(int ms);

// Runs attempt up to five times; after a failure (any exception) of attempt n < 5 it calls
// sleep(Pauses[n-1]). The exception of the fifth failure is passed on, and at once that of a
// write whose failure lasts (TFileWriteError::Lasting): no attempt could mend it.
void RunInAttempts(const std::function<void()> &attempt, const SleepFn &sleep);

// The three header lines: version line, time line, "---".
QStringList HeaderLines(const QString &productVersion, const QDateTime &localTime);

// A new file: the header and "matches:".
QStringList NewFileLines(const QString &productVersion, const QDateTime &localTime);

// An emitted document cut to its matches with the header in front: lines above the first line
// holding "matches:" and comment lines right under it are dropped.
QStringList HeaderedLines(const QString &emitted, const QString &productVersion,
                          const QDateTime &localTime);

// A whole emitted document with the header in front of its content: the document's own leading
// comment lines stay at the top in their order (a schema line stays the first line), an earlier
// Matchdash header among them gives way to the new one; blank lines, directives and "---" before
// the content go; every root key is kept.
QStringList HeaderedDocument(const QString &emitted, const QString &productVersion,
                             const QDateTime &localTime);

// HeaderedDocument straight to the bytes written: the emitted text (lines ended by CR LF or
// LF) with the header in front of its content, every line ended by lineEnd.
QByteArray HeaderedBytes(const std::string &emitted, const QString &productVersion, const QDateTime &localTime,
                         const QByteArray &lineEnd);

// The line end a file's bytes use: that of its first line break (CR LF, CR or LF); LF for a
// file without a line break, and for a new file.
QByteArray LineEndOf(const QByteArray &bytes);

// Why the library's dialect refused a file, in words a user can act on ("a plain value may not
// hold ',' (line 3, column 19): put the value in quotes, or open the file in Matchsmith"); empty
// for other parse errors.
QString RefusalAdvice(const std::string &errorText, int line, int column);

// Lines as written: UTF-8 without signature, every line ended by lineEnd.
QByteArray ToFileBytes(const QStringList &lines, const QByteArray &lineEnd = QByteArrayLiteral("\n"));

// Why a match file cannot be loaded without loss, "" when it can: it cannot be read (the reason
// is the system's), it holds a NUL byte (no text file), or it is not UTF-8 (Matchdash reads and
// writes UTF-8, and UTF-16 with its mark; other bytes would come back as U+FFFD). The problem
// names the file by its path in double quotes (a path may hold blanks).
struct TLoadCheck
{
    bool readable = true;
    QString problem;
};
TLoadCheck CheckLoadable(const QString &path);

// Writes the bytes to path so that a failure leaves the old file whole; raises
// std::runtime_error with the reason on failure.
void WriteFileBytes(const QString &path, const QByteArray &bytes);

} // namespace matchfile
