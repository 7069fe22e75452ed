// Matchdash sorting the largest file of the hub sample that its YAML library reads, by kind with
// the default priorities: the sort and the write of the sorted file, against LoadYAMLFile alone on
// the same file. Prints the ratio (target: at most 2), and the whole command with its reload.
#include "MatchSort.h"
#include "MdBench.h"
#include "MdPaths.h"
#include "Metadata.h"
#include "fError.h"
#include "fmMain.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

using namespace Orvane::YAML;

namespace {

// The largest .yml file of the sample whose `matches` Matchdash's library reads.
QString LargestReadable(qint64 *size)
{
    QString largest;
    *size = -1;
    QDirIterator it(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {QStringLiteral("*.yml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.nextFileInfo());
        if (fi.size() <= *size)
            continue;
        try {
            const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(fi.absoluteFilePath()).toStdString());
            const IYAMLValuePtr root = doc->GetRoot();
            if (!root->IsMapping() || !root->AsMapping()->ContainsKey("matches") || !root->GetValue("matches")->IsSequence())
                continue;
        } catch (...) {
            continue;
        }
        *size = fi.size();
        largest = fi.absoluteFilePath();
    }
    return largest;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Bench::PrepareMatchdashHome(home);
    {
        QFile ini(mdpaths::SettingsFile());
        if (ini.open(QIODevice::Append))
            ini.write("[Sort]\nSortTypes=1\n");
    }

    qint64 size = -1;
    const QString largest = LargestReadable(&size);
    if (largest.isEmpty()) {
        std::fprintf(stderr, "no readable hub sample file found\n");
        return 1;
    }
    const QString folder = home.filePath(QStringLiteral("match"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("bench.yml"));
    metadata::WriteFiles({}, QDir(folder).filePath(metadata::FileName));

    TfError viewer(TErrorViewerProgram::Matchdash);
    TfMain w;
    w.WriteSleep = [](int) {};
    w.ActiveFlr = folder;
    // Each round starts from the unsorted file, loaded as a double click does (untimed).
    auto fresh = [&] {
        QFile::remove(target);
        QFile::copy(largest, target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        metadata::WriteFiles({QStringLiteral("bench.yml")}, QDir(folder).filePath(metadata::FileName));
        w.RefillFileList();
        Bench::SelectListedFile(w, QStringLiteral("bench.yml"));
        w.LVFileDblClickToNode(nullptr, 0, true);
        return w.TVTgr->topLevelItemCount() > 0;
    };

    const int rounds = 5;
    qint64 bestLib = -1, bestSort = -1, bestCommand = -1, bestSortAlone = -1;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        auto doc = LoadYAMLFile(QFile::encodeName(largest).toStdString());
        const qint64 lib = t.nsecsElapsed();
        doc.reset();

        // the command's sort and write, as iSortFileClick runs them
        if (!fresh())
            return 1;
        t.restart();
        matchsort::SortMatches(w.FLoaded.Doc->GetRoot()->GetValue("matches")->AsSequence(),
                               matchsort::ReadSortSettings(mdpaths::SettingsFile()));
        const qint64 sortAlone = t.nsecsElapsed();
        w.SaveYamlDocument(target);
        const qint64 sort = t.nsecsElapsed();

        // the whole command, with the reload of the sorted file into the tree
        if (!fresh())
            return 1;
        t.restart();
        w.iSortFileClick();
        const qint64 command = t.nsecsElapsed();

        bestLib = bestLib < 0 ? lib : qMin(bestLib, lib);
        bestSort = bestSort < 0 ? sort : qMin(bestSort, sort);
        bestSortAlone = bestSortAlone < 0 ? sortAlone : qMin(bestSortAlone, sortAlone);
        bestCommand = bestCommand < 0 ? command : qMin(bestCommand, command);
    }
    std::printf("file: %s (%lld bytes, %d nodes)\n", qPrintable(QFileInfo(largest).fileName()),
                static_cast<long long>(size), w.TVTgr->topLevelItemCount());
    std::printf("LoadYAMLFile alone: %.1f ms; sort and write: %.1f ms; whole command with reload: %.1f ms\n",
                bestLib / 1e6, bestSort / 1e6, bestCommand / 1e6);
    std::printf("the reordering alone: %.1f ms; the rest is the save of the document\n", bestSortAlone / 1e6);
    std::printf("ratio (sort and write / LoadYAMLFile): %.2f (target: at most 2)\n",
                double(bestSort) / double(qMax<qint64>(1, bestLib)));
    std::printf("ratio (whole command / LoadYAMLFile): %.2f\n", double(bestCommand) / double(qMax<qint64>(1, bestLib)));
    return 0;
}
