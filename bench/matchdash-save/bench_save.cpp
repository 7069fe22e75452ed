// Matchdash saving one match of the largest file of the hub sample (rebuild from the panel,
// emit, write), against LoadYAMLFile alone on the same file. Prints the ratio (target: at most 2).
#include "MdPaths.h"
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
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    mdpaths::SetSettingsFile(home.filePath(QStringLiteral("Matchdash.ini")));
    mdpaths::SetProgramFolder(home.path());
    QFile ini(home.filePath(QStringLiteral("Matchdash.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[ComponentProps]\nShowStartAdvice=0\n");
    ini.close();

    QString largest;
    qint64 size = -1;
    QDirIterator it(QStringLiteral(MS_SHARED_DATA_DIR "/espanso-hub-sample"), {QStringLiteral("*.yml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.nextFileInfo());
        if (fi.size() > size) {
            size = fi.size();
            largest = fi.absoluteFilePath();
        }
    }
    if (largest.isEmpty()) {
        std::fprintf(stderr, "no hub sample file found\n");
        return 1;
    }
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
    const auto items = w.LVFile->findItems(QStringLiteral("bench.yml"), Qt::MatchExactly);
    if (items.isEmpty())
        return 1;
    w.LVFile->setCurrentItem(items.first());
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
