// The hand-over of a file to Matchsmith, as the Edit command does it: Matchsmith counts as
// running when its single-instance socket for this user answers; when none runs, the Matchsmith
// beside Matchdash is started. Then the hand-over waits for Matchsmith's window to be ready,
// raises it and sends the file. Every wait runs on timers: Matchdash's window stays responsive.
#pragma once

#include "CopyDataChannel.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

class TEditorHandOver : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Accepted,   // Matchsmith opened the file
        NotOpened,  // Matchsmith answered that it opened nothing (the file is gone, say)
        NotFound,   // none runs, and no Matchsmith stands beside Matchdash
        NotStarted, // the Matchsmith beside Matchdash could not be started
        NotReady,   // started, but its window was not ready in time
        DialogOpen, // running, but its window was not ready in time: a dialog of it is open
        Busy,       // running, but busy all the time (its window did not answer, or its work ran)
        NoAnswer,   // the hand-over itself got no reply
    };
    Q_ENUM(Outcome)

    explicit TEditorHandOver(QObject *parent = nullptr);

    // The socket Matchsmith listens on (default: its guard's socket in this user's runtime
    // folder) and the program started when none answers (default: beside Matchdash).
    QString ServerName;
    QString Executable;

    // The waits, in milliseconds.
    int StartDelayMs = 500;    // after starting Matchsmith
    int StartWaitMs = 6000;    // for a started Matchsmith's window
    int RunningWaitMs = 5000;  // for a running Matchsmith's window
    int PollMs = 100;
    int BeforeRaiseMs = 300;
    int BeforeSendMs = 100;
    int ReplyWaitMs = 600000;  // Matchsmith may ask the user before it answers

    // Matchsmith's answer to the ready query and to the hand-over while its work runs (a save,
    // a check, a tool under its progress dialog).
    static constexpr qint32 BusyReply = 2;

    // Starts handing path (and a text to find in it) over; finished() follows.
    void Start(const QString &path, const QString &searchTerm = QString());
    bool IsBusy() const { return FBusy; }
    QString Path() const { return FPath; }
    // True while the hand-over waits for a Matchsmith it started.
    bool Started() const { return FStarted; }
    // The process id of the Matchsmith this hand-over started, 0 when it started none.
    qint64 StartedPid() const { return FStartedPid; }

signals:
    void finished(TEditorHandOver::Outcome outcome);

private:
    void Query(quint32 kind, const QByteArray &payload, int timeoutMs,
               std::function<void(CopyData::Client::Status, qint32)> then);
    void WaitReady(int budgetMs, Outcome onTimeout);
    void Send();
    void Finish(Outcome o);
    void After(int ms, std::function<void()> step);

    CopyData::Client *FClient = nullptr;
    QString FPath, FTerm;
    bool FBusy = false;
    bool FStarted = false;
    qint64 FStartedPid = 0;
    quint64 FRun = 0; // steps of an earlier run are dropped
};
