// Matchdash's trigger search over every match file of the hub sample (laid out in one folder, as
// the active folder is searched without subfolders), against `grep -rlF` of the same text in the
// same folder. Prints the ratio for each text (target: at most 3).
#include "MdBench.h"
#include "TriggerSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

// Each case runs five rounds, timing grep and then the trigger search in each, and keeps the
// fastest time of each tool, so a slow first run such as a cold disk cache does not set the
// figure.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // grep is looked up on PATH; without it there is no peer to compare against, so the run exits
    // with 1 before copying anything.
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (grep.isEmpty()) {
        std::fprintf(stderr, "grep not found\n");
        return 1;
    }
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("match"));
    QDir().mkpath(folder);
    const QString sample = QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
    QDirIterator it(sample, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    qint64 bytes = 0;
    while (it.hasNext()) {
        const QFileInfo fi(it.nextFileInfo());
        // The path relative to the sample, with slashes turned to underscores, e.g.
        // "packages/a/1/package.yml" becomes "packages_a_1_package.yml", so every file sits
        // directly in the one folder.
        QString name = QDir(sample).relativeFilePath(fi.absoluteFilePath());
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        QFile::copy(fi.absoluteFilePath(), QDir(folder).filePath(name));
        ++files;
        bytes += fi.size();
    }
    std::printf("folder: %d files, %lld bytes\n", files, static_cast<long long>(bytes));

    const struct
    {
        const char *text;
        bool caseSensitive;
    } cases[] = {{":date", false}, {"hello", false}, {"ing", false}, {":Sig", true}};
    const int rounds = 5;
    for (const auto &c : cases) {
        const QString phrase = QString::fromUtf8(c.text);
        qint64 bestOurs = -1, bestGrep = -1;
        qsizetype hits = 0, grepHits = 0;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            QProcess p;
            // "--" ends grep's options, so a phrase starting with '-' is read as text; -l prints
            // each matching file's path once.
            QStringList args{c.caseSensitive ? QStringLiteral("-rlF") : QStringLiteral("-rliF"), QStringLiteral("--"),
                             phrase, folder};
            p.start(grep, args);
            p.waitForFinished(60000);
            const QByteArray out = p.readAllStandardOutput();
            const qint64 g = t.nsecsElapsed();
            // With -l, one output line per file, so the line count is the number of files holding
            // the phrase.
            grepHits = out.count('\n');
            t.restart();
            // The size of the result is compared with grep's file count as files hit.
            hits = triggersearch::SearchFolder(folder, phrase, {c.caseSensitive, false}).size();
            const qint64 ours = t.nsecsElapsed();
            // -1 means no round has been timed yet; after that the smaller time is kept.
            bestGrep = bestGrep < 0 ? g : qMin(bestGrep, g);
            bestOurs = bestOurs < 0 ? ours : qMin(bestOurs, ours);
        }
        std::printf("\"%s\"%s: grep -rl%sF %.1f ms (%lld files hold it); trigger search %.1f ms (%lld files hit)\n",
                    c.text, c.caseSensitive ? " (case sensitive)" : "", c.caseSensitive ? "" : "i", bestGrep / 1e6,
                    static_cast<long long>(grepHits), bestOurs / 1e6, static_cast<long long>(hits));
        std::printf("ratio (trigger search / grep): %.2f (target: at most 3)\n",
                    double(bestOurs) / double(qMax<qint64>(1, bestGrep)));
    }
    return 0;
}
