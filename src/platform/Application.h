// Application: the programs' QApplication. An exception that no handler caught
// while an event was delivered ends in the application's default error box
// (caption = the application's display name, error icon, OK) instead of
// ending the program.
#pragma once

#include <QApplication>

#include <exception>

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the default error box for an exception (std::exception's what(),
    // else a generic text). Usable around steps outside the event loop too.
    static void showException(std::exception_ptr e);
    // Shows the default error box with a message.
    static void showError(const QString &message);
    // The text showException() shows for e.
    static QString exceptionMessage(std::exception_ptr e);
};
