// Matchsmith: a tabbed editor for Espanso match files.
#include "Application.h"
#include "DM.h"
#include "SingleInstance.h"
#include "fError.h"
#include "fMain.h"

#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Matchsmith"));
    // No display name: the platform would append it to every window title, which
    // names the program already.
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
        // The window and the title bar and borders of the window manager fit the screen.
        if (const QScreen *screen = window.screen()) {
            const QRect area = screen->availableGeometry();
            const int frameWidth = 16, frameHeight = 48;
            if (window.width() + frameWidth > area.width() || window.height() + frameHeight > area.height())
                window.resize(qMin(window.width(), area.width() - frameWidth), qMin(window.height(), area.height() - frameHeight));
        }
        window.show();
        return app.exec();
    } catch (...) {
        Application::showException(std::current_exception());
        return 1;
    }
}
