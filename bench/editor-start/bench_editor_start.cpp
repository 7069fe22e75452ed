// The start of Matchsmith with an empty active folder, from the process start until its event
// loop first has nothing left to do, against a bare Qt program that shows one main window of the
// same size (bench_bare_window, linked with Qt Widgets alone). Each start is a process of its own
// (the two kinds taking turns, several of each); prints the medians and their ratio (target: at
// most 1.5).
//   bench_editor_start [runs] [platform]   platform: offscreen (default) or xcb (uses $DISPLAY)
#include "Median.h"
#include "Application.h"
#include "DM.h"
#include "SingleInstance.h"
#include "fError.h"
#include "fMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Ends the process the first time its event loop is about to wait (without tearing the window
// down: that is no part of the start).
void QuitWhenIdle() {
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                   [] {
                     std::fflush(stdout);
                     ::_exit(0);
                   },
                   Qt::DirectConnection);
}

int Child(int argc, char **argv, const QString &home) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + QStringLiteral("/runtime")));
  // As the program's main routine starts.
  Application app(argc, argv);
  Application::setApplicationName(QStringLiteral("Matchsmith"));
  SingleInstance guard(QStringLiteral("MatchsmithSingletonMutex"));
  if (guard.acquire() != SingleInstance::Result::First)
    return 1;
  TDM dm(&app);
  TfMain window(home + QStringLiteral("/Matchsmith.ini"), {QStringLiteral("Matchsmith")});
  TfError errorViewer(TErrorViewerProgram::Matchsmith);
  guard.setWindow(&window);
  window.AttachHandOver(&guard);
  window.show();
  QuitWhenIdle();
  return app.exec();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && QByteArray(argv[1]) == "matchsmith")
    return Child(argc, argv, QString::fromLocal8Bit(argv[2]));

  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
  const QString platform = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("offscreen");
  QTemporaryDir home;
  for (const char *d : {"config", "cache", "runtime", "work"})
    QDir(home.path()).mkpath(QLatin1String(d));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  {
    QFile ini(home.filePath(QStringLiteral("Matchsmith.ini")));
    if (ini.open(QIODevice::WriteOnly))
      ini.write("[ComponentProps]\nActiveFolder=" + QFile::encodeName(home.filePath(QStringLiteral("work"))) + "\n");
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  auto start = [&](const char *mode) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer t;
    t.start();
    if (qstrcmp(mode, "bare") == 0 || qstrcmp(mode, "label") == 0)
      p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window"),
              qstrcmp(mode, "label") == 0 ? QStringList{QStringLiteral("label")} : QStringList{});
    else
      p.start(QCoreApplication::applicationFilePath(), {QLatin1String(mode), home.path(), QStringLiteral("child")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
      std::fprintf(stderr, "the %s start failed\n", mode);
      return -1.0;
    }
    return double(t.nsecsElapsed()) / 1e6;
  };
  // One start of each first, so that both find the libraries in the page cache.
  start("bare");
  start("label");
  start("matchsmith");
  std::vector<double> bare, label, ours;
  for (int i = 0; i < runs; ++i) {
    bare.push_back(start("bare"));
    label.push_back(start("label"));
    ours.push_back(start("matchsmith"));
  }
  const double b = Bench::Median(bare), l = Bench::Median(label), m = Bench::Median(ours);
  std::printf("start to idle (%s, empty folder): Matchsmith %.0f ms; bare Qt main window %.0f ms; ratio %.2f "
              "(target <= 1.5)\n",
              qPrintable(platform), m, b, b > 0 ? m / b : 0.0);
  std::printf("  the bare window showing one label (fonts set up) %.0f ms: %.2f of the bare window; Matchsmith "
              "%.2f of it\n",
              l, b > 0 ? l / b : 0.0, l > 0 ? m / l : 0.0);
  return 0;
}
