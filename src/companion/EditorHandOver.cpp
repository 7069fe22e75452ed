/*
 * Runs the hand-over as a chain of asynchronous steps. Start asks the socket whether the editor is
 * ready, then sends at once, polls in WaitReady or starts the executable and then polls. Send
 * raises the window, waits, and sends the open-file record. Every step goes through After or
 * Query, which capture FRun. Finish clears FBusy and increments FRun, so any timer or reply still
 * pending from that run does nothing.
 */
#include "EditorHandOver.h"

#include "MdPaths.h"
#include "SingleInstance.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <memory>

TEditorHandOver::TEditorHandOver(QObject *parent) : QObject(parent)
{
    FClient = new CopyData::Client(this);
}

void TEditorHandOver::After(int ms, std::function<void()> step)
{
    const quint64 run = FRun;
    // A negative delay is clamped to 0. The step runs only if the run it was queued in is still
    // the current one.
    QTimer::singleShot(qMax(0, ms), this, [this, run, step = std::move(step)] {
        if (FBusy && run == FRun)
            step();
    });
}

void TEditorHandOver::Query(quint32 kind, const QByteArray &payload, int timeoutMs,
                            std::function<void(CopyData::Client::Status, qint32)> then)
{
    const quint64 run = FRun;
    // The connection is shared so that the slot can disconnect itself after the first finished
    // signal; otherwise every later request would call this continuation again.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(FClient, &CopyData::Client::finished, this,
                    [this, run, conn, then = std::move(then)](CopyData::Client::Status st, qint32 reply) {
                        disconnect(*conn);
                        if (FBusy && run == FRun)
                            then(st, reply);
                    });
    const QString server = ServerName.isEmpty() ? SingleInstance::defaultServerName() : ServerName;
    FClient->request(server, kind, payload, timeoutMs);
}

void TEditorHandOver::Start(const QString &path, const QString &searchTerm)
{
    // A Start made while a hand-over is running is ignored.
    if (FBusy)
        return;
    FBusy = true;
    FStarted = false;
    FStartedPid = 0;
    ++FRun;
    FPath = path;
    FTerm = searchTerm;
    // Is there a Matchsmith of this user? Its socket tells.
    Query(CopyData::KindReady, QByteArray(), 1000, [this](CopyData::Client::Status st, qint32 reply) {
        if (st == CopyData::Client::Status::Replied && reply == 1) {
            After(BeforeRaiseMs, [this] { Send(); });
            return;
        }
        // Any status other than NoServer means an instance exists but is not ready. The poll then
        // times out with DialogOpen, or with Busy if the last answer showed it busy.
        if (st != CopyData::Client::Status::NoServer) {
            WaitReady(RunningWaitMs, Outcome::DialogOpen);
            return;
        }
        const QString exe = Executable.isEmpty() ? mdpaths::EditorExecutable() : Executable;
        const QFileInfo info(exe);
        if (!info.isFile() || !info.isExecutable()) {
            Finish(Outcome::NotFound);
            return;
        }
        if (!QProcess::startDetached(exe, {}, QString(), &FStartedPid)) {
            Finish(Outcome::NotStarted);
            return;
        }
        FStarted = true;
        // The first poll waits StartDelayMs; on timeout the outcome is NotReady, which busy never
        // changes.
        After(StartDelayMs, [this] { WaitReady(StartWaitMs, Outcome::NotReady); });
    });
}

void TEditorHandOver::WaitReady(int budgetMs, Outcome onTimeout)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // A running Matchsmith whose last answer was "busy" (its work runs), or that did not answer
    // at all (its window is held up), is busy rather than showing a dialog.
    auto busy = std::make_shared<bool>(false);
    const auto timedOut = [this, onTimeout, busy] {
        Finish(onTimeout == Outcome::DialogOpen && *busy ? Outcome::Busy : onTimeout);
    };
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, clock, budgetMs, timedOut, busy, poll] {
        // Each query gets the budget left, capped at 1000: with a 5000 ms budget and 4300 ms gone,
        // the timeout is 700 ms.
        const int left = int(budgetMs - clock->elapsed());
        if (left <= 0) {
            *poll = nullptr;
            timedOut();
            return;
        }
        Query(CopyData::KindReady, QByteArray(), qMin(left, 1000), [this, clock, budgetMs, timedOut, busy, poll](
                                                                        CopyData::Client::Status st, qint32 reply) {
            if (st == CopyData::Client::Status::Replied && reply == 1) {
                *poll = nullptr; // ends the cycle of the step holding itself
                After(BeforeRaiseMs, [this] { Send(); });
                return;
            }
            *busy = st == CopyData::Client::Status::NoReply || (st == CopyData::Client::Status::Replied && reply == BusyReply);
            if (clock->elapsed() >= budgetMs) {
                *poll = nullptr;
                timedOut();
                return;
            }
            const auto again = *poll;
            After(PollMs, again);
        });
    };
    (*poll)();
}

void TEditorHandOver::Send()
{
    // Restored when minimised and brought forward, then the file.
    Query(Frames::KindRaise, QByteArray(), 1000, [this](CopyData::Client::Status, qint32) {
        After(BeforeSendMs, [this] {
            const QByteArray record = CopyData::encodeRecord(CopyData::OpenFileRecord,
                                                             CopyData::textBytes(CopyData::handOverText(FPath, FTerm)));
            Query(CopyData::KindCopyData, record, ReplyWaitMs, [this](CopyData::Client::Status st, qint32 reply) {
                if (st != CopyData::Client::Status::Replied)
                    Finish(Outcome::NoAnswer);
                else
                    Finish(reply == 1 ? Outcome::Accepted : reply == BusyReply ? Outcome::Busy : Outcome::NotOpened);
            });
        });
    });
}

void TEditorHandOver::Finish(Outcome o)
{
    // Only the first Finish of a run emits finished.
    if (!FBusy)
        return;
    FBusy = false;
    ++FRun;
    // Abort drops a request that may still be pending, because its reply belongs to the ended run.
    FClient->abort();
    emit finished(o);
}
