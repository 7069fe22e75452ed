// A zip backup of a generated match folder (more than 500 MB: one file of 100 MB, thirteen of
// 30 MB and two hundred small ones in a subfolder) made as the programs make it (FolderBackup
// with its progress on a thread of its own) against `zip -r` of the same folder, each in a
// process of its own, interleaved for a few rounds; the best round of each counts. Prints the
// time ratio (target: at most 1.5) and the peak resident memory of each, with the backup's
// above the largest file (target: a few MB).
//
//   bench_backup [folder [rounds]]   a folder of one's own instead of the generated one
#include "MatchFileGen.h"

#include "FolderBackup.h"
#include "Zipper.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A field of this process's status, in kB.
long StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct Run
{
    double seconds = -1;
    long peakKb = -1;
    bool ok = false;
};

// Runs argv (in folder, when given) and waits for it: its time and its peak resident memory.
Run Spawn(const std::vector<QByteArray> &args, const QByteArray &folder = QByteArray())
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0)
            ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return run;
    int status = 0;
    struct rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The backup side, in a process of its own: the match files of folder and its subfolders into
// archive, as Matchsmith's backup command makes it.
int Backup(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What the process holds before the backup starts, for the figure above it.
    {
        QFile start(QString::fromLocal8Bit(argv[3]) + QStringLiteral(".start"));
        if (start.open(QIODevice::WriteOnly))
            start.write(QByteArray::number(qlonglong(StatusKb("VmRSS:"))));
    }
    Zipper zipper;
    try {
        zipper.setFileName(QString::fromLocal8Bit(argv[3]));
        zipper.setBaseDirectory(QString::fromLocal8Bit(argv[2]));
        zipper.setStoreOptions(Zipper::StoreOptions::Recurse);
        zipper.open(Zipper::OpenMode::Replace);
        const FolderBackup::TOutcome outcome = FolderBackup::Run(
            nullptr, zipper, {{QStringLiteral("*.yml")}, {}, QStringLiteral("YML file backup from the bench")});
        if (outcome != FolderBackup::TOutcome::Written)
            return 2;
    } catch (const ZipError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return zipper.report().PassedOver.isEmpty() ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--backup")
        return Backup(argc, argv);

    QTemporaryDir tmp;
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("match"));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    if (argc <= 1) {
        QDir().mkpath(folder + QStringLiteral("/small"));
        std::printf("generating the match folder ...\n");
        std::fflush(stdout);
        bool ok = Bench::WriteMatchFile(folder + QStringLiteral("/large.yml"), 100LL << 20, 1) > 0;
        for (int i = 0; ok && i < 13; ++i)
            ok = Bench::WriteMatchFile(folder + QStringLiteral("/part%1.yml").arg(i, 2, 10, QLatin1Char('0')), 30LL << 20,
                                       uint32_t(100 + i))
                 > 0;
        for (int i = 0; ok && i < 200; ++i)
            ok = Bench::WriteMatchFile(folder + QStringLiteral("/small/m%1.yml").arg(i, 3, 10, QLatin1Char('0')),
                                       200LL << 10, uint32_t(1000 + i))
                 > 0;
        if (!ok) {
            std::fprintf(stderr, "the match folder cannot be written in %s\n", qPrintable(folder));
            return 1;
        }
    }
    qint64 bytes = 0, largest = 0;
    int files = 0;
    QDirIterator it(folder, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const qint64 size = QFileInfo(it.next()).size();
        bytes += size;
        largest = std::max(largest, size);
        ++files;
    }
    if (files == 0) {
        std::fprintf(stderr, "no *.yml files in %s\n", qPrintable(folder));
        return 1;
    }
    const QByteArray out = QFile::encodeName(tmp.filePath(QStringLiteral("out")));
    QDir().mkpath(QString::fromLocal8Bit(out));
    const QByteArray zipArchive = out + "/zip-r.zip";
    const QByteArray ourArchive = out + "/backup.zip";

    Run bestZip, bestOurs;
    long startKb = 0; // the backup process before its work (Qt and the libraries)
    bestZip.seconds = bestOurs.seconds = std::numeric_limits<double>::max();
    for (int r = 0; r < rounds; ++r) {
        ::unlink(zipArchive.constData());
        const Run zip = Spawn({"zip", "-r", "-q", zipArchive, "."}, QFile::encodeName(folder));
        ::unlink(ourArchive.constData());
        const Run ours = Spawn({QByteArray(argv[0]), "--backup", QFile::encodeName(folder), ourArchive});
        if (!zip.ok || !ours.ok) {
            std::fprintf(stderr, "a side failed: zip -r %s, backup %s\n", zip.ok ? "ok" : "failed",
                         ours.ok ? "ok" : "failed");
            return 1;
        }
        std::printf("round %d: zip -r %.2f s, backup %.2f s\n", r + 1, zip.seconds, ours.seconds);
        std::fflush(stdout);
        if (zip.seconds < bestZip.seconds)
            bestZip = zip;
        if (ours.seconds < bestOurs.seconds)
            bestOurs = ours;
        QFile start(QString::fromLocal8Bit(ourArchive) + QStringLiteral(".start"));
        if (start.open(QIODevice::ReadOnly))
            startKb = std::max(startKb, start.readAll().toLong());
    }
    const double mb = 1024.0 * 1024.0;
    std::printf("folder: %d match files, %.1f MB, the largest %.1f MB\n", files, double(bytes) / mb, double(largest) / mb);
    std::printf("archives: zip -r %.1f MB, backup %.1f MB\n", double(QFileInfo(QString::fromLocal8Bit(zipArchive)).size()) / mb,
                double(QFileInfo(QString::fromLocal8Bit(ourArchive)).size()) / mb);
    std::printf("zip -r: %.2f s, peak memory %.1f MB\n", bestZip.seconds, double(bestZip.peakKb) / 1024);
    std::printf("backup: %.2f s, ratio %.2f (target <= 1.5)\n", bestOurs.seconds, bestOurs.seconds / bestZip.seconds);
    std::printf("backup peak memory: %.1f MB, of which %.1f MB before the work began (Qt and the libraries);\n"
                "  the work's own: %.1f MB, %.1f MB above the largest file (target: a few MB)\n",
                double(bestOurs.peakKb) / 1024, double(startKb) / 1024, double(bestOurs.peakKb - startKb) / 1024,
                double(bestOurs.peakKb - startKb) / 1024 - double(largest) / mb);
    return 0;
}
