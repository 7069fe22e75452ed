// The start of Matchsmith with an empty active folder, from the process start until its window
// has painted, against a bare Qt program that shows one main window of the same size
// (bench_bare_window, linked with Qt Widgets alone). Matchsmith is the program as built, run from
// a folder of its own (a link to the executable, so that its settings file is the bench's); every
// program is ended alike by the probe bench_start_probe, put before Qt, at the first idle of its
// event loop after its window has painted. Each start is a process of its own (the kinds taking
// turns, several of each); prints the medians and their ratio (target: at most 1.5).
//   bench_editor_start [runs] [platform]   platform: offscreen (default) or xcb (uses $DISPLAY)
#include "Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
  const QString platform = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("offscreen");
  QTemporaryDir home;
  for (const char *d : {"config", "cache", "runtime", "work", "program"})
    QDir(home.path()).mkpath(QLatin1String(d));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Matchsmith keeps its settings beside its executable when that folder is writeable.
  const QString program = home.filePath(QStringLiteral("program/Matchsmith"));
  if (!QFile::link(QStringLiteral(MS_MATCHSMITH), program) && !QFile::copy(QStringLiteral(MS_MATCHSMITH), program)) {
    std::fprintf(stderr, "cannot place %s in %s\n", MS_MATCHSMITH, qPrintable(program));
    return 1;
  }
  {
    QFile ini(home.filePath(QStringLiteral("program/Matchsmith.ini")));
    if (ini.open(QIODevice::WriteOnly))
      ini.write("[ComponentProps]\nActiveFolder=" + QFile::encodeName(home.filePath(QStringLiteral("work"))) + "\n");
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MS_START_PROBE));
  auto start = [&](const char *mode) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer t;
    t.start();
    if (qstrcmp(mode, "matchsmith") == 0)
      p.start(program, {});
    else
      p.start(QStringLiteral(MS_BARE_WINDOW), qstrcmp(mode, "label") == 0 ? QStringList{QStringLiteral("label")} : QStringList{});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      std::fprintf(stderr, "the %s start failed\n", mode);
      return -1.0;
    }
    return double(t.nsecsElapsed()) / 1e6;
  };
  // One start of each first, so that all find the libraries in the page cache.
  for (const char *mode : {"bare", "label", "matchsmith"})
    if (start(mode) < 0)
      return 1;
  std::vector<double> bare, label, ours;
  for (int i = 0; i < runs; ++i) {
    bare.push_back(start("bare"));
    label.push_back(start("label"));
    ours.push_back(start("matchsmith"));
  }
  const double b = Bench::Median(bare), l = Bench::Median(label), m = Bench::Median(ours);
  std::printf("start until the window has painted (%s, empty folder): Matchsmith %.0f ms; bare Qt main window %.0f ms; "
              "ratio %.2f (target <= 1.5)\n",
              qPrintable(platform), m, b, b > 0 ? m / b : 0.0);
  std::printf("  the bare window showing one label (fonts set up) %.0f ms: %.2f of the bare window; Matchsmith "
              "%.2f of it\n",
              l, b > 0 ? l / b : 0.0, l > 0 ? m / l : 0.0);
  return 0;
}
