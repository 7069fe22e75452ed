// Application: the programs' QApplication. An exception that no handler caught
// while an event was delivered ends in the application's default error box
// (caption = the application's display name, error icon, OK) instead of
// ending the program.
//
// The end of the program from outside goes through its main window's close, as Alt+F4 does:
// SIGTERM, SIGHUP (the terminal that started it closed) and SIGINT, and the session manager's
// request to save at a logout. The close query asks about unsaved work and the settings are
// written; a close that the user cancels keeps the program running. A second such signal while
// the first one's close is under way ends the program at once, as soon as no file is being
// written (FileWriter), so that nothing is left half-written.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <exception>

class QSocketNotifier;

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the default error box for an exception (std::exception's what(),
    // else a generic text). Usable around steps outside the event loop too.
    static void showException(std::exception_ptr e);
    // Shows the default error box with a message.
    static void showError(const QString &message);
    // The text showException() shows for e.
    static QString exceptionMessage(std::exception_ptr e);

    // The window whose close a signal and the session manager's request to save go through.
    void routeEndThrough(QWidget *window);

    // Closes window for an end from outside: a dialog open over it is closed first (as by its
    // Cancel), then the window's own close runs (its close query asks). True when it closed.
    static bool closeForEnd(QWidget *window);
    // The answer to the session manager's request to save (a logout): with interaction allowed
    // the window is closed as above; false when the user kept it open (the logout is to be
    // cancelled). Without interaction nothing can be asked and nothing is closed.
    static bool commitData(QWidget *window, bool interactionAllowed);

    // The exit code of a program ended by signal sig (128 + sig, as a shell reports it).
    static int signalExitCode(int sig) { return 128 + sig; }

private:
    void readSignals();
    void endForSignal(int sig);
    void closeWhenIdle(int sig);
    QPointer<QWidget> m_window;
    QSocketNotifier *m_signalNotifier = nullptr;
    bool m_ending = false; // a signal's close is under way
};
