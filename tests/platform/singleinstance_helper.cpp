// Helper for the single-instance suite: one run of a guarded program.
//   singleinstance_helper <folder> first   takes the guard, shows a minimised
//       window, prints "ready", and on a raise request prints
//       "raised normal" (or "raised minimised") and ends with 0; ends with 3
//       when no request came within 30 seconds.
//   singleinstance_helper <folder> second  takes the guard; ends with 0 when
//       another instance held it, 2 when this one became the first.
#include "SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 64;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    SingleInstance guard(QStringLiteral("MatchsmithSingletonMutex"), folder);
    const SingleInstance::Result r = guard.acquire();
    if (mode == QLatin1String("second"))
        return r == SingleInstance::Result::AlreadyRunning ? 0 : 2;
    if (r != SingleInstance::Result::First)
        return 4;
    QWidget w;
    w.setWindowTitle(QStringLiteral("Matchsmith"));
    w.showMinimized();
    guard.setWindow(&w);
    QObject::connect(&guard, &SingleInstance::raiseRequested, &app, [&]() {
        std::printf("raised %s\n", w.isMinimized() ? "minimised" : "normal");
        std::fflush(stdout);
        QTimer::singleShot(0, &app, [&]() { app.exit(0); });
    });
    QTimer::singleShot(30000, &app, [&]() { app.exit(3); });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
