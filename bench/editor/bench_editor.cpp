// Matchsmith's documents: opening the largest match file of the hub sample
// into a tab (until the text is shown and highlighted) against reading the
// same bytes into a bare QScintilla editor with the same lexer and the wrap the tab ended up
// with (each side's wrap printed); and find in files over the whole
// sample against `grep -rlF` of the same phrase. Each figure is printed as a
// ratio against its peer, measured in the same run (median of several runs).
#include "Median.h"
#include "DM.h"
#include "EditorBench.h"
#include "FindFile.h"
#include "Lexers.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fMain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    QApplication app(argc, argv);

    const QString sample = QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
    const QString big = largestSampleFile(sample);
    if (big.isEmpty()) {
        std::fprintf(stderr, "no sample files under %s\n", qPrintable(sample));
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    // --- opening into a tab ---------------------------------------------------
    // With the default settings (word wrap on, which makes the editor lay out
    // and so style the whole text, up to the size above which a tab shows its
    // file unwrapped) and with word wrap off. The bare editor wraps and
    // colours as the tab does, so the figure is what our frame adds.
    const QString ini = home.path() + QStringLiteral("/Matchsmith.ini");
    TDM dm;
    std::unique_ptr<TfMain> window;
    for (const bool wrap : {true, false}) {
        {
            QFile f(ini);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(QStringLiteral("[ComponentProps]\nActiveFolder=%1\nWordWrapLines=%2\n")
                            .arg(home.path())
                            .arg(wrap ? 1 : 0)
                            .toUtf8());
        }
        window.reset();
        window = std::make_unique<TfMain>(ini, QStringList{QStringLiteral("Matchsmith")});
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();

        // The unwrapped open takes some tens of milliseconds: more runs keep its median steady
        // on a loaded machine.
        const int openRuns = wrap ? runs : 3 * runs;
        std::vector<double> open, bare;
        Bench::TLook tabLook, bareLook;
        for (int i = 0; i < openRuns; ++i) {
            // The bare editor is set up as the tab ended up: a file above the wrap limit opens
            // unwrapped whatever the setting, and the peer then shows it unwrapped too.
            QsciScintilla editor;
            open.push_back(timeMs([&] {
                TfEdit *f = window->OpenFile(big);
                Bench::ShowAndStyle(f->Memo1);
            }));
            tabLook = Bench::LookOf(window->AFrame()->Memo1);
            Bench::SetLook(&editor, tabLook);
            bareLook = Bench::LookOf(&editor);
            window->CloseFrame(window->AFrame());

            editor.resize(1000, 700);
            editor.show();
            QApplication::processEvents();
            bare.push_back(timeMs([&] {
                QFile f(big);
                if (!f.open(QIODevice::ReadOnly))
                    return;
                editor.setText(QString::fromUtf8(f.readAll()));
                Bench::ShowAndStyle(&editor);
            }));
        }
        const double openMs = Bench::Median(open), bareMs = Bench::Median(bare);
        std::printf("open %s (%lld bytes) into a tab, word wrap setting %s: %.1f ms (tab: %s); bare QScintilla (%s): "
                    "%.1f ms; ratio %.2f (target <= 1.5)\n",
                    qPrintable(QFileInfo(big).fileName()), QFileInfo(big).size(), wrap ? "on" : "off", openMs,
                    Bench::LookName(tabLook).constData(), Bench::LookName(bareLook).constData(), bareMs,
                    bareMs > 0 ? openMs / bareMs : 0.0);
    }

    // --- find in files ------------------------------------------------------------
    const QString phrase = QStringLiteral("trigger: \":");
    FindFile *find = window->FindFileComp();
    std::vector<double> ours, grep;
    int hits = 0, grepHits = 0;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(timeMs([&] {
            find->setFileMask(QStringLiteral("*.yml"));
            find->setFilters({QStringLiteral("*.*~*")});
            find->setLocation(sample);
            find->setSubfolders(true);
            find->setPhrase(phrase);
            find->setCaseSensitive(true);
            find->setWholeWord(false);
            find->execute();
        }));
        hits = window->LVFind->count();
        grep.push_back(timeMs([&] {
            QProcess p;
            p.start(QStringLiteral("grep"), {QStringLiteral("-rlF"), QStringLiteral("--include=*.yml"), phrase, sample});
            p.waitForFinished(-1);
            grepHits = int(p.readAllStandardOutput().count('\n'));
        }));
    }
    const double oursMs = Bench::Median(ours), grepMs = Bench::Median(grep);
    std::printf("find in files over the sample (%d hits, grep %d): %.1f ms; grep -rlF: %.1f ms; ratio %.2f (target <= 3)\n",
                hits, grepHits, oursMs, grepMs, grepMs > 0 ? oursMs / grepMs : 0.0);

    // --- find in files, every file of a 5,000-file folder a hit ---------------------
    {
        QTemporaryDir many;
        for (int i = 0; i < 5000; ++i) {
            QFile f(many.filePath(QStringLiteral("m%1.yml").arg(i, 4, 10, QLatin1Char('0'))));
            if (f.open(QIODevice::WriteOnly))
                f.write(QStringLiteral("matches:\n  - trigger: \":t%1\"\n    replace: \"text %1\"\n").arg(i).toUtf8());
        }
        std::vector<double> all, allGrep;
        int allHits = 0, allGrepHits = 0;
        for (int i = 0; i < runs; ++i) {
            all.push_back(timeMs([&] {
                find->setLocation(many.path());
                find->setSubfolders(false);
                find->execute();
                QApplication::processEvents();
            }));
            allHits = window->LVFind->count();
            allGrep.push_back(timeMs([&] {
                QProcess p;
                p.start(QStringLiteral("grep"), {QStringLiteral("-rlF"), QStringLiteral("--include=*.yml"), phrase, many.path()});
                p.waitForFinished(-1);
                allGrepHits = int(p.readAllStandardOutput().count('\n'));
            }));
        }
        const double a = Bench::Median(all), g = Bench::Median(allGrep);
        std::printf("find in files, 5,000 files all hits (%d hits, grep %d): %.1f ms; grep -rlF: %.1f ms; ratio %.2f (target <= 3)\n",
                    allHits, allGrepHits, a, g, g > 0 ? a / g : 0.0);
    }

    // --- a 50 MB text in a tab, opened from a file and set as a tool's result ----------
    {
        QByteArray chunk;
        {
            QFile f(big);
            if (f.open(QIODevice::ReadOnly))
                chunk = f.readAll();
        }
        QByteArray bigText;
        bigText.reserve(52 * 1024 * 1024);
        bigText += "matches:\n";
        int n = 0;
        while (bigText.size() < 50 * 1024 * 1024)
            bigText += "  - trigger: \":t" + QByteArray::number(n++) + "\"\n    replace: \"a line of replacement text, "
                       "with some words in it\"\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big50.yml"));
        {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bigText);
        }
        const QString text = QString::fromUtf8(bigText);
        auto rssKb = [] {
            QFile f(QStringLiteral("/proc/self/statm"));
            if (!f.open(QIODevice::ReadOnly))
                return 0L;
            const QList<QByteArray> v = f.readAll().split(' ');
            return v.size() > 1 ? v[1].toLong() * 4 : 0L;
        };
        // After the text is shown: how long the window stays busy (events still to handle).
        auto settle = [] {
            QElapsedTimer t;
            t.start();
            QApplication::processEvents();
            return double(t.nsecsElapsed()) / 1e6;
        };
        for (int mode = 0; mode < 2; ++mode) {
            const long before = rssKb();
            double shownMs = timeMs([&] {
                SyntaxMemo *memo = nullptr;
                if (mode == 0) {
                    memo = window->OpenFile(path)->Memo1;
                } else {
                    // As a YAML tool puts its result into its new tab.
                    TfEdit *f = window->actNewFileExecute();
                    f->SetToolText(text);
                    memo = f->Memo1;
                }
                Bench::ShowAndStyle(memo);
            });
            const double afterMs = settle();
            const long ours = rssKb() - before;
            const Bench::TLook tabLook = Bench::LookOf(window->AFrame()->Memo1);
            window->CloseFrame(window->AFrame());
            QApplication::processEvents();

            const long bareBefore = rssKb();
            double bareMs = 0;
            {
                QsciScintilla editor;
                Bench::SetLook(&editor, tabLook);
                editor.resize(1000, 700);
                editor.show();
                QApplication::processEvents();
                bareMs = timeMs([&] {
                    if (mode == 0) {
                        QFile f(path);
                        if (f.open(QIODevice::ReadOnly))
                            editor.setText(QString::fromUtf8(f.readAll()));
                    } else {
                        editor.setText(text);
                    }
                    Bench::ShowAndStyle(&editor);
                });
                const long bare = rssKb() - bareBefore;
                std::printf("50 MB text %s (tab: %s): %.0f ms, then %.0f ms busy, %ld MB; bare QScintilla (%s): "
                            "%.0f ms, %ld MB; ratio time %.2f, memory %.2f (target <= 2)\n",
                            mode == 0 ? "opened in a tab" : "set in a new tab as a tool's result",
                            Bench::LookName(tabLook).constData(), shownMs, afterMs, ours / 1024,
                            Bench::LookName(Bench::LookOf(&editor)).constData(), bareMs, bare / 1024, bareMs > 0 ? shownMs / bareMs : 0.0, bare > 0 ? double(ours) / bare : 0.0);
            }
            QApplication::processEvents();
        }
    }
    return 0;
}
