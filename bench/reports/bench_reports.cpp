// Two figures, each a ratio against a peer measured in the same run (median of several runs):
// 1. the key re-orderer on the largest match file of the hub sample (load, move the keys, write,
//    lay out) against loading and emitting the same file through the node layer alone;
// 2. the active folder's match list over the whole sample against the YAML check of the same
//    folder (every file loaded once): the tree it shows, and the whole dialog built with it,
//    shown and painted once.
#include "Median.h"
#include "Checks.h"
#include "MatchTree.h"
#include "ReOrder.h"
#include "YamlNode.h"
#include "Dialogs.h"
#include "fError.h"
#include "fMatches.h"

#include <QApplication>
#include <QTreeView>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double timeMs(const std::function<void()> &work)
{
  QElapsedTimer t;
  t.start();
  work();
  return double(t.nsecsElapsed()) / 1e6;
}

QString largestSampleFile(const QString &root)
{
  QString best;
  qint64 size = -1;
  QDirIterator it(root, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi(it.next());
    if (fi.size() > size) {
      size = fi.size();
      best = fi.absoluteFilePath();
    }
  }
  return best;
}

}  // namespace

int main(int argc, char **argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString root = QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
  const QString big = largestSampleFile(root);
  // The sample is a packages folder: its files are read as an active folder of their own.
  const QString folder = root + QStringLiteral("/packages");
  const int runs = 9;
  const QList<int> order{1, 2, 3, 4, 5, 6, 7};

  std::vector<double> reorder, peer;
  qsizetype outSize = 0;
  for (int i = 0; i < runs; ++i) {
    reorder.push_back(timeMs([&] {
      auto doc = TYamlDocument::LoadFromFile(big);
      outSize = ReOrder::ReOrderDocument(*doc, order, big).Text.size();
    }));
    peer.push_back(timeMs([&] {
      auto doc = TYamlDocument::LoadFromFile(big);
      TYamlEmitOptions o;
      o.LineWidth = -1;
      o.Unicode = true;
      outSize += doc->Emit(o).size() * 0;
    }));
  }
  const double r1 = Bench::Median(reorder) / std::max(0.001, Bench::Median(peer));
  std::printf("reorder %s (%lld bytes, %lld chars out): %.1f ms, load+emit %.1f ms, ratio %.2f (target <= 1.5)\n",
              qPrintable(QFileInfo(big).fileName()), QFileInfo(big).size(), (long long)outSize, Bench::Median(reorder),
              Bench::Median(peer), r1);

  std::vector<double> list, check, dialog;
  int nodes = 0;
  const std::function<void()> work[3] = {
      [&] {
        dialog.push_back(timeMs([&] {
          Dialogs::DialogScript script;
          script.answer(Dialogs::Answer::Yes);  // with subfolders
          TfMatches dlg(nullptr, folder);
          // Shown and painted once: the view lays out its rows.
          dlg.show();
          QApplication::processEvents();
          dlg.Tree->viewport()->repaint();
        }));
      },
      [&] { list.push_back(timeMs([&] { nodes = BuildFolderTree(folder, true).NodeCount(); })); },
      [&] {
        check.push_back(timeMs([&] {
          TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
          QStringList files;
          QDirIterator it(folder, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
          while (it.hasNext())
            files << it.next();
          YmlChkFiles(files, errors);
        }));
      }};
  // The order turns from run to run: what runs first after another piece pays for the memory
  // that piece left behind, and every piece takes that place as often.
  for (int i = 0; i < runs; ++i)
    for (int k = 0; k < 3; ++k)
      work[(i + k) % 3]();
  const double r2 = Bench::Median(list) / std::max(0.001, Bench::Median(check));
  std::printf("active-folder match list (%d nodes): %.1f ms, YAML check %.1f ms, ratio %.2f (target <= 1.5)\n", nodes,
              Bench::Median(list), Bench::Median(check), r2);
  const double r3 = Bench::Median(dialog) / std::max(0.001, Bench::Median(check));
  std::printf("active-folder match-list dialog: %.1f ms, YAML check %.1f ms, ratio %.2f\n", Bench::Median(dialog),
              Bench::Median(check), r3);
  return 0;
}
