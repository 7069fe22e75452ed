// Matchsmith: a tabbed editor for Espanso match files.
#include "Application.h"
#include "DM.h"
#include "SingleInstance.h"
#include "fError.h"
#include "fMain.h"

#include <QTimer>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Matchsmith"));
    Application::setApplicationDisplayName(QStringLiteral("Matchsmith"));
    Application::setQuitOnLastWindowClosed(true);

    // One Matchsmith per user: a second start raises the first one's window
    // and ends, its command line unused.
    SingleInstance guard(QStringLiteral("MatchsmithSingletonMutex"));
    switch (guard.acquire()) {
    case SingleInstance::Result::AlreadyRunning:
        return 0;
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
        window.show();
        return app.exec();
    } catch (...) {
        Application::showException(std::current_exception());
        return 1;
    }
}
