// Espanso's command-line tool: where it is and how it is run. The tool is an
// outside program; it is only ever started with an argument list (no shell)
// and every run has a time limit.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace EspansoTool {

// The bound of a run of the tool that the user asked for.
constexpr int CommandTimeoutMs = 30000;

// The tool's install place: local application data + "/Programs/espanso/espanso".
QString installPath();

// The outcome of one run.
struct RunResult
{
    enum class Status { Finished, NotStarted, Crashed, TimedOut, Cancelled };
    Status status = Status::NotStarted;
    int exitCode = -1;
    QString output;      // standard output, UTF-8
    QString errorOutput; // standard error, UTF-8
    QString errorString; // why it did not start or did not end
    bool ok() const { return status == Status::Finished && exitCode == 0; }
};

// Starts exe with args as every run of the tool starts: standard input from the null device, its
// two outputs apart, in a process group of its own, so that stop() ends every process the run
// started, not only the tool (a child left behind would go on working, and hold the tool's
// output open, for a command nobody waits for any more).
void start(QProcess &p, const QString &exe, const QStringList &args);
// Ends a run that start() began: its whole process group, then a moment's wait for the tool.
void stop(QProcess &p);

// Runs exe with args and waits at most timeoutMs for it to start and again
// for it to end; a run that does not end in time is killed.
RunResult run(const QString &exe, const QStringList &args, int timeoutMs = CommandTimeoutMs);

// The same, asking keepGoing every few milliseconds while the run goes on: a false answer kills
// the run, which ends Cancelled. Meant for a thread of its own, so that the window that waits
// for the run keeps answering.
RunResult run(const QString &exe, const QStringList &args, int timeoutMs, const std::function<bool()> &keepGoing);

} // namespace EspansoTool

// Espanso's command-line tool: the install place when it is executable there,
// else the "espanso" program on the search path; empty when there is none.
QString espansoTool();

// Runs a program with an argument list (no shell) and returns its standard
// output as UTF-8 text; empty when it cannot start or does not end in time.
QString toolOutput(const QString &exe, const QStringList &args, int timeoutMs);
