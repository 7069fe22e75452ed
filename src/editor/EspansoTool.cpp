#include "EspansoTool.h"

#include "SysRoutines.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace EspansoTool {

QString installPath()
{
    return GetShellFolderPath(CSIDL_LOCAL_APPDATA) + QStringLiteral("/Programs/espanso/espanso");
}

void start(QProcess &p, const QString &exe, const QStringList &args)
{
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(exe, args, QIODevice::ReadOnly);
}

void stop(QProcess &p)
{
    const qint64 pid = p.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    p.kill();
    p.waitForFinished(1000);
}

namespace {

// What a tool that ran to its end gave: its output, and how it ended.
RunResult Ended(QProcess &p, RunResult r)
{
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    r.errorOutput = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() == QProcess::CrashExit) {
        r.status = RunResult::Status::Crashed;
        r.errorString = p.errorString();
        return r;
    }
    r.status = RunResult::Status::Finished;
    r.exitCode = p.exitCode();
    return r;
}

} // namespace

RunResult run(const QString &exe, const QStringList &args, int timeoutMs)
{
    RunResult r;
    QProcess p;
    start(p, exe, args);
    if (!p.waitForStarted(timeoutMs)) {
        r.status = RunResult::Status::NotStarted;
        r.errorString = p.errorString();
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        r.status = RunResult::Status::TimedOut;
        r.errorString = p.errorString();
        stop(p);
        return r;
    }
    return Ended(p, r);
}

RunResult run(const QString &exe, const QStringList &args, int timeoutMs, const std::function<bool()> &keepGoing)
{
    if (!keepGoing)
        return run(exe, args, timeoutMs);
    RunResult r;
    QProcess p;
    const QDeadlineTimer deadline(timeoutMs);
    start(p, exe, args);
    if (!p.waitForStarted(timeoutMs)) {
        r.status = RunResult::Status::NotStarted;
        r.errorString = p.errorString();
        return r;
    }
    // A short wait at a time, so that a Cancel is taken soon.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        if (p.state() == QProcess::NotRunning)
            break;
        const bool cancelled = !keepGoing();
        if (cancelled || deadline.hasExpired()) {
            r.status = cancelled ? RunResult::Status::Cancelled : RunResult::Status::TimedOut;
            r.errorString = cancelled ? QStringLiteral("Cancelled") : p.errorString();
            stop(p);
            return r;
        }
    }
    return Ended(p, r);
}

} // namespace EspansoTool

QString espansoTool()
{
    const QString installed = EspansoTool::installPath();
    if (QFileInfo(installed).isFile() && QFileInfo(installed).isExecutable())
        return installed;
    return QStandardPaths::findExecutable(QStringLiteral("espanso"));
}

QString toolOutput(const QString &exe, const QStringList &args, int timeoutMs)
{
    const EspansoTool::RunResult r = EspansoTool::run(exe, args, timeoutMs);
    // What an ended run printed, whatever its exit code.
    const bool ended = r.status == EspansoTool::RunResult::Status::Finished
                       || r.status == EspansoTool::RunResult::Status::Crashed;
    return ended ? r.output : QString();
}
