// Loads every YAML file of the hub sample (or of the folder given as the first argument) through
// the node layer and through libyaml's bare event parse of the same bytes, held in memory, and
// prints the ratio of the two times. Each side runs the whole set several times, interleaved;
// the best round of each counts.
#include "BenchCommon.h"
#include "YamlNode.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The peer: every event of the text, nothing kept.
size_t BareParse(const QByteArray &bytes) {
  return Bench::LibyamlEvents(bytes.constData(), size_t(bytes.size()));
}

size_t NodeLoad(const QByteArray &bytes) {
  try {
    const auto doc = TYamlDocument::LoadFromBytes(bytes);
    return doc->Root() ? 1 : 0;
  } catch (const EYamlError &) {
    return 0;
  }
}

size_t FileLoad(const QString &path) {
  try {
    const auto doc = TYamlDocument::LoadFromFile(path);
    return doc->Root() ? 1 : 0;
  } catch (const EYamlError &) {
    return 0;
  }
}

}  // namespace

int main(int argc, char **argv) {
  Bench::KeepFreedMemory();
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 15;
  QStringList paths;
  std::vector<QByteArray> texts;
  qint64 bytes = 0;
  QDirIterator it(folder, {"*.yml", "*.yaml"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      continue;
    paths << path;
    texts.push_back(file.readAll());
    bytes += texts.back().size();
  }
  if (texts.empty()) {
    std::fprintf(stderr, "no YAML files in %s\n", qPrintable(folder));
    return 1;
  }

  double bestBare = 1e300, bestNode = 1e300, bestFile = 1e300;
  size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    for (const QByteArray &t : texts)
      sink += BareParse(t);
    auto t1 = Clock::now();
    for (const QByteArray &t : texts)
      sink += NodeLoad(t);
    auto t2 = Clock::now();
    for (const QString &p : paths)
      sink += FileLoad(p);
    auto t3 = Clock::now();
    bestBare = std::min(bestBare, std::chrono::duration<double, std::milli>(t1 - t0).count());
    bestNode = std::min(bestNode, std::chrono::duration<double, std::milli>(t2 - t1).count());
    bestFile = std::min(bestFile, std::chrono::duration<double, std::milli>(t3 - t2).count());
  }
  std::printf("files: %zu, bytes: %lld, rounds: %d (sink %zu)\n", texts.size(), static_cast<long long>(bytes),
              rounds, sink);
  std::printf("libyaml bare event parse (peer):  %8.2f ms\n", bestBare);
  std::printf("node layer, load from memory:     %8.2f ms\n", bestNode);
  std::printf("node layer, load from file:       %8.2f ms\n", bestFile);
  std::printf("ratio node layer / bare parse: %.3f (target at most 1.5)\n", bestNode / bestBare);
  std::printf("ratio file load / bare parse:  %.3f\n", bestFile / bestBare);
  return 0;
}
