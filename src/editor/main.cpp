// Matchsmith: a tabbed editor for Espanso match files.
#include "Application.h"
#include "CopyDataChannel.h"
#include "DM.h"
#include "SingleInstance.h"
#include "fError.h"
#include "fMain.h"
#include "FilePaths.h"

#include <QScreen>
#include <QDir>
#include <QFile>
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
    if (!fem && !QDir::isAbsolutePath(args.at(0))) // named from this process's folder
        args[0] = QDir::cleanPath(FilePaths::decodeName(QFile::encodeName(QDir::currentPath())) + QLatin1Char('/')
                                  + args.at(0));
    qint32 reply = 0;
    // A busy running one is said so and waited for a while longer: it takes the command line
    // when its window is free. One that ends meanwhile has not taken it.
    bool toldBusy = false;
    const Frames::SendStatus sent = Frames::sendFrameStatus(
        guard.serverName(), CopyData::KindCommandLine, CopyData::encodeArguments(args), reply, 5000, 60000, [&] {
            toldBusy = true;
            if (fem)
                std::fprintf(stderr, "Matchsmith: Matchsmith is busy; it runs the search when its window is free\n");
            else
                std::fprintf(stderr, "Matchsmith: Matchsmith is busy; it opens %s when its window is free\n",
                             FilePaths::displayPath(args.at(0)).toLocal8Bit().constData());
            std::fflush(stderr);
        });
    if (sent == Frames::SendStatus::Pending)
        return 0; // still busy: the command line waits in its channel, as said
    if (sent != Frames::SendStatus::Replied) {
        std::fprintf(stderr, toldBusy ? "Matchsmith: the running Matchsmith ended before it took the command line\n"
                                      : "Matchsmith: the running Matchsmith did not take the command line\n");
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
    // The command line by its bytes, as the file lists read names: a file whose name is not
    // UTF-8 is opened by its own name (Qt's arguments() put U+FFFD in place of such bytes).
    // Qt has taken its own options out of argv by now.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FilePaths::decodeName(argv[i]);

    SingleInstance guard(QStringLiteral("MatchsmithSingletonMutex"));
    switch (guard.acquire()) {
    case SingleInstance::Result::AlreadyRunning:
        return HandOverCommandLine(guard, arguments.mid(1));
    case SingleInstance::Result::Failed:
        Application::showError(guard.errorString());
        return 1;
    case SingleInstance::Result::First:
        break;
    }

    try {
        TDM dm(&app);
        TfMain window(QString(), arguments);
        TfError errorViewer(TErrorViewerProgram::Matchsmith);
        guard.setWindow(&window);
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
