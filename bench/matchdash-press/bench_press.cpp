// A 10 MB match file as Matchdash writes it (header, leading comments, 60,000 matches of every
// kind the panel edits, comments above some of them):
// - the whole press of Save on one match (rebuild, emit, write, the reload and the tree filled
//   again, the match shown) against LoadYAMLFile of the same file (target: at most 2);
// - the heap a loaded document holds (malloc's in-use bytes and the YAML library's node blocks,
//   before and after LoadYAMLFile) per byte of the file (target: at most 6): the generated file,
//   every file of the hub sample, a file of 20,000 two-line matches; the most heap in use while
//   a 50 MB file loads, per byte (target: at most 6); the same for the window's whole load.
#include "MdBench.h"
#include "MatchFileText.h"
#include "Metadata.h"
#include "YAMLPool.h"
#include "fError.h"
#include "fmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <QDirIterator>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// The bytes operator new holds (malloc's chunks with their headers), for the most heap in use
// while a file loads; the peak is followed while gPeakWatch is set.
namespace {
std::atomic<std::size_t> gNewBytes{0};
std::atomic<std::size_t> gPeak{0};
std::atomic<bool> gPeakWatch{false};

std::size_t ChunkOf(void *p) { return malloc_usable_size(p) + sizeof(std::size_t); }

void NotePeak()
{
    const std::size_t now = gNewBytes.load(std::memory_order_relaxed) + Orvane::YAML::NodePool::BytesInUse();
    if (now > gPeak.load(std::memory_order_relaxed))
        gPeak.store(now, std::memory_order_relaxed);
}
} // namespace

