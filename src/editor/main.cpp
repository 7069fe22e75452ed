// Matchsmith: a tabbed editor for Espanso match files.
#include "Application.h"
#include "CopyDataChannel.h"
#include "DM.h"
#include "SingleInstance.h"
#include "fError.h"
#include "fMain.h"
#include "FilePaths.h"

#include <QScreen>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

// The command line of a second start goes to the running Matchsmith, which opens the file or
// runs the search; the exit code says whether it took it.
int HandOverCommandLine(const SingleInstance &guard, QStringList args)
{
    if (args.isEmpty())
        return 0;
    bool fem = false;
    for (const QString &a : args)
        fem = fem || ((a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/')))
                      && a.mid(1).compare(QLatin1String("fem"), Qt::CaseInsensitive) == 0);
    if (!fem)
        args[0] = QFileInfo(args.at(0)).absoluteFilePath(); // named from this process's folder
    qint32 reply = 0;
    if (!Frames::sendFrame(guard.serverName(), CopyData::KindCommandLine, CopyData::encodeArguments(args), reply,
                           5000)) {
        std::fprintf(stderr, "Matchsmith: the running Matchsmith did not take the command line\n");
        return 1;
    }
    if (reply != 1) {
        // The running one told the user why in its box; the terminal is told the same reason.
        const QString problem = fem ? QString() : TfMain::CommandLineFileReason(args.at(0));
        if (problem.isEmpty())
            std::fprintf(stderr, "Matchsmith: the running Matchsmith could not open %s\n",
                         FilePaths::displayPath(args.at(0)).toLocal8Bit().constData());
        else
            std::fprintf(stderr, "Matchsmith: the running Matchsmith could not open %s: %s\n",
                         FilePaths::displayPath(args.at(0)).toLocal8Bit().constData(),
                         problem.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Matchsmith"));
    // No display name: the platform would append it to every window title, which
    // names the program already.
    Application::setQuitOnLastWindowClosed(true);

    // One Matchsmith per user: a second start raises the first one's window,
    // hands its file or its search over to it and ends.
    SingleInstance guard(QStringLiteral("MatchsmithSingletonMutex"));
    switch (guard.acquire()) {
    case SingleInstance::Result::AlreadyRunning:
        return HandOverCommandLine(guard, Application::arguments().mid(1));
    case SingleInstance::Result::Failed:
        Application::showError(guard.errorString());
        return 1;
    case SingleInstance::Result::First:
        break;
    }

    try {
        TDM dm(&app);
        TfMain window;
        TfError errorViewer(TErrorViewerProgram::Matchsmith);
        guard.setWindow(&window);
        // The window and the title bar and borders of the window manager fit the screen.
        if (const QScreen *screen = window.screen()) {
            const QRect area = screen->availableGeometry();
            const int frameWidth = 16, frameHeight = 48;
            if (window.width() + frameWidth > area.width() || window.height() + frameHeight > area.height())
                window.resize(qMin(window.width(), area.width() - frameWidth), qMin(window.height(), area.height() - frameHeight));
        }
        window.AttachHandOver(&guard);
        // A signal or a logout ends the program through the window's close.
        app.routeEndThrough(&window);
        window.show();
        return app.exec();
    } catch (...) {
        Application::showException(std::current_exception());
        return 1;
    }
}
