#include "Application.h"

#include "Dialogs.h"
#include "ScreenFit.h"

#include <QGuiApplication>

#include <stdexcept>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Every window and dialog opens inside the screen, however small it is or large the scale.
    ScreenFit::Install();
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
