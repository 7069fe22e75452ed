// The about box: its three pages, the statistics of the four modes over fixture folders, and
// the acknowledgements with their licence texts.
#include "EditorTestEnv.h"
#include "../common/RawNames.h"

#include "SyntaxMemo.h"
#include "fAbt.h"
#include "fError.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QToolButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

class TestAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;
    std::unique_ptr<TfError> viewer;

    void file(const QString &rel, const QByteArray &text) const
    {
        const QString path = env->work(rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EditorTestEnv::writeFile(path, text);
    }

    // The fixture folder: the active folder with a subfolder, a packages folder under it, a
    // broken file, imports and files of two documents (the matches of both count).
    void writeFolders() const
    {
        file(QStringLiteral("a.yml"),
             "imports:\n  - ./lib/shared.yml\n  - \"" + env->work(QStringLiteral("lib/shared.yml")).toUtf8()
                 + "\"\n  - lib/other.yml\n  - ./lib/gone.yml\n  - ./notes.txt\n"
                   "matches:\n"
                   "  - trigger: \":a\"\n    replace: a\n"
                   "  - triggers: [\":b\", \":c\", \":d\"]\n    replace: b\n"
                   "  - regex: \":x(?P<n>\\\\d)\"\n    replace: x\n"
                   "  - trigger: \":f\"\n    form: \"[[v]]\"\n    vars:\n      - name: v\n        type: form\n"
                   "  - trigger: \":s\"\n    replace: \"{{o}}\"\n    vars:\n      - name: o\n        type: script\n"
                   "        params: {args: [python]}\n");
        file(QStringLiteral("b.yml"), "imports: not-a-list\nmatches: {trigger: odd}\n---\nmatches:\n  - trigger: \":b2\"\n    replace: b\n");
        file(QStringLiteral("broken.yml"), "matches:\n  - trigger: \":a\n    replace: [\n");
        file(QStringLiteral("lib/shared.yml"), "matches:\n  - trigger: \":l1\"\n    replace: l\n"
                                               "  - trigger: \":l2\"\n    replace: l\n");
        file(QStringLiteral("lib/other.yml"), "matches:\n  - regex: \"o+\"\n    replace: o\n---\nmatches:\n  - regex: \"p+\"\n    replace: p\n");
        file(QStringLiteral("packages/emoji/package.yml"), "matches:\n  - trigger: \":smile\"\n    replace: x\n"
                                                           "  - triggers: [\":p\", \":q\"]\n    replace: y\n"
                                                           "---\nmatches:\n  - trigger: \":wink\"\n    replace: w\n");
        file(QStringLiteral("mypackages/keep.yml"), "matches:\n  - trigger: \":k\"\n    replace: k\n");
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        viewer = std::make_unique<TfError>();
        fError = viewer.get();
    }
    void cleanup()
    {
        fError = nullptr;
        viewer.reset();
        env.reset();
    }

    void statsText_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("errors");
        QTest::newRow("active folder") << "iReChkActive"
                                       << "Stats for active folder:\n%W\nYML file count: 3\nStandard trigger count: 4\n"
                                          "Multi trigger count: 1\nRegex trigger count: 1\nTotal trigger count: 6\n"
                                          "Form count: 2\nScript count: 1"
                                       << 1;
        QTest::newRow("with subfolders") << "iReChkActivePlus"
                                         << "Stats for active folder and subfolders of:\n%W\n"
                                            "Packages subfolder has been excluded\nYML file count: 5\n"
                                            "Standard trigger count: 7\nMulti trigger count: 1\nRegex trigger count: 3\n"
                                            "Total trigger count: 11\nForm count: 2\nScript count: 1"
                                         << 1;
        QTest::newRow("imported files") << "iReChkImp"
                                        << "Stats for imported files:\nYML file count: 2\nStandard trigger count: 2\n"
                                           "Multi trigger count: 0\nRegex trigger count: 2\nTotal trigger count: 4\n"
                                           "Form count: 0\nScript count: 0\nImported file not found: %W/lib/gone.yml"
                                        << 1;
        QTest::newRow("packages folder") << "iReChkPkg"
                                         << "Stats for packages folder:\n%W/packages\nYML file count: 1\n"
                                            "Standard trigger count: 2\nMulti trigger count: 1\nRegex trigger count: 0\n"
                                            "Total trigger count: 3\nForm count: 0\nScript count: 0"
                                         << 0;
    }
    void statsText()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(int, errors);
        writeFolders();
        auto w = env->window();
        w->emDirMnu.Directory = env->work(QStringLiteral("packages"));
        TfAbt dlg(w.get());
        dlg.PgCtrlAbt->setCurrentIndex(1);
        dlg.show();
        dlg.findChild<QAction *>(mode)->trigger();
        QCOMPARE(dlg.MemoStats->toPlainText(), QString(text).replace(QStringLiteral("%W"), env->work()));
        QCOMPARE(!dlg.PopError->isHidden(), errors > 0);
        if (errors > 0) {
            QCOMPARE(fError->StatusMsg(), QStringLiteral("YAML parser error encountered in match file"));
            QVERIFY(fError->ErrorText().startsWith(QStringLiteral("YAML parser error on loading file:\r\n")
                                                   + env->work(QStringLiteral("broken.yml"))));
        }
    }

    // A file or folder whose name is not UTF-8 is counted in every mode that walks folders.
    void statsRawByteNames_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("rel");
        for (const QByteArray &b : rawnames::byteSequences()) {
            const QByteArray tag = b.toPercentEncoding();
            QTest::newRow("active folder, file " + tag) << "iReChkActive" << b + ".yml";
            QTest::newRow("subfolders, file " + tag) << "iReChkActivePlus" << "sub/" + b + ".yml";
            QTest::newRow("subfolders, folder " + tag) << "iReChkActivePlus" << b + "/x.yml";
            QTest::newRow("packages, folder " + tag) << "iReChkPkg" << "packages/" + b + "/package.yml";
        }
    }
    void statsRawByteNames()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, rel);
        QVERIFY(rawnames::writeFile(QFile::encodeName(env->work()) + '/' + rel,
                                    "matches:\n  - trigger: \":raw\"\n    replace: r\n"));
        auto w = env->window();
        w->emDirMnu.Directory = env->work(QStringLiteral("packages"));
        TfAbt dlg(w.get());
        dlg.PgCtrlAbt->setCurrentIndex(1);
        dlg.show();
        dlg.findChild<QAction *>(mode)->trigger();
        const QString text = dlg.MemoStats->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("\nYML file count: 1\nStandard trigger count: 1\n")), qPrintable(text));
        QVERIFY(dlg.PopError->isHidden());
    }

    // The About page names the licence the program is under (the LICENSE file: GPL 3).
    void aboutNamesTheLicence()
    {
        auto w = env->window();
        TfAbt dlg(w.get());
        dlg.show();
        QCOMPARE(dlg.Comments->text(), QStringLiteral("Free software editor and utility for Espanso, under the GNU "
                                                      "General Public License version 3 or later"));
        QVERIFY(!dlg.Comments->text().contains(QStringLiteral("Freeware")));
    }

    // The Recheck button is drawn as hovered only while the pointer is over it, also after its
    // menu closed with the pointer elsewhere.
    void recheckButtonNotHoveredAfterMenu()
    {
        auto w = env->window();
        TfAbt dlg(w.get());
        dlg.PgCtrlAbt->setCurrentIndex(1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QToolButton *b = dlg.BtnReChk;
        QVERIFY(b && b->menu());
        for (const bool over : {false, true}) {
            QCursor::setPos(over ? b->mapToGlobal(b->rect().center()) : dlg.mapToGlobal(QPoint(dlg.width() / 2, 5)));
            b->setAttribute(Qt::WA_UnderMouse, !over);
            emit b->menu()->aboutToHide();
            QApplication::processEvents();
            QCOMPARE(b->testAttribute(Qt::WA_UnderMouse), over);
        }
    }

    void emptyFolderCountsNothing()
    {
        auto w = env->window();
        w->emDirMnu.Directory = env->path(QStringLiteral("nowhere"));
        TfAbt dlg(w.get());
        dlg.PgCtrlAbt->setCurrentIndex(1);
        dlg.show();
        QCOMPARE(dlg.MemoStats->toPlainText(),
                 QStringLiteral("Stats for active folder:\n%1\nYML file count: 0\nStandard trigger count: 0\n"
                                "Multi trigger count: 0\nRegex trigger count: 0\nTotal trigger count: 0\n"
                                "Form count: 0\nScript count: 0")
                     .arg(env->work()));
        dlg.iReChkPkg->trigger();
        QVERIFY(dlg.MemoStats->toPlainText().contains(QStringLiteral("YML file count: 0")));
        QVERIFY(dlg.PopError->isHidden());
    }

    void pagesFromTheHelpMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("About") << "miAbt" << 0 << "Matchsmith - About";
        QTest::newRow("Stats") << "miStats" << 1 << "Matchsmith - Stats";
        QTest::newRow("Uses") << "miUses" << 2 << "Matchsmith - Uses";
    }
    void pagesFromTheHelpMenu()
    {
        QFETCH(QString, item);
        QFETCH(int, page);
        QFETCH(QString, caption);
        auto w = env->window();
        w->show();
        int shown = -1;
        QString title, version, stats;
        QTimer::singleShot(0, this, [&] {
            if (auto *dlg = qobject_cast<TfAbt *>(QApplication::activeModalWidget())) {
                shown = dlg->PgCtrlAbt->currentIndex();
                title = dlg->windowTitle();
                version = dlg->Version->text();
                stats = dlg->MemoStats->toPlainText();
                dlg->findChild<QPushButton *>(page == 0 ? "BtnOKAbt" : page == 1 ? "BtnOK" : "BtnOKUses")->click();
            }
        });
        auto *a = w->findChild<QAction *>(item);
        QVERIFY(a->isEnabled());
        a->trigger();
        QCOMPARE(shown, page);
        QCOMPARE(title, caption);
        if (page == 0)
            QCOMPARE(version, QStringLiteral("Version 2.1.0.0"));
        if (page == 1)
            QVERIFY(stats.startsWith(QStringLiteral("Stats for active folder:")));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void usesNamesWhatTheBuildContains()
    {
        const QString text = TfAbt::UsesText();
        QVERIFY(text.startsWith(QStringLiteral("Acknowledgement is given for use of the software listed below. "
                                               "Ctrl-click to visit any of the links. \n\n* Qt 6 from:\n")));
        for (const char *name : {"Qt 6", "QScintilla", "libyaml", "SimpleIni", "ICU", "nlohmann-json", "libcsv",
                                 "libzip", "zlib", "libelf", "Font Awesome", "DejaVu"})
            QVERIFY2(text.contains(QStringLiteral("* ") + QString::fromLatin1(name))
                         || text.contains(QLatin1String(name) + QStringLiteral(") from:")),
                     name);
        // Nothing this build is not made of.
        for (const char *name : {"Cromis", "Easy Menus", "mxWebUpdate", "Neslib", "Abbrevia", "TPJVersionInfo",
                                 "TnvvCSVFileReader", "yaml-cpp"})
            QVERIFY2(!text.contains(QLatin1String(name)), name);
        // Each entry is four lines: name, address, licence, empty.
        const QStringList lines = text.split(QLatin1Char('\n'));
        const int qs = int(lines.indexOf(QStringLiteral("* QScintilla from:")));
        QVERIFY(qs > 0);
        QCOMPARE(lines.at(qs + 1), QStringLiteral("https://www.riverbankcomputing.com/software/qscintilla/"));
        QVERIFY(lines.at(qs + 2).startsWith(QStringLiteral("License: GNU General Public License 3.0")));
        QCOMPARE(lines.at(qs + 3), QString());
        // The licence texts the licences ask to be given with the program.
        for (const char *t : {"Permission is hereby granted, free of charge",               // MIT (libyaml, ...)
                              "Jean-loup Gailly",                                           // zlib
                              "Redistributions in binary form must reproduce",               // libzip (BSD)
                              "GNU LESSER GENERAL PUBLIC LICENSE",                           // Qt, libcsv, libelf
                              "GNU GENERAL PUBLIC LICENSE\n                       Version 3", // QScintilla
                              "The goals of the Open Font License (OFL)", "Bitstream Vera"})
            QVERIFY2(text.contains(QLatin1String(t), Qt::CaseInsensitive), t);
    }

    void usesMemoOpensLinks()
    {
        auto w = env->window();
        TfAbt dlg(w.get());
        dlg.PgCtrlAbt->setCurrentIndex(2);
        dlg.show();
        QVERIFY(dlg.MemoUses->isReadOnly());
        QVERIFY(dlg.MemoUses->linkHighlighter());
        const int pos = int(dlg.MemoUses->text().indexOf(QStringLiteral("https://libzip.org/")));
        const QString text = dlg.MemoUses->text();
        const int bytePos = int(text.left(pos).toUtf8().size());
        QCOMPARE(dlg.MemoUses->linkAt(bytePos + 3), QStringLiteral("https://libzip.org/"));
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
