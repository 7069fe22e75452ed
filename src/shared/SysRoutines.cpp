#include "SysRoutines.h"

#include "DesktopOpen.h"

#include "FilePaths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

namespace {

QString envFolder(const char *var, const QString &fallbackBelowHome)
{
    QString p = qEnvironmentVariable(var);
    // The XDG rules: a relative value is invalid and ignored.
    if (p.isEmpty() || !QDir::isAbsolutePath(p))
        p = QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
    return FilePaths::withoutTrailingSeparator(QDir::cleanPath(p));
}

QString asciiUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QByteArray readProcFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(64 * 1024);
}

// True while the process exists and is not a zombie.
bool processAlive(qint64 pid)
{
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return false;
    // "pid (comm) S ...": the state follows the last ")".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace

QString GetShellFolderPath(int csidl)
{
    switch (csidl) {
    case CSIDL_APPDATA: return envFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
    case CSIDL_LOCAL_APPDATA: return envFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
    default: return QString();
    }
}

bool ShowInExplorer(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    const QString abs = fi.absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        m << QStringList{QUrl::fromLocalFile(abs).toString()} << QString();
        const QDBusMessage r = bus.call(m, QDBus::Block, 5000);
        if (r.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // No file manager on the bus: open the folder (the folder itself for a folder).
    const QString folder = fi.isDir() ? abs : fi.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool ShowInFolder(const QString &path, const QString &caption)
{
    if (ShowInExplorer(path))
        return true;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const QFileInfo fi(path);
        DesktopOpen::tellNotOpened(QUrl::fromLocalFile(fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath()),
                                   caption);
    }
    return false;
}

qint64 FindProcessId(const QString &exeNameOrPath)
{
    if (exeNameOrPath.isEmpty())
        return 0;
    const QString want = asciiUpper(exeNameOrPath);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (!exe.isEmpty()) {
            if (asciiUpper(exe) == want || asciiUpper(QFileInfo(exe).fileName()) == want)
                return pid;
            continue;
        }
        // The executable cannot be read (another user's process): its name.
        const QByteArray cmd = readProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const qsizetype z = cmd.indexOf('\0');
        const QString first = QFile::decodeName(z >= 0 ? cmd.left(z) : cmd);
        if (!first.isEmpty() && asciiUpper(QFileInfo(first).fileName()) == want)
            return pid;
        const QString comm = QString::fromUtf8(readProcFile(QStringLiteral("/proc/%1/comm").arg(pid))).trimmed();
        if (!comm.isEmpty() && asciiUpper(comm) == want)
            return pid;
    }
    return 0;
}

QString GetProcessImagePath(qint64 pid)
{
    if (pid <= 0)
        return QString();
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

qint64 RunCommandLine(const QString &exe, const QStringList &params, bool show, bool wait, int timeoutMs)
{
    Q_UNUSED(show)
    if (exe.isEmpty())
        return 0;
    qint64 pid = 0;
    // Detached: the program runs on after a bounded wait ends, and it is no
    // child of ours that must be reaped.
    if (!QProcess::startDetached(exe, params, QString(), &pid) || pid <= 0)
        return 0;
    if (wait) {
        QElapsedTimer t;
        t.start();
        while (processAlive(pid) && t.elapsed() < qint64(std::max(timeoutMs, 0))) {
            if (QCoreApplication::instance()) {
                QEventLoop loop;
                loop.processEvents(QEventLoop::AllEvents, 20);
            }
            QThread::msleep(20);
        }
    }
    return pid;
}

QStringList ArrayToStringList(const QStringList &items)
{
    return QStringList(items);
}

QStringList ArrayToStringList(const std::vector<QString> &items)
{
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (const QString &s : items)
        out.append(s);
    return out;
}

qint64 GetFileSizeByName(const QString &fileName)
{
    if (fileName.isEmpty())
        return -1;
    const QFileInfo fi(fileName);
    if (!fi.exists() || fi.isDir())
        return -1;
    return fi.size();
}

bool IsRunningOnWine()
{
    return false;
}

bool IsFolderWriteable(const QString &folder)
{
    return FilePaths::isFolderWritable(folder);
}