void *operator new(std::size_t n)
{
    void *p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    gNewBytes.fetch_add(ChunkOf(p), std::memory_order_relaxed);
    if (gPeakWatch.load(std::memory_order_relaxed))
        NotePeak();
    return p;
}
void operator delete(void *p) noexcept
{
    if (!p)
        return;
    gNewBytes.fetch_sub(ChunkOf(p), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept { operator delete(p); }

namespace {

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + Orvane::YAML::NodePool::BytesInUse();
}

// The most heap in use while the file loads, above what was in use before.
std::size_t PeakOfLoad(const std::string &path)
{
    const std::size_t before = gNewBytes.load() + Orvane::YAML::NodePool::BytesInUse();
    gPeak = before;
    gPeakWatch = true;
    {
        auto doc = Orvane::YAML::LoadYAMLFile(path);
        NotePeak();
        gPeakWatch = false;
    }
    return gPeak - before;
}

// A file of many short matches, each of two lines.
std::string ShortMatchesText(int count)
{
    std::string s = "matches:\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        s += "  - trigger: \":t" + n + "\"\n    replace: \"r" + n + "\"\n";
    }
    return s;
}

bool WriteText(const QString &path, const std::string &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size());
}


} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Bench::PrepareMatchdashHome(home);

    const QString folder = home.filePath(QStringLiteral("match"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("bench.yml"));
    const std::string text = Bench::MatchFileText(10u * 1024 * 1024);
    {
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return 1;
    }
    metadata::WriteFiles({QStringLiteral("bench.yml")}, QDir(folder).filePath(metadata::FileName));
    const std::string nativePath = QFile::encodeName(target).toStdString();

    // Memory of a loaded document: the generated file, and the largest file of the hub sample.
    auto heapOfLoad = [](const std::string &path) {
        const std::size_t before = HeapInUse();
        auto doc = Orvane::YAML::LoadYAMLFile(path);
        return HeapInUse() - before;
    };
    const std::size_t docBytes = heapOfLoad(nativePath);
    qint64 hubSize = -1;
    const QString hub = Bench::LargestHubSample(&hubSize);
    const std::size_t hubBytes = hub.isEmpty() ? 0 : heapOfLoad(QFile::encodeName(hub).toStdString());

    // every file of the hub sample the library reads: the highest figure and the files above 6
    struct THubFigure {
        double PerByte;
        QString Name;
    };
    std::vector<THubFigure> hubFigures;
    QDirIterator hubFiles(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {QStringLiteral("*.yml")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (hubFiles.hasNext()) {
        const QFileInfo fi(hubFiles.nextFileInfo());
        if (fi.size() < 4096) // a few matches: the figure says little there
            continue;
        try {
            const std::size_t bytes = heapOfLoad(QFile::encodeName(fi.absoluteFilePath()).toStdString());
            // packages/<name>/<version>/<file>: the package's name
            hubFigures.push_back({double(bytes) / double(fi.size()), QFileInfo(fi.absolutePath()).dir().dirName()});
        } catch (const std::exception &) {
            // the library refuses this file: nothing loaded, no figure
        }
    }
    std::sort(hubFigures.begin(), hubFigures.end(), [](const THubFigure &a, const THubFigure &b) { return a.PerByte > b.PerByte; });

    const QString shortPath = QDir(folder).filePath(QStringLiteral("short.yml"));
    const std::string shortText = ShortMatchesText(20000);
    if (!WriteText(shortPath, shortText))
        return 1;
    const std::size_t shortBytes = heapOfLoad(QFile::encodeName(shortPath).toStdString());

    const QString bigPath = QDir(folder).filePath(QStringLiteral("big.yml"));
    std::size_t bigSize = 0, bigPeak = 0, bigAfter = 0;
    {
        const std::string bigText = Bench::MatchFileText(50u * 1024 * 1024);
        bigSize = bigText.size();
        if (!WriteText(bigPath, bigText))
            return 1;
    }
    bigPeak = PeakOfLoad(QFile::encodeName(bigPath).toStdString());
    bigAfter = heapOfLoad(QFile::encodeName(bigPath).toStdString());
    QFile::remove(bigPath);
    QFile::remove(shortPath);

    TfError viewer(TErrorViewerProgram::Matchdash);
    TfMain w;
    w.WriteSleep = [](int) {};
    w.ActiveFlr = folder;
    w.RefillFileList();
    if (!Bench::SelectListedFile(w, QStringLiteral("bench.yml")))
        return 1;
    const std::size_t beforeForm = HeapInUse();
    w.LVFileDblClickToNode(nullptr, 0, true);
    const std::size_t formBytes = HeapInUse() - beforeForm;
    const int nodes = w.TVTgr->topLevelItemCount();
    if (nodes == 0)
        return 1;

    const int rounds = 5;
    qint64 bestPress = -1, bestLib = -1;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        auto doc = Orvane::YAML::LoadYAMLFile(nativePath);
        const qint64 lib = t.nsecsElapsed();
        doc.reset();
        // one match of the middle, edited as the user does, then Save
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(nodes / 2 + r));
        w.MemoRepl->setPlainText(QStringLiteral("Changed in round %1").arg(r));
        t.restart();
        if (!w.BBMtch3SaveClickToNode(nullptr, 0, false))
            return 1;
        const qint64 press = t.nsecsElapsed();
        if (w.TVTgr->topLevelItemCount() != nodes)
            return 1;
        bestLib = bestLib < 0 ? lib : qMin(bestLib, lib);
        bestPress = bestPress < 0 ? press : qMin(bestPress, press);
    }
    std::printf("file: %zu bytes, %d matches\n", text.size(), nodes);
    std::printf("LoadYAMLFile: %.1f ms; whole Save press of one match (with its reload): %.1f ms\n", bestLib / 1e6,
                bestPress / 1e6);
    std::printf("ratio (Save press / LoadYAMLFile): %.2f (target: at most 2)\n",
                double(bestPress) / double(qMax<qint64>(1, bestLib)));
    std::printf("loaded document: %.2f bytes of heap per byte of the file (target: at most 6)\n",
                double(docBytes) / double(text.size()));
    if (hubSize > 0)
        std::printf("loaded document of %s (%lld bytes): %.2f bytes of heap per byte of the file\n",
                    qPrintable(QFileInfo(hub).fileName()), static_cast<long long>(hubSize),
                    double(hubBytes) / double(hubSize));
    if (!hubFigures.empty()) {
        const auto above = std::count_if(hubFigures.begin(), hubFigures.end(), [](const THubFigure &f) { return f.PerByte > 6; });
        std::printf("hub sample, %zu files of 4 KiB or more: at most %.2f bytes of heap per byte (%s), %lld above 6\n",
                    hubFigures.size(), hubFigures.front().PerByte, qPrintable(hubFigures.front().Name),
                    static_cast<long long>(above));
        for (std::size_t i = 0; i < hubFigures.size() && i < 5; ++i)
            std::printf("  %-32s %.2f\n", qPrintable(hubFigures[i].Name), hubFigures[i].PerByte);
    }
    std::printf("20,000 two-line matches (%zu bytes): %.2f bytes of heap per byte of the file (target: at most 6)\n",
                shortText.size(), double(shortBytes) / double(shortText.size()));
    std::printf("50 MB file (%zu bytes): %.2f bytes of heap per byte after the load, at most %.2f during it (target: at most 6)\n",
                bigSize, double(bigAfter) / double(bigSize), double(bigPeak) / double(bigSize));
    std::printf("window's whole load (document, tree, panel): %.2f bytes of heap per byte of the file\n",
                double(formBytes) / double(text.size()));
    return 0;
}
