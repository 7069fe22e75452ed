// Matchdash saving one match of the largest file of the hub sample (rebuild from the panel,
// emit, write), against LoadYAMLFile alone on the same file. Prints the ratio (target: at most 2).
#include "MdBench.h"
#include "Metadata.h"
#include "fError.h"
#include "fmMain.h"

#include <QApplication>
#include <QDir>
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
    Bench::PrepareMatchdashHome(home);

    qint64 size = -1;
    const QString largest = Bench::LargestHubSample(&size);
    if (largest.isEmpty())
        return 1;
    // A private copy, listed as written by Matchdash, is what the saves write.
    const QString folder = home.filePath(QStringLiteral("match"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("bench.yml"));
    QFile::copy(largest, target);
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    metadata::WriteFiles({QStringLiteral("bench.yml")}, QDir(folder).filePath(metadata::FileName));

    TfError viewer(TErrorViewerProgram::Matchdash);
    TfMain w;
    w.WriteSleep = [](int) {};
    w.ActiveFlr = folder;
    w.RefillFileList();
    if (!Bench::SelectListedFile(w, QStringLiteral("bench.yml")))
        return 1;
    w.LVFileDblClickToNode(nullptr, 0, true);
    if (w.TVTgr->topLevelItemCount() == 0)
        return 1;

    const int rounds = 5;
    qint64 bestSave = -1, bestLib = -1;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        auto doc = Orvane::YAML::LoadYAMLFile(QFile::encodeName(target).toStdString());
        const qint64 lib = t.nsecsElapsed();
        doc.reset();
        t.restart();
        if (!w.BBMtch3SaveClickToNode(nullptr, 0, true)) // the reload is not part of the save
            return 1;
        const qint64 save = t.nsecsElapsed();
        bestLib = bestLib < 0 ? lib : qMin(bestLib, lib);
        bestSave = bestSave < 0 ? save : qMin(bestSave, save);
    }
    std::printf("file: %s (%lld bytes, %d nodes)\n", qPrintable(QFileInfo(largest).fileName()), static_cast<long long>(size),
                w.TVTgr->topLevelItemCount());
    std::printf("LoadYAMLFile alone: %.1f ms; Matchdash save of one match: %.1f ms\n", bestLib / 1e6, bestSave / 1e6);
    std::printf("ratio (Matchdash save / LoadYAMLFile): %.2f (target: at most 2)\n",
                double(bestSave) / double(qMax<qint64>(1, bestLib)));
    return 0;
}
