// File names that are not UTF-8: the byte sequences the tests name files and folders with, and
// the writing of such a file by its bytes (Qt's file classes cannot reach it).
#pragma once

#include <QByteArray>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rawnames {

// Bytes that are no UTF-8: a Latin-1 letter, a lone continuation byte, a byte never used, an
// overlong form, a cut-off sequence before the dot and a surrogate written as UTF-8.
inline QList<QByteArray> byteSequences()
{
    return {QByteArray("caf\xE9"), QByteArray("a\x80z"), QByteArray("\xFF"), QByteArray("o\xC0\xAF"),
            QByteArray("e\xE2\x82"), QByteArray("s\xED\xB3\x80")};
}

// Writes text to path (bytes), making the folders on the way; true when done.
inline bool writeFile(const QByteArray &path, const QByteArray &text)
{
    for (qsizetype i = 1; i < path.size(); ++i)
        if (path.at(i) == '/')
            ::mkdir(path.left(i).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && ok;
}

// Whether an entry of that name (bytes) is there.
inline bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace rawnames
