// Runs the YAML check's and the duplicate check's per-file work over every *.yml file of the hub
// sample (or of the folder given as the first argument, recursively) and libyaml's bare event
// parse of the same files (read from disk like the checks do), and prints each check's time as a
// ratio of the peer's. The sides run interleaved for several rounds; the best round of each counts.
#include "BenchCommon.h"
#include "Checks.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

using SteadyClock = std::chrono::steady_clock;

size_t BareParse(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  const QByteArray bytes = file.readAll();
  return Bench::LibyamlEvents(bytes.constData(), size_t(bytes.size()));
}

double Seconds(const std::function<void()> &work) {
  const auto start = SteadyClock::now();
  work();
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  Bench::KeepFreedMemory();
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 15;
  QStringList paths;
  QDirIterator it(folder, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    paths << it.next();
  paths.sort();
  if (paths.isEmpty()) {
    std::fprintf(stderr, "no *.yml files in %s\n", qPrintable(folder));
    return 1;
  }

  double bestPeer = std::numeric_limits<double>::max();
  double bestYml = bestPeer;
  double bestDup = bestPeer;
  size_t events = 0;
  int failed = 0;
  int duplicates = 0;
  for (int r = 0; r < rounds; ++r) {
    bestPeer = std::min(bestPeer, Seconds([&] {
      events = 0;
      for (const QString &p : paths)
        events += BareParse(p);
    }));
    bestYml = std::min(bestYml, Seconds([&] {
      TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
      YmlChkFiles(paths, errors);
      failed = errors.Count();
    }));
    bestDup = std::min(bestDup, Seconds([&] {
      TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
      TDupTable table;
      const int valid = DupChkFiles(paths, table, errors);
      const QStringList report = table.Report(folder, valid);
      duplicates = table.DuplicateCount() + int(report.isEmpty());
    }));
  }
  std::printf("files: %lld, libyaml events: %zu, files failing: %d, duplicate triggers: %d\n",
              static_cast<long long>(paths.size()), events, failed, duplicates);
  std::printf("libyaml bare event parse: %.3f ms\n", bestPeer * 1000);
  std::printf("YAML check:      %.3f ms, ratio %.2f (target <= 1.5)\n", bestYml * 1000, bestYml / bestPeer);
  std::printf("duplicate check: %.3f ms, ratio %.2f (target <= 2)\n", bestDup * 1000, bestDup / bestPeer);
  return 0;
}
