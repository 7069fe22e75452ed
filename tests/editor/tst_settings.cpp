// The settings file of the main window: defaults, what a close writes, keys of
// earlier versions, numbers that are not numbers, the recent lists, the last
// set of files and the decision of the automatic update check.
#include "EditorTestEnv.h"

#include "Clock.h"
#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

using Dialogs::DialogScript;

// Unlike the search tests, init writes no settings file; each test writes the one it needs, and
// windows made inside a block are closed and destroyed at its end before the file is read back.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;

    // Start-up messages, tool bar heights and the update check decision are checked only after
    // this, once the window is exposed.
    static void showWindow(TfMain *w)
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

private slots:
    void init() { env = std::make_unique<EditorTestEnv>(); }
    void cleanup() { env.reset(); }

    void emptyFileGivesDefaults()
    {
        // The default match folder is made before the window starts; with an empty settings file
        // it becomes the active folder and is shown in status panel 0.
        const QString match = env->path(QStringLiteral("config/espanso/match"));
        QDir().mkpath(match);
        EditorTestEnv::writeFile(env->ini(), QByteArray());
        auto w = env->window();
        QSignalSpy check(w.get(), &TfMain::AutoUpdateCheckRequested);
        showWindow(w.get());

        QCOMPARE(w->ActiveFlr, match);
        QCOMPARE(w->StatusPanelText(0), QStringLiteral("Active folder = ") + match);
        // 256 is the default file panel width, the lower bound of the range named for
        // FilePanelWidth in badNumbersFallBack.
        QCOMPARE(w->SplMain->sizes().value(0), 256);
        QVERIFY(w->iTheme[0]->isChecked());
        QVERIFY(w->iShow->isChecked());
        QVERIFY(w->iStd->isChecked());
        QVERIFY(w->TBMain->height() >= 44);
        QCOMPARE(w->TBSub->height(), w->TBMain->height());
        QCOMPARE(w->GlyphHeight(), 24);
        QVERIFY(w->iZoom[2]->isChecked());
        QCOMPARE(w->PopZoomTag, 2);
        QVERIFY(w->iWrapWin->isChecked());
        QCOMPARE(w->emDirMnu.Tag, 0);
        QVERIFY(w->ShowPath());
        QCOMPARE(check.count(), 0);

        // A new tab takes the editor defaults.
        w->actNewFileExecute();
        // A tab opened with no stored editor settings takes every editor default.
        SyntaxMemo *m = w->AFrame()->Memo1;
        QCOMPARE(m->editorFont().pointSize(), 11);
        QVERIFY(m->showLineNumbers());
        QVERIFY(m->lineNumbersEvery());
        QCOMPARE(m->wrap(), SyntaxMemo::Wrap::Window);
        QVERIFY(m->rightMarginShown());
        QCOMPARE(m->rightMarginColumn(), 80);
        QCOMPARE(m->tabWidth(), 4);
        QCOMPARE(m->indentationWidth(), 2);
        QVERIFY(m->highlightCurrentLine());
        QVERIFY(m->hintsEnabled());
        QCOMPARE(m->zoomPercent(), 100);
        QVERIFY(!m->isReadOnly());
    }

    // A stored active folder that does not exist gives way to the program's own folder.
    void activeFolderFallsBackToProgramFolder()
    {
        env->writeIni(QStringLiteral("[ComponentProps]\nActiveFolder=%1\n").arg(env->path(QStringLiteral("gone"))),
                      false);
        auto w = env->window();
        QCOMPARE(w->ActiveFlr, QCoreApplication::applicationDirPath());
    }

    // The close writes the active folder, the panel width, one recent file as an absolute path,
    // one recent folder and the window state; the favorites written before the start come back
    // unchanged.
    void closeWritesItsKeys()
    {
        env->writeIni(QStringLiteral("[Favorites]\nFavorites_Count=1\nFavorite0=/some/file.yml\n"));
        const QString file = env->work(QStringLiteral("a.yml"));
        EditorTestEnv::writeFile(file, "matches:\n");
        {
            auto w = env->window();
            showWindow(w.get());
            w->OpenFile(file);
            w->AddMRUFlrEntry(env->work());
            QVERIFY(w->close());
        }
        // Read after the block, so the window's close and destruction have finished writing the
        // file.
        IniFile ini(env->ini());
        QCOMPARE(ini.readString("ComponentProps", "ActiveFolder"), env->work());
        QCOMPARE(ini.readInteger("ComponentProps", "FilePanelWidth", -1), 256);
        QCOMPARE(ini.readString("MRUFiles", "MRUFile1"), QFileInfo(file).absoluteFilePath());
        QVERIFY(!ini.valueExists("MRUFiles", "MRUFile2"));
        QCOMPARE(ini.readString("MRUFolders", "MRUFolder1"), env->work());
        QVERIFY(!ini.valueExists("ComponentProps", "ZoomLevel")); // SaveZoom is off
        QVERIFY(!ini.sectionExists("LastFileSet"));                // LoadLastSet is off
        QCOMPARE(ini.readInteger("Favorites", "Favorites_Count", 0), 1);
        QCOMPARE(ini.readString("Favorites", "Favorite0"), QStringLiteral("/some/file.yml"));
        QVERIFY(ini.sectionExists("WindowState"));
        // The file is UTF-8 with a signature.
        QVERIFY(EditorTestEnv::readFile(env->ini()).startsWith("\xEF\xBB\xBF"));
    }

    void zoomSavedWhenAsked()
    {
        // ZoomLevel is read at the start only because SaveZoom is 1; picking zoom 7 and closing
        // stores 7.
        env->writeIni(QStringLiteral("SaveZoom=1\nZoomLevel=5\n"));
        {
            auto w = env->window();
            QVERIFY(w->iZoom[5]->isChecked());
            QCOMPARE(w->PopZoomTag, 5);
            showWindow(w.get());
            w->iZoomClick(7);
            QVERIFY(w->close());
        }
        QCOMPARE(IniFile(env->ini()).readInteger("ComponentProps", "ZoomLevel", -1), 7);
    }

    void keysOfEarlierVersionsGo()
    {
        // ActiveFlr, BgColor and SingleInstance in the main section and Indent and ShowNote in the
        // YAML section are keys the start removes; Theme, SortBasic and SortMulti must survive.
        env->writeIni(QStringLiteral("ActiveFlr=/old\nBgColor=255\nSingleInstance=1\nTheme=3\n"
                                     "[YAML]\nIndent=2\nShowNote=1\nSortBasic=3\n"
                                     "[Yaml]\nSortMulti=0\n"));
        {
            auto w = env->window();
            // Gone as soon as the settings are read.
            IniFile ini(env->ini());
            // Checked before the close, so the removal happens when the settings are read, not
            // when they are written.
            QVERIFY(!ini.valueExists("ComponentProps", "ActiveFlr"));
            QVERIFY(!ini.valueExists("ComponentProps", "BgColor"));
            QVERIFY(!ini.valueExists("ComponentProps", "SingleInstance"));
            QVERIFY(!ini.valueExists("Yaml", "Indent"));
            QVERIFY(!ini.valueExists("YAML", "ShowNote"));
            QVERIFY(w->close());
        }
        IniFile ini(env->ini());
        // SortBasic, first under [YAML], and SortMulti, first under [Yaml], are each read back
        // through the other spelling.
        QCOMPARE(ini.readString("ComponentProps", "Theme"), QStringLiteral("3")); // not ours to delete
        QCOMPARE(ini.readInteger("Yaml", "SortBasic", -1), 3);
        QCOMPARE(ini.readInteger("YAML", "SortMulti", -1), 0);
        // One section, whatever its spelling.
        int sections = 0;
        for (const QString &s : ini.sections())
            if (s.compare(QLatin1String("yaml"), Qt::CaseInsensitive) == 0)
                ++sections;
        QCOMPARE(sections, 1);
        // The raw text is searched so no Indent key survives in any section.
        QVERIFY(!QString::fromUtf8(EditorTestEnv::readFile(env->ini())).contains(QLatin1String("Indent=")));
    }

    void badNumbersFallBack()
    {
        // Every value here is unreadable as a number; LastDate is long past, but CheckInterval
        // falls back to never, so no update check is asked for.
        env->writeIni(QStringLiteral("FilePanelWidth=wide\nAppTheme=dark\nSaveZoom=1\nZoomLevel=big\n"
                                     "EditorFontSize=large\nTabSize=tab\nIndentSize=x\nRtMarginPos=?\n"
                                     "[Update]\nCheckInterval=seven\nLastDate=2001-01-01\n"));
        auto w = env->window();
        QSignalSpy check(w.get(), &TfMain::AutoUpdateCheckRequested);
        DialogScript script;
        script.answer(Dialogs::Answer::OK);
        showWindow(w.get());
        // The start names each value that fell back, once.
        QCOMPARE(script.questions().size(), 1);
        // All fallbacks come in one message with "\r\n" between lines; the order is the program's,
        // not the file's, RtMarginPos before TabSize. ZoomLevel is listed because SaveZoom=1 makes
        // it read.
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("Some settings in %1 were out of range and are back at their defaults:\r\n"
                                "FilePanelWidth = wide (allowed: 256 to 512)\r\nAppTheme = dark (allowed: 0 to 18)\r\n"
                                "ZoomLevel = big (allowed: 0 to 7)\r\nEditorFontSize = large (allowed: 6 to 72)\r\n"
                                "RtMarginPos = ? (allowed: 18 to 126)\r\nTabSize = tab (allowed: 2 to 8)\r\n"
                                "IndentSize = x (allowed: 2 to 8)\r\nCheckInterval = seven (allowed: 0, 3, 7, 28)")
                     .arg(env->ini()));
        // The window and a new tab then run on the defaults.
        QCOMPARE(w->SplMain->sizes().value(0), 256);
        QVERIFY(w->iTheme[0]->isChecked());
        QVERIFY(w->iZoom[2]->isChecked());
        QCOMPARE(check.count(), 0);
        w->actNewFileExecute();
        SyntaxMemo *m = w->AFrame()->Memo1;
        QCOMPARE(m->editorFont().pointSize(), 11);
        QCOMPARE(m->tabWidth(), 4);
        QCOMPARE(m->indentationWidth(), 2);
        QCOMPARE(m->rightMarginColumn(), 80);
    }

    // A settings file that cannot be read as one: the start names the file
    // and what is wrong, keeps it beside as "Matchsmith.ini.bad" before any
    // write, and runs on the defaults; the close writes a new file.
    void unreadableSettingsFileIsKept_data()
    {
        // The three rows cover binary bytes, a section line without its closing bracket and a
        // folder standing where the file should be.
        QTest::addColumn<QByteArray>("bytes"); // empty: a folder stands there
        QTest::addColumn<QString>("reason");
        QTest::newRow("binary bytes") << QByteArray("\x00\x01\x02\xff\xfe binary", 12) << "line 1 holds binary bytes, not text";
        QTest::newRow("broken section line") << QByteArray("[ComponentProps]\nAppTheme=6\n[MRUFiles\nMRUFile1=/a.yml\n")
                                             << "line 3 is a broken section line: [MRUFiles";
        QTest::newRow("a folder") << QByteArray() << "it is a folder, not a file";
    }
    void unreadableSettingsFileIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // An empty bytes value means a folder is made at the settings path instead of a file.
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(env->ini()));
        else
            EditorTestEnv::writeFile(env->ini(), bytes);
        // The unreadable file, or folder, is moved aside under this name before anything is
        // written.
        const QString kept = env->ini() + QStringLiteral(".bad");
        DialogScript script;
        script.answer(Dialogs::Answer::OK);
        {
            auto w = env->window();
            showWindow(w.get());
            QCOMPARE(script.questions().size(), 1);
            const Dialogs::Question note = script.questions().at(0);
            QCOMPARE(note.caption, QStringLiteral("Matchsmith"));
            QCOMPARE(note.kind, Dialogs::Kind::Warning);
            QCOMPARE(note.text, QStringLiteral("The settings file %1 cannot be read: %2.\r\n"
                                               "Matchsmith starts with its default settings. The file is kept as %3.")
                                    .arg(env->ini(), reason, kept));
            QVERIFY(w->iTheme[0]->isChecked()); // the defaults
            QVERIFY(w->close());
        }
        QVERIFY(script.unexpected().isEmpty());
        // The kept copy holds exactly the bytes that were there, or is the folder itself.
        if (bytes.isEmpty())
            QVERIFY(QFileInfo(kept).isDir());
        else
            QCOMPARE(EditorTestEnv::readFile(kept), bytes);
        // The close wrote a fresh, readable file where the unreadable one stood.
        const IniFile ini(env->ini());
        QVERIFY(ini.loadOk());
        QVERIFY(ini.valueExists(QStringLiteral("ComponentProps"), QStringLiteral("ActiveFolder")));
        QVERIFY(ini.sectionExists(QStringLiteral("WindowState")));
    }

    // Values out of range fall back to their defaults, and the start says so
    // once: the next start is silent.
    void outOfRangeSettingsToldOnce()
    {
        // Font size 999999999 is outside 6 to 72 and falls back to 11; RtMarginPos 90 is inside 18
        // to 126, so it stays and is not named; the window placement is named because it lies off
        // the screen.
        env->writeIni(QStringLiteral("EditorFontSize=999999999\nRtMarginPos=90\n"
                                     "[WindowState]\nLeft=100000\nTop=100000\nWidth=900\nHeight=700\nState=0\n"));
        DialogScript script;
        script.answer(Dialogs::Answer::OK);
        {
            auto w = env->window();
            showWindow(w.get());
            QCOMPARE(script.questions().size(), 1);
            const QString text = script.questions().at(0).text;
            QVERIFY2(text.startsWith(QStringLiteral("Some settings in %1 were out of range and are back at their "
                                                    "defaults:\r\n").arg(env->ini())),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("EditorFontSize = 999999999 (allowed: 6 to 72)")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("the window placement Left=100000, Top=100000, Width=900, Height=700 "
                                                  "(off the screen)")),
                     qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("RtMarginPos")));
            w->actNewFileExecute();
            QCOMPARE(w->AFrame()->Memo1->editorFont().pointSize(), 11);
            QCOMPARE(w->AFrame()->Memo1->rightMarginColumn(), 90);
            QVERIFY(w->close());
        }
        QVERIFY(script.unexpected().isEmpty());
        // Cleared so that anything the second start shows is recorded fresh; with no answer
        // queued, an empty questions list means the second start was silent.
        script.clear();
        auto again = env->window();
        showWindow(again.get());
        QVERIFY(script.questions().isEmpty());
    }

    void recentFilesKeepTheirOrder()
    {
        // MRUFolder2 comes before MRUFolder1 in the file, yet the list is ordered by key number:
        // one, then two.
        env->writeIni(QStringLiteral("[MRUFiles]\nMRUFile1=/a/one.yml\nMRUFile2=/a/two.yml\nMRUFile3=/a/three.yml\n"
                                     "[MRUFolders]\nMRUFolder2=/f/two\nMRUFolder1=/f/one\n"));
        {
            auto w = env->window();
            QCOMPARE(w->MRUFileList, (QStringList{"/a/one.yml", "/a/two.yml", "/a/three.yml"}));
            QCOMPARE(w->MRUFlrList, (QStringList{"/f/one", "/f/two"}));
            // The menu shows key 1 on top.
            emit w->miMRUFile->aboutToShow();
            // aboutToShow is emitted by hand to fill the menu; with three entries, items 0 to 2
            // show and item 3 is hidden.
            QVERIFY(w->fMRUFileItems[0]->text().endsWith(QLatin1String("/a/one.yml")));
            QVERIFY(w->fMRUFileItems[0]->isVisible());
            QVERIFY(!w->fMRUFileItems[3]->isVisible());
            QVERIFY(w->close());
        }
        // The close rewrote the lists in the same order.
        auto again = env->window();
        QCOMPARE(again->MRUFileList, (QStringList{"/a/one.yml", "/a/two.yml", "/a/three.yml"}));
        QCOMPARE(again->MRUFlrList, (QStringList{"/f/one", "/f/two"}));
    }

    void lastFileSetReopens()
    {
        QStringList files;
        for (const char *n : {"a.yml", "b.yml", "c.yml"}) {
            files << env->work(QString::fromLatin1(n));
            EditorTestEnv::writeFile(files.last(), "matches:\n");
        }
        // LastFile4 is empty and LastFile5 names a missing file, so both are skipped and three
        // tabs open.
        env->writeIni(QStringLiteral("LoadLastSet=1\n[LastFileSet]\nLastFile1=%1\nLastFile2=%2\nLastFile3=%3\n"
                                     "LastFile4=\nLastFile5=%4\n")
                          .arg(files[0], files[1], files[2], env->work(QStringLiteral("gone.yml"))));
        {
            auto w = env->window();
            showWindow(w.get());
            // The tabs in the order of the keys, the first of them in front.
            QCOMPARE(w->FrameCount(), 3);
            QCOMPARE(w->PgCtrlEdit->tabText(0), QStringLiteral("a.yml"));
            QCOMPARE(w->PgCtrlEdit->tabText(1), QStringLiteral("b.yml"));
            QCOMPARE(w->PgCtrlEdit->tabText(2), QStringLiteral("c.yml"));
            QCOMPARE(w->AFrame()->FileName(), files[0]);
            QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - ") + QDir::toNativeSeparators(files[0]));
            w->actNewFileExecute(); // an untitled tab is stored empty
            QVERIFY(w->close());
        }
        {
            IniFile ini(env->ini());
            // Three files plus the untitled tab as an empty LastFile4 make four keys; the missing
            // file's LastFile5 is not written again.
            QCOMPARE(ini.sectionKeys("LastFileSet").size(), 4);
            QCOMPARE(ini.readString("LastFileSet", "LastFile1"), files[0]);
            QCOMPARE(ini.readString("LastFileSet", "LastFile3"), files[2]);
            QVERIFY(ini.valueExists("LastFileSet", "LastFile4"));
            QCOMPARE(ini.readString("LastFileSet", "LastFile4", "x"), QString());
            QVERIFY(!ini.valueExists("LastFileSet", "LastFile5"));
        }
        // Start after start, the order stays that of the last exit.
        for (int round = 0; round < 2; ++round) {
            // Each start skips the empty LastFile4 again, so three tabs open, a.yml in front, in
            // both rounds.
            auto w = env->window();
            showWindow(w.get());
            QStringList tabs;
            for (int i = 0; i < w->FrameCount(); ++i)
                tabs << w->PgCtrlEdit->tabText(i);
            QCOMPARE(tabs, (QStringList{"a.yml", "b.yml", "c.yml"}));
            QCOMPARE(w->AFrame()->FileName(), files[0]);
            QVERIFY(w->close());
        }
    }

    // A file of the set that no longer opens is named once, and the files after it still open.
    void lastFileSetOpensPastAFailure()
    {
        QStringList files;
        for (const char *n : {"a.yml", "bad.yml", "c.yml"}) {
            files << env->work(QString::fromLatin1(n));
            EditorTestEnv::writeFile(files.last(), "matches:\n");
        }
        // The NUL byte makes the file's open fail while a.yml and c.yml stay valid.
        EditorTestEnv::writeFile(files[1], QByteArray("matches:\n\0\x01", 11)); // a NUL byte: refused
        env->writeIni(QStringLiteral("LoadLastSet=1\n[LastFileSet]\nLastFile1=%1\nLastFile2=%2\nLastFile3=%3\n")
                          .arg(files[0], files[1], files[2]));
        DialogScript script;
        script.answer(Dialogs::Answer::OK);
        auto w = env->window();
        showWindow(w.get());
        // The failure is one error message naming bad.yml; the files after it still open, and
        // a.yml stays in front.
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
        QVERIFY2(script.questions().at(0).text.contains(files[1]), qPrintable(script.questions().at(0).text));
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->PgCtrlEdit->tabText(0), QStringLiteral("a.yml"));
        QCOMPARE(w->PgCtrlEdit->tabText(1), QStringLiteral("c.yml"));
        QCOMPARE(w->AFrame()->FileName(), files[0]);
        QVERIFY(w->close());
    }

    void lastFileSetOffOpensNothing()
    {
        const QString file = env->work(QStringLiteral("a.yml"));
        EditorTestEnv::writeFile(file, "matches:\n");
        // LoadLastSet is not set, so the stored set is ignored: no tab opens and status panel 2
        // starts with the version text.
        env->writeIni(QStringLiteral("[LastFileSet]\nLastFile1=%1\n").arg(file));
        auto w = env->window();
        showWindow(w.get());
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(w->StatusPanelText(2).left(8), QStringLiteral("Version "));
    }

    void updateCheckDecision_data()
    {
        QTest::addColumn<QString>("interval");
        // Worked example: with today fixed, "7" writes the date seven days back, and a 7-day
        // interval is then due; "6" writes six days back and is not due, so a check is due once
        // the days since the last one reach the interval.
        QTest::addColumn<QString>("lastDate"); // days before today as a number, or a literal text
        QTest::addColumn<bool>("check");
        QTest::newRow("7, six days") << "7" << "6" << false;
        QTest::newRow("7, seven days") << "7" << "7" << true;
        QTest::newRow("3, two days") << "3" << "2" << false;
        QTest::newRow("3, three days") << "3" << "3" << true;
        QTest::newRow("28, 27 days") << "28" << "27" << false;
        QTest::newRow("28, 28 days") << "28" << "28" << true;
        QTest::newRow("0 never") << "0" << "400" << false;
        QTest::newRow("5 is no interval") << "5" << "400" << false;
        // A missing or unreadable LastDate counts as today, so a 3-day interval is not due.
        QTest::newRow("no date: today") << "3" << "" << false;
        QTest::newRow("unreadable date: today") << "3" << "=15/12/2020" << false;
        QTest::newRow("no Update section") << "" << "" << false;
    }
    void updateCheckDecision()
    {
        QFETCH(QString, interval);
        QFETCH(QString, lastDate);
        QFETCH(bool, check);
        // The clock is fixed so the day arithmetic does not depend on the day the test runs.
        const QDate today(2026, 12, 15);
        Clock::FixedTime fixed(QDateTime(today, QTime(9, 0)));
        // A check that is due asks a port on this machine where nobody answers.
        QString extra = QStringLiteral("UpdateHost=http://127.0.0.1:9\n");
        // An empty interval writes no Update section; otherwise the section gets the interval and,
        // for a lastDate starting with "=", the rest as literal text, or for a number, the date
        // that many days before today in ISO form.
        if (!interval.isEmpty()) {
            extra = QStringLiteral("[Update]\nCheckInterval=%1\n").arg(interval);
            if (lastDate.startsWith(QLatin1Char('=')))
                extra += QStringLiteral("LastDate=%1\n").arg(lastDate.mid(1));
            else if (!lastDate.isEmpty())
                extra += QStringLiteral("LastDate=%1\n").arg(today.addDays(-lastDate.toInt()).toString(Qt::ISODate));
        }
        env->writeIni(extra);
        auto w = env->window();
        QSignalSpy spy(w.get(), &TfMain::AutoUpdateCheckRequested);
        // An interval that is none of 0, 3, 7, 28 falls back to "never", and the start says so.
        const bool outOfRange = !interval.isEmpty() && !QList<int>{0, 3, 7, 28}.contains(interval.toInt());
        DialogScript script;
        if (outOfRange)
            script.answer(Dialogs::Answer::OK);
        showWindow(w.get());
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), outOfRange ? 1 : 0);
        if (outOfRange)
            QVERIFY(script.questions().at(0).text.endsWith(QStringLiteral("CheckInterval = %1 (allowed: 0, 3, 7, 28)").arg(interval)));
        // A due check emits the request exactly once, and the window reports it as started.
        QCOMPARE(spy.count() == 1, check);
        QCOMPARE(w->UpdateCheckStarted(), check);
        // The rule itself, with the day counted the same way.
        if (!lastDate.isEmpty() && !lastDate.startsWith(QLatin1Char('=')))
            QCOMPARE(TfMain::UpdateCheckDue(interval.toInt(), today.addDays(-lastDate.toInt()), today), check);
    }

    void packagesFolder_data()
    {
        QTest::addColumn<QString>("source"); // stored, default, tool, none
        QTest::newRow("stored folder") << "stored";
        QTest::newRow("default layout") << "default";
        QTest::newRow("Espanso's tool") << "tool";
        QTest::newRow("none") << "none";
    }
    // A stored folder that exists wins even though the default one exists too; a stored folder
    // that is gone falls back to the default layout; with neither, the tool row's answer is used;
    // with none, the folder stays empty.
    void packagesFolder()
    {
        QFETCH(QString, source);
        const QString stored = env->path(QStringLiteral("pkgs/packages"));
        const QString def = env->path(QStringLiteral("config/espanso/match/packages"));
        const QString fromTool = env->path(QStringLiteral("tool/match/packages"));
        QString extra;
        if (source == QLatin1String("stored")) {
            QDir().mkpath(stored);
            QDir().mkpath(def);
            extra = QStringLiteral("PkgFolder=%1\n").arg(stored);
        } else if (source == QLatin1String("default")) {
            QDir().mkpath(def);
            extra = QStringLiteral("PkgFolder=%1\n").arg(env->path(QStringLiteral("gone")));
        } else if (source == QLatin1String("tool")) {
            QDir().mkpath(env->path(QStringLiteral("bin")));
            const QString tool = env->path(QStringLiteral("bin/espanso"));
            // The fixture program is copied into bin and made executable by its owner, and the
            // environment variable tells it which folder to report.
            QFile::copy(QStringLiteral(MS_FIXTURES_DIR "/editor/espanso"), tool);
            QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            qputenv("MS_FAKE_ESPANSO_ROOT", QFile::encodeName(env->path(QStringLiteral("tool"))));
        }
        env->writeIni(extra);
        auto w = env->window();
        // Each row's expected folder; the empty string for "none".
        const QString expected = source == QLatin1String("stored")    ? stored
                                 : source == QLatin1String("default") ? def
                                 : source == QLatin1String("tool")    ? fromTool
                                                                      : QString();
        // The tool's answer is taken when it comes, after the window was made.
        QTRY_VERIFY_WITH_TIMEOUT(!w->PackagesSearchRunning(), 10000);
        // Polled for up to 10 seconds because the tool's answer arrives after the window is made.
        QTRY_COMPARE_WITH_TIMEOUT(w->emDirMnu.Directory, expected, 10000);
        IniFile ini(env->ini());
        QCOMPARE(ini.readString("ComponentProps", "PkgFolder"), expected);
        // The key is written only when a folder was found, and the reload item is visible only
        // then.
        QCOMPARE(ini.valueExists("ComponentProps", "PkgFolder"), !expected.isEmpty());
        QCOMPARE(w->miPkgReload->isVisible(), !expected.isEmpty());
        // Unset so that later rows and tests do not see the fake root.
        qunsetenv("MS_FAKE_ESPANSO_ROOT");
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
