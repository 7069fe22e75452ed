// Matchdash opening the largest file of the hub sample until its trigger tree is filled,
// against LoadYAMLFile alone on the same file. Prints the ratio (target: at most 2).
#include "MdBench.h"
#include "fError.h"
#include "fmMain.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Matchsmith"), home.filePath(QStringLiteral("Matchsmith")));
    Bench::PrepareMatchdashHome(home);

    qint64 size = -1;
    const QString largest = Bench::LargestHubSample(&size);
    if (largest.isEmpty())
        return 1;

    TfError viewer(TErrorViewerProgram::Matchdash);
    TfMain w;
    const QFileInfo fi(largest);
    w.ActiveFlr = fi.absolutePath();
    w.RefillFileList();
    if (!Bench::SelectListedFile(w, fi.fileName()))
        return 1;

    const int rounds = 5;
    qint64 bestForm = -1, bestLib = -1;
    int nodes = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        auto doc = Orvane::YAML::LoadYAMLFile(QFile::encodeName(largest).toStdString());
        const qint64 lib = t.nsecsElapsed();
        doc.reset();
        // Both start from nothing loaded: the previous round's tree and document go untimed.
        w.TVTgr->clear();
        w.FLoaded.Clear();
        t.restart();
        w.LVFileDblClickToNode(nullptr, 0, true);
        const qint64 form = t.nsecsElapsed();
        nodes = w.TVTgr->topLevelItemCount();
        bestLib = bestLib < 0 ? lib : qMin(bestLib, lib);
        bestForm = bestForm < 0 ? form : qMin(bestForm, form);
    }
    // Where the time goes: the node texts alone, on the loaded sequence.
    QElapsedTimer t;
    t.start();
    const QList<TriggerNode> built = BuildTriggerNodes(w.FLoaded.Matches, FilterCategories().at(0));
    std::printf("node texts alone: %.1f ms (%d)\n", t.nsecsElapsed() / 1e6, int(built.size()));
    std::printf("file: %s (%lld bytes, %d nodes)\n", qPrintable(fi.fileName()), static_cast<long long>(size), nodes);
    std::printf("LoadYAMLFile alone: %.1f ms; Matchdash load until the tree is filled: %.1f ms\n", bestLib / 1e6,
                bestForm / 1e6);
    std::printf("ratio (Matchdash load / LoadYAMLFile): %.2f (target: at most 2)\n",
                double(bestForm) / double(qMax<qint64>(1, bestLib)));
    return 0;
}
