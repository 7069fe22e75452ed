// ReadableFile: the one rule by which both programs decide whether a file is read at all, and
// the texts that say why not.
//
// Only a regular file is read: a named pipe (FIFO) blocks a read until something writes to it,
// a socket or a device may never end. And only up to MaxBytes: a larger file would take the
// window away for many seconds and its size in memory several times over, and no match file
// comes near it. Every reading path and every scan of a folder's files asks refusal() before
// it opens a file, and opens through open(), which never waits.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QByteArray;
class QFile;
struct stat;

namespace ReadableFile {

// The largest file the programs read: well above the largest match files they serve (files of
// 100 MB open and are searched), far below what holds the window up for long.
inline constexpr qint64 MaxBytes = 256LL * 1024 * 1024;

// Why the file is not read, "" when it may be. Looks at the file's entry only (it never opens
// the file, which for a FIFO would wait): not a regular file ("It is a named pipe (FIFO), not a
// regular file"), or larger than MaxBytes ("It is 2.0 GB, above the limit of 256 MB"). A path
// that does not exist, and a folder, give "": the callers tell those in their own words.
QString refusal(const QString &path);
// "2.0 GB", "256 MB", "1.5 MB", "300 KB", "12 bytes".
QString sizeText(qint64 bytes);

// Opens path read-only without waiting: a FIFO that takes the file's place after refusal() was
// asked is opened without blocking and refused. False, with *problem set to the reason (the
// system's, or refusal()'s), when the file is not opened. The file is opened on the handle that
// was checked, so it holds no name afterwards (callers name the path themselves).
bool open(QFile &file, const QString &path, QString *problem = nullptr);

// The reason refusal() gives for a file whose entry is st ("" when it may be read): the rule for
// an entry already at hand, such as the fstat() of a descriptor that is open.
QString refusal(const struct stat &st);

// Opens the entry name of the folder open at dirFd (openat) read-only, without waiting and
// without following a link: the entry is checked on the opened descriptor, so that a FIFO, a
// device or a link that took the file's place after it was listed is refused, never waited on or
// followed. Returns the descriptor (in blocking mode, close-on-exec) with *st its fstat(), or -1
// with *problem set to the reason (the system's, "It is a link, which is not followed", or
// refusal()'s).
int openEntry(int dirFd, const char *name, struct stat *st, QString *problem = nullptr);

// The limit in force: MaxBytes, unless a test lowered it (LimitForTests) to show with a small
// file what a large one does.
qint64 limit();
// Reads the whole file at path through open(), checking the read too. False, with *problem set
// to the reason (the rule's or the system's; "File not found" for a path that names nothing),
// when it is not read. progress, when given, is told the share read so far (0 to 100) and
// stops the read by answering false (then *problem is empty). Safe on any thread.
bool readAll(const QString &path, QByteArray *bytes, QString *problem = nullptr,
             const std::function<bool(int percent)> &progress = {});

// Lowers the limit for as long as it lives (tests only).
class LimitForTests
{
public:
    explicit LimitForTests(qint64 bytes);
    ~LimitForTests();
    LimitForTests(const LimitForTests &) = delete;
    LimitForTests &operator=(const LimitForTests &) = delete;

private:
    qint64 FBefore;
};

// The bytes read first, in which a file that is no text shows itself.
inline constexpr qint64 HeadBytes = 64 * 1024;
// True when the first bytes of a file hold a NUL byte outside a UTF-16 text (one with its
// byte-order mark): such a file is no text (an executable, an image, a file of zeros), which
// is known without reading the rest.
bool headIsBinary(QByteArrayView head);

// The rule on a whole file's bytes: true when they hold a NUL, the character at which the
// editor's memo would end the text. That is a zero byte, or, in a UTF-16 text (one with its
// byte-order mark), a zero character. Such a file is no text (an executable, an image, a
// file of zeros) wherever the NUL stands.
bool holdsNul(QByteArrayView bytes);

// The reason given for such a file, in the words of refusal().
QString notTextReason();

// Why the file is not read as a text, "" when it may be: refusal(), or, for a regular file
// that can be opened, a NUL anywhere in it (holdsNul(), notTextReason()). Opens the file only
// through open(), so it never waits. Every place that takes a file to open as a text (a drop,
// a start, a hand-over, a search) asks this before it says what it does with the file.
QString textRefusal(const QString &path);

// Opens one of the programs' own small files (path names it in its folder): refused when the
// name is a link of any kind ("It is a symbolic link, which is not followed"), when it is no
// regular file (refusal()'s words), or when it is larger than maxBytes ("It is 220 MB, above
// the limit of 4 MB"). False with *problem set then; a name that does not exist gives false
// with *problem empty.
bool openOwnFile(QFile &file, const QString &path, qint64 maxBytes, QString *problem = nullptr);
// Why such a file is not read or written, "" when it may be (also when it does not exist):
// the same rule without opening anything.
QString ownFileRefusal(const QString &path, qint64 maxBytes);

} // namespace ReadableFile
