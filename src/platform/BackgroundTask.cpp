// Work on a thread of its own, the window painting and waiting for it.
#include "BackgroundTask.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include <malloc.h>

namespace BackgroundTask {

namespace {

// Holds back the user's input to every window but the progress dialog while the work runs (a
// modal dialog does so only once it shows), and refuses to close the window.
class TInputGate : public QObject
{
public:
    explicit TInputGate(QProgressDialog *dialog) : FDialog(dialog) { qApp->installEventFilter(this); }
    ~TInputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // Widgets get what their windows get: the dialog's own stays open to the user.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (FDialog && (widget == FDialog || FDialog->isAncestorOf(widget))))
            return false;
        if (event->type() == QEvent::Close)
            static_cast<QCloseEvent *>(event)->ignore();
        return true;
    }

private:
    QPointer<QProgressDialog> FDialog;
};


// Work left running after Cancel: each is deleted once it ends, and the program waits for the
// rest when it ends.
struct TLeftWork {
    std::vector<QThread *> Threads;
    TLeftWork() { qAddPostRoutine(&TLeftWork::WaitForAll); }
    static TLeftWork &Instance()
    {
        static TLeftWork left;
        return left;
    }
    void Add(QThread *thread)
    {
        Threads.push_back(thread);
        QObject::connect(thread, &QThread::finished, qApp, [thread] {
            auto &all = Instance().Threads;
            all.erase(std::remove(all.begin(), all.end(), thread), all.end());
            thread->wait();
            delete thread;
        });
    }
    static void WaitForAll()
    {
        auto &all = Instance().Threads;
        for (QThread *thread : all) {
            thread->wait();
            delete thread;
        }
        all.clear();
    }
};

std::atomic<int> Held{0};

// What the work's thread and the window share; the work's thread holds it too, so that work left
// running after Cancel has it until its end.
struct TShared {
    std::atomic<int> Percent{0};
    std::atomic<bool> Cancel{false};
    std::exception_ptr Error;
};

int Running = 0; // Runs waiting for their work, nested ones counted (GUI thread only)

} // namespace

void GiveBackFreedMemory()
{
    ::malloc_trim(0);
}

// The C library gives the free end of a thread's heap back to the system only above a threshold
// that it raises to twice the largest block freed (up to 64 MB), and malloc_trim() leaves that end
// of a thread's heap alone: a fixed threshold of a few MB lets it go as it is freed.
void KeepHeapThresholdLow()
{
    static const bool set = ::mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024) == 1;
    (void)set;
}

bool IsRunning()
{
    return Running > 0;
}

bool Run(QWidget *window, const TOptions &options, const std::function<void(const TProgress &progress)> &work)
{
    ++Running;
    const auto done = qScopeGuard([] { --Running; });
    auto shared = std::make_shared<TShared>();
    const bool giveBack = options.GiveBackMemory;
    std::unique_ptr<QThread> worker(QThread::create([shared, work, giveBack] {
        try {
            work([&shared](int p) {
                shared->Percent = std::clamp(p, 0, 100);
                while (Held > 0 && !shared->Cancel)
                    QThread::msleep(5);
                return !shared->Cancel;
            });
        } catch (...) {
            shared->Error = std::current_exception();
        }
        if (giveBack)
            GiveBackFreedMemory();
    }));
    std::atomic<bool> &cancel = shared->Cancel;
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog dialog(options.Label, options.Cancellable ? QStringLiteral("Cancel") : QString(), 0, 100, window);
    dialog.setObjectName(options.ObjectName);
    dialog.setWindowTitle(options.Title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    if (!options.Cancellable)
        dialog.setCancelButton(nullptr);
    if (options.Busy)
        dialog.setRange(0, 0);
    dialog.setMinimumDuration(std::max(0, options.ShowAfterMs));
    // Wide enough for its caption beside the window manager's buttons.
    dialog.setMinimumWidth(std::max(320, dialog.fontMetrics().horizontalAdvance(options.Title) + 160));
    // The Cancel button, Escape or closing the dialog.
    auto cancelled = [&] {
        if (!options.Cancellable || cancel)
            return;
        cancel = true;
        loop.quit();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, cancelled);
    QObject::connect(&dialog, &QDialog::rejected, &loop, cancelled);
    TInputGate gate(&dialog);
    QTimer poll;
    bool inPoll = false; // setValue of a modal dialog handles events itself
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (inPoll || cancel)
            return;
        if (dialog.wasCanceled()) {
            cancelled();
            return;
        }
        inPoll = true;
        dialog.setValue(options.Busy ? 0 : std::min(99, shared->Percent.load()));
        inPoll = false;
    });
    poll.start(50);
    worker->start();
    loop.exec();
    poll.stop();
    if (cancel && options.LeaveOnCancel && !worker->isFinished()) {
        TLeftWork::Instance().Add(worker.release());
        return false;
    }
    worker->wait();
    if (cancel)
        return false;
    if (shared->Error)
        std::rethrow_exception(shared->Error);
    return true;
}

HoldForTests::HoldForTests() { ++Held; }
HoldForTests::~HoldForTests() { --Held; }

} // namespace BackgroundTask
