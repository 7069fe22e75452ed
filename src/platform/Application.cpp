#include "Application.h"

#include "BackgroundTask.h"
#include "Dialogs.h"
#include "FileWriter.h"
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The self-pipe of the end signals: the handler only writes the signal's number into it (an
// async-signal-safe call); the GUI thread reads it through a socket notifier.
int g_signalPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
    errno = saved;
}

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Every window and dialog opens inside the screen, however small it is or large the scale.
    ScreenFit::Install();
}

Application::~Application()
{
    if (m_signalNotifier) {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        for (const int sig : EndSignals)
            ::sigaction(sig, &sa, nullptr);
    }
}

void Application::routeEndThrough(QWidget *window)
{
    m_window = window;
    if (!m_signalNotifier && g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(m_signalNotifier, &QSocketNotifier::activated, this, &Application::readSignals);
        struct sigaction sa {};
        sa.sa_handler = OnEndSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (const int sig : EndSignals)
            ::sigaction(sig, &sa, nullptr);
    }
    static bool sessionConnected = false;
    if (!sessionConnected) {
        sessionConnected = true;
        connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            if (!m_window)
                return;
            const bool interaction = manager.allowsInteraction();
            const bool closed = commitData(m_window, interaction);
            if (interaction && !closed)
                manager.cancel();
            if (interaction)
                manager.release();
            if (closed)
                QCoreApplication::exit(0);
        }, Qt::DirectConnection);
    }
}

void Application::readSignals()
{
    unsigned char buf[16];
    ssize_t n;
    while ((n = ::read(g_signalPipe[0], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            endForSignal(buf[i]);
}

void Application::endForSignal(int sig)
{
    if (m_ending || !m_window) {
        // The second signal (or one with no window to close): at once, once no file is half-written.
        FileWriter::ExitWhenNoWrite(signalExitCode(sig));
        return;
    }
    m_ending = true;
    closeWhenIdle(sig);
}

void Application::closeWhenIdle(int sig)
{
    // From the event loop: the close's questions run loops of their own, in which a second
    // signal is read. Work under way (a save, a check, a backup) ends first: the close does not
    // run in the middle of it.
    QTimer::singleShot(BackgroundTask::IsRunning() ? 100 : 0, this, [this, sig] {
        if (BackgroundTask::IsRunning()) {
            closeWhenIdle(sig);
            return;
        }
        if (m_window && closeForEnd(m_window))
            QCoreApplication::exit(signalExitCode(sig));
        else
            m_ending = false; // the user kept the window: the program goes on
    });
}

bool Application::closeForEnd(QWidget *window)
{
    if (!window)
        return true;
    // A dialog over the window: closed as by its Cancel (a question with no Cancel stays, and
    // the window's close runs over it).
    for (int i = 0; i < 8; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == window || !modal->close())
            break;
    }
    return window->close();
}

bool Application::commitData(QWidget *window, bool interactionAllowed)
{
    if (!interactionAllowed)
        return false;
    return closeForEnd(window);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
    }
    return false;
}

QString Application::exceptionMessage(std::exception_ptr e)
{
    if (!e)
        return QString();
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        const QString m = QString::fromUtf8(ex.what());
        return m.isEmpty() ? QStringLiteral("An unknown error occurred.") : m;
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

void Application::showError(const QString &message)
{
    QString caption = QGuiApplication::applicationDisplayName();
    if (caption.isEmpty())
        caption = QCoreApplication::applicationName();
    // An error raised while the box is shown must not end the program either.
    try {
        Dialogs::messageBox(caption, message, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    } catch (...) {
        qWarning("Error while showing an error: %s", qPrintable(message));
    }
}

void Application::showException(std::exception_ptr e)
{
    showError(exceptionMessage(e));
}
