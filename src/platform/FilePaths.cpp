#include "FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace FilePaths {

bool isSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
    const QString cb = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    return ca == cb;
}

QString toNative(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString withoutTrailingSeparator(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QDir::separator())))
        p.chop(1);
    return p;
}

QString withTrailingSeparator(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString p = withoutTrailingSeparator(path);
    if (p == QStringLiteral("/"))
        return p;
    return p + QDir::separator();
}

QString executableFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return withoutTrailingSeparator(dir);
}

bool isFolderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString probe = withTrailingSeparator(folder) + QStringLiteral("chk.tmp");
    const QByteArray local = QFile::encodeName(probe);
    // O_EXCL: never touch an existing chk.tmp (the probe must not remove a
    // file it did not create).
    const int fd = ::open(local.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(local.constData());
    return true;
}

} // namespace FilePaths
