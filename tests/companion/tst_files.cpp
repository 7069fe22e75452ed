// The file list of the active folder and its commands: new, rename, delete, and the metadata
// file they keep (golden bytes).
#include "Clock.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "FilePaths.h"
#include "MatchFile.h"
#include "MdTestUtil.h"
#include "../common/RawNames.h"
#include "ReadableFile.h"
#include "../common/SpecialFiles.h"
#include "Metadata.h"
#include "fmUsrAdv.h"
#include "fmYmlExt.h"
#include "splash.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>

#include <fcntl.h>
#include <unistd.h>

using Dialogs::Answer;

// Each slot builds its own mdtest::Env and TfMain, scripts the input and message boxes through
// Dialogs::DialogScript, runs one file command, then checks the list rows, the bytes on disk and
// the metadata file. A DialogScript hands out its queued inputs and answers in the order the boxes
// are asked.
class TstFiles : public QObject
{
    Q_OBJECT

    const QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));

    // Reads a fixture under metadata/ and puts the test's match folder in place of every @FOLDER@,
    // so one fixture fits whatever temporary folder the Env was given.
    static QByteArray golden(const QString &name, const QString &folder)
    {
        // The fixture is read as bytes, so the comparison also checks line ends and the order of
        // the keys.
        QByteArray text = mdtest::readAll(mdtest::fixture(QStringLiteral("metadata/") + name));
        text.replace("@FOLDER@", folder.toUtf8());
        return text;
    }

    // Returns the image number stored under Qt::UserRole + 1 of the row whose text is exactly
    // caption, or -1 when no row has it. With two equal captions the first row is used. The tests
    // expect 3 for a file named in the metadata file and 0 for any other.
    static int image(TfMain &w, const QString &caption)
    {
        const auto found = w.LVFile->findItems(caption, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first()->data(Qt::UserRole + 1).toInt();
    }

    // Row texts in list order, so a comparison against it checks the sorting as well as the
    // content.
    static QStringList captions(TfMain &w)
    {
        QStringList out;
        for (int i = 0; i < w.LVFile->count(); ++i)
            out << w.LVFile->item(i)->text();
        return out;
    }

private slots:
    // The error viewer is made once, before any slot, and is kept for the whole run; no
    // cleanupTestCase deletes it.
    void initTestCase()
    {
        new TfError(TErrorViewerProgram::Matchdash);
    }

    // A new file is written once, without pauses, is named in the list, becomes the selected and
    // loaded file, and the directory watch is running again afterwards.
    void newFileIsWrittenListedAndSelected()
    {
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("base.yml")), "matches:\n  - trigger: x\n    replace: y\n");
        // While fixed is in scope the clock returns when, which makes the "Saved at" header line
        // of the new file predictable.
        Clock::FixedTime fixed(when);
        TfMain w;
        w.show();
        QList<int> pauses;
        // WriteSleep is replaced so that any pause between write attempts is recorded instead of
        // slept. An empty list then means the first attempt succeeded.
        w.WriteSleep = [&](int ms) { pauses << ms; };
        Dialogs::DialogScript script;
        // The name arrives with blanks around it and a .txt extension, yet the file on disk is
        // notes.yml: the blanks are dropped and the extension becomes .yml.
        script.input(QStringLiteral("  notes.txt "));
        w.BBFile0NewClick();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Create new match file"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Enter filename without extension:"));

        // four lines, LF (a new file), no signature
        const QByteArray expected = "# Saved with Matchdash version " MS_PROJECT_VERSION "\n"
                                    "# Saved at 2026-03-04 05:06:07\n"
                                    "---\n"
                                    "matches:\n";
        // Byte comparison, so an extra line, CR line ends or a leading signature would all make it
        // fail.
        QCOMPARE(mdtest::readAll(env.match(QStringLiteral("notes.yml"))), expected);
        QVERIFY(pauses.isEmpty());
        // No splash dialog is left open after the write.
        QVERIFY(!SplashDlg);
        // listed with the Matchdash image, selected, its (empty) tree page shown
        QCOMPARE(captions(w), (QStringList{"base.yml", "notes.yml"}));
        // The file just made gets image 3 because it is named in the metadata; base.yml, written
        // by the test, gets 0.
        QCOMPARE(image(w, QStringLiteral("notes.yml")), 3);
        QCOMPARE(image(w, QStringLiteral("base.yml")), 0);
        QCOMPARE(w.SelectedCaption(), QStringLiteral("notes.yml"));
        QCOMPARE(w.PgCtrlFile->currentWidget(), w.TabTV);
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabNil);
        // The match page control shows only the one tab for an empty file.
        QCOMPARE(mdtest::visibleTabCount(w.PgCtrlMtch), 1);
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Empty match file"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - notes.yml"));
        QCOMPARE(w.StatusText(1), QStringLiteral("YML file count: 2"));
        // The watch runs again after the write; together with the empty FModifiedFiles below, this
        // shows the program's own write left nothing queued.
        QVERIFY(w.FDirectoryWatch->isRunning());
        // the watch was stopped during the write: nothing is left to swallow a later change
        QVERIFY(w.FModifiedFiles.isEmpty());
    }

    // New, rename and delete each rewrite mt_metadata.json, and after each step the whole file is
    // compared with a golden fixture.
    void metadataBytesAfterNewRenameDelete()
    {
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("base.yml")), "matches:\n");
        TfMain w;
        w.show();
        w.WriteSleep = [](int) {};
        // The metadata file sits in the match folder beside the .yml files.
        const QString meta = env.match(QStringLiteral("mt_metadata.json"));
        {
            // Each command gets its own script inside a block, so inputs or answers a step leaves
            // unused cannot reach the next command.
            Dialogs::DialogScript script;
            // Two inputs for two New commands, taken in order: the first makes notes.yml, the
            // second Alpha.yml, and Alpha.yml is the file left loaded.
            script.input(QStringLiteral("notes")).input(QStringLiteral("Alpha"));
            w.BBFile0NewClick();
            w.BBFile0NewClick();
            QVERIFY(script.unexpected().isEmpty());
        }
        // After two New commands the metadata names both new files; base.yml, written by the test,
        // is the expected odd one out.
        QCOMPARE(mdtest::readAll(meta), golden(QStringLiteral("after_new.json"), env.matchFolder));
        {
            Dialogs::DialogScript script;
            script.input(QStringLiteral("zeta"));
            QVERIFY(mdtest::selectFile(w, QStringLiteral("notes.yml")));
            w.BBFile1RenClick();
            QVERIFY(script.unexpected().isEmpty());
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Rename File"));
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Enter new filename without extension:"));
            // The rename box opens filled with the old name without its extension.
            QCOMPARE(script.questions().at(0).value, QStringLiteral("notes"));
        }
        QCOMPARE(mdtest::readAll(meta), golden(QStringLiteral("after_rename.json"), env.matchFolder));
        QVERIFY(QFileInfo::exists(env.match(QStringLiteral("zeta.yml"))));
        // the title names the loaded file (the last new one), not the renamed one
        QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - Alpha.yml"));
        {
            Dialogs::DialogScript script;
            script.answer(Answer::Yes);
            // Alpha.yml is the loaded file, so deleting it clears the title and sets the match
            // page caption back to "Select a file".
            QVERIFY(mdtest::selectFile(w, QStringLiteral("Alpha.yml")));
            w.BBFile2DelClick();
            QVERIFY(script.unexpected().isEmpty());
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Confirm delete"));
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Do you want to delete Alpha.yml?"));
        }
        QCOMPARE(mdtest::readAll(meta), golden(QStringLiteral("after_delete.json"), env.matchFolder));
        QVERIFY(!QFileInfo::exists(env.match(QStringLiteral("Alpha.yml"))));
        QCOMPARE(captions(w), (QStringList{"base.yml", "zeta.yml"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash"));
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Select a file"));
        QVERIFY(w.FDirectoryWatch->isRunning());
    }

    // An empty errorCaption means the command ends after the name box with no second box. Any
    // other value is the caption of the error box that follows.
    void refusedNames_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("errorCaption"); // empty: ends silently
        QTest::newRow("new: blanks") << false << QStringLiteral("   ") << QString();
        QTest::newRow("new: only an extension") << false << QStringLiteral(".yml") << QString();
        QTest::newRow("new: separator") << false << QStringLiteral("sub/evil") << QStringLiteral("Invalid filename");
        QTest::newRow("new: parent folder") << false << QStringLiteral("../evil.txt") << QStringLiteral("Invalid filename");
        QTest::newRow("new: backslash") << false << QStringLiteral("a\\b") << QStringLiteral("Invalid filename");
        QTest::newRow("rename: blanks") << true << QStringLiteral("  ") << QString();
        QTest::newRow("rename: separator") << true << QStringLiteral("x/y") << QStringLiteral("Invalid filename");
        QTest::newRow("rename: parent folder") << true << QStringLiteral("..") << QStringLiteral("Invalid filename");
        QTest::newRow("rename: existing file") << true << QStringLiteral("base") << QStringLiteral("Duplicate filename");
    }

    // A refused name creates, renames or removes nothing, neither in the match folder nor beside
    // it, and asks exactly the expected boxes.
    void refusedNames()
    {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(QString, errorCaption);
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("base.yml")), "matches:\n");
        mdtest::writeAll(env.match(QStringLiteral("other.yml")), "matches:\n");
        // Entries of the Env's root folder are taken too, so a name such as ../evil.txt that
        // landed outside the match folder would still change a snapshot.
        const QStringList before = QDir(env.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList beforeMatch = QDir(env.matchFolder).entryList(QDir::Files);
        TfMain w;
        w.WriteSleep = [](int) {};
        Dialogs::DialogScript script;
        script.input(typed);
        // An OK answer is queued only for rows that expect an error box; pendingAnswers() == 0
        // below then shows that box was really asked.
        if (!errorCaption.isEmpty())
            script.answer(Answer::OK);
        if (rename) {
            QVERIFY(mdtest::selectFile(w, QStringLiteral("other.yml")));
            w.BBFile1RenClick();
        } else {
            w.BBFile0NewClick();
        }
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.pendingAnswers(), 0);
        // One question when the command ends silently, two when an error box follows the name box.
        QCOMPARE(int(script.questions().size()), errorCaption.isEmpty() ? 1 : 2);
        if (!errorCaption.isEmpty())
            QCOMPARE(script.questions().at(1).caption, errorCaption);
        QCOMPARE(QDir(env.matchFolder).entryList(QDir::Files), beforeMatch);
        QCOMPARE(QDir(env.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // Typing an existing name asks whether to overwrite it; answering No leaves the old bytes in
    // place and creates no metadata file.
    void overwriteAnsweredNoKeepsFile()
    {
        mdtest::Env env;
        env.noAdvice();
        const QByteArray old = "matches:\n  - trigger: keep\n    replace: me\n";
        mdtest::writeAll(env.match(QStringLiteral("keep.yml")), old);
        TfMain w;
        Dialogs::DialogScript script;
        script.input(QStringLiteral("keep")).answer(Answer::No);
        w.BBFile0NewClick();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().at(1).caption, QStringLiteral("Confirm overwrite"));
        // The box text joins its two lines with CR LF.
        QCOMPARE(script.questions().at(1).text, QStringLiteral("File keep.yml already exists\r\nDo you want to overwrite it?"));
        QCOMPARE(mdtest::readAll(env.match(QStringLiteral("keep.yml"))), old);
        QVERIFY(!QFileInfo::exists(env.match(QStringLiteral("mt_metadata.json"))));
    }

    // The answers are taken in order: "busy" for the name, Yes to overwrite, OK to close the error
    // box, which makes the error the third question.
    void newFileWriteThatCannotSucceed()
    {
        mdtest::Env env;
        env.noAdvice();
        // A folder where the file should go: no attempt can mend that, so it is tried once,
        // without pauses.
        QVERIFY(QDir().mkpath(env.match(QStringLiteral("busy.yml"))));
        TfMain w;
        w.show();
        QList<int> pauses;
        w.WriteSleep = [&](int ms) { pauses << ms; };
        Dialogs::DialogScript script;
        script.input(QStringLiteral("busy")).answer(Answer::Yes).answer(Answer::OK);
        w.BBFile0NewClick();
        QVERIFY(script.unexpected().isEmpty());
        // No pause was recorded, so the write was tried only once although it failed.
        QCOMPARE(pauses, QList<int>());
        const Dialogs::Question &q = script.questions().at(2);
        QCOMPARE(q.caption, QStringLiteral("File access error"));
        QVERIFY2(q.text.startsWith(QStringLiteral("Unable to create file\r\n\r\nError: Cannot write \"")), qPrintable(q.text));
        QCOMPARE(q.kind, Dialogs::Kind::Error);
        QVERIFY(w.FDirectoryWatch->isRunning());
        QVERIFY(!SplashDlg);
        // After the failure the window is enabled and the watch runs again, and no metadata entry
        // was written for the failed file.
        QVERIFY(w.isEnabled());
        QVERIFY(!QFileInfo::exists(env.match(QStringLiteral("mt_metadata.json"))));
    }

    // Failures before success, and the pauses expected between attempts. With 2 failures the
    // pauses are 100 and 200 and the third call succeeds. With 4 they are 100, 200, 300, 300. With
    // 5 the pauses are the same, no fifth pause follows, and the error escapes.
    void attemptsPauseBetweenFailures_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QList<int>>("pauses");
        QTest::addColumn<bool>("raises");
        QTest::newRow("first succeeds") << 0 << QList<int>{} << false;
        QTest::newRow("third succeeds") << 2 << QList<int>{100, 200} << false;
        QTest::newRow("fifth succeeds") << 4 << QList<int>{100, 200, 300, 300} << false;
        QTest::newRow("all fail") << 5 << QList<int>{100, 200, 300, 300} << true;
    }

    // RunInAttempts gets the action and the sleep function; the test counts calls and records the
    // pauses without waiting.
    void attemptsPauseBetweenFailures()
    {
        QFETCH(int, failures);
        QFETCH(QList<int>, pauses);
        QFETCH(bool, raises);
        int calls = 0;
        QList<int> slept;
        bool raised = false;
        try {
            // The action throws on each of its first failures calls and returns normally after
            // that.
            matchfile::RunInAttempts([&] {
                if (++calls <= failures)
                    throw std::runtime_error("in use");
            }, [&](int ms) { slept << ms; });
        } catch (const std::runtime_error &) {
            raised = true;
        }
        QCOMPARE(slept, pauses);
        QCOMPARE(raised, raises);
        // Attempts stop at the first success and never exceed five: 2 failures give 3 calls, and 5
        // failures give 5.
        QCOMPARE(calls, qMin(failures + 1, 5));
    }

    // Answering No to the delete question leaves the file, its row and the running watch as they
    // were.
    void deleteAnsweredNoRemovesNothing()
    {
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        TfMain w;
        Dialogs::DialogScript script;
        script.answer(Answer::No);
        QVERIFY(mdtest::selectFile(w, QStringLiteral("a.yml")));
        w.BBFile2DelClick();
        QVERIFY(QFileInfo::exists(env.match(QStringLiteral("a.yml"))));
        QCOMPARE(captions(w), QStringList{"a.yml"});
        QVERIFY(w.FDirectoryWatch->isRunning());
    }

    // A delete that the system refuses reports "Delete error" and keeps the file, its list row and
    // its metadata entry byte for byte.
    void deleteThatFailsKeepsRowAndEntry()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString file = env.match(QStringLiteral("stuck.yml"));
        mdtest::writeAll(file, "matches:\n");
        // The metadata names stuck.yml first, so the test can show the entry survives the failed
        // delete.
        metadata::WriteFiles({QStringLiteral("stuck.yml")}, env.match(QStringLiteral("mt_metadata.json")));
        const QByteArray meta = mdtest::readAll(env.match(QStringLiteral("mt_metadata.json")));
        // An immutable file cannot be deleted, not even by root.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
            QSKIP("chattr +i is not available here");
        // The destructor clears the immutable flag even when a QVERIFY leaves the slot early, so
        // the temporary folder can still be removed.
        struct Unlock
        {
            QString f;
            ~Unlock() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), f}); }
        } unlock{file};
        TfMain w;
        Dialogs::DialogScript script;
        // Yes confirms the delete and OK closes the error box that follows.
        script.answer(Answer::Yes).answer(Answer::OK);
        QVERIFY(mdtest::selectFile(w, QStringLiteral("stuck.yml")));
        w.BBFile2DelClick();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().at(1).caption, QStringLiteral("Delete error"));
        QCOMPARE(script.questions().at(1).text, QStringLiteral("The file stuck.yml could not be deleted"));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(captions(w), QStringList{"stuck.yml"});
        QCOMPARE(mdtest::readAll(env.match(QStringLiteral("mt_metadata.json"))), meta);
    }

    // The command codes map in the slot's if chain: 1 is rename, 2 is delete, any other value (4
    // here) is show in folder.
    void noSelectionIsReported_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("rename") << 1 << QStringLiteral("Please select a file to rename");
        QTest::newRow("delete") << 2 << QStringLiteral("Please select a file to delete");
        QTest::newRow("show") << 4 << QStringLiteral("Please select a file to show in folder");
    }

    // No row is selected, so each command only shows the "No file selected" box, and a.yml stays.
    void noSelectionIsReported()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        TfMain w;
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        if (command == 1)
            w.BBFile1RenClick();
        else if (command == 2)
            w.BBFile2DelClick();
        else
            w.BBFile4ShowClick();
        QCOMPARE(int(script.questions().size()), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("No file selected"));
        QCOMPARE(script.questions().at(0).text, text);
        QVERIFY(QFileInfo::exists(env.match(QStringLiteral("a.yml"))));
    }

    // A folder without .yml files lists no row, and both the page caption and the tip point to
    // choosing another folder.
    void emptyFolderPage()
    {
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        QCOMPARE(w.LVFile->count(), 0);
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Select a different folder"));
        QCOMPARE(w.PnlTip->text(), QStringLiteral("The active folder does not contain any YML files - select a different folder from the Folder menu button"));
        QCOMPARE(w.StatusText(1), QStringLiteral("YML file count: 0"));
    }

    // Only .yml files directly in the match folder are listed: c.yaml, d.txt, e.yml~ and
    // sub/deep.yml are left out.
    void listFilling()
    {
        mdtest::Env env;
        env.noAdvice();
        for (const char *name : {"b.yml", "A.yml", "c.yaml", "d.txt", "e.yml~"})
            mdtest::writeAll(env.match(QLatin1String(name)), "matches:\n");
        QDir().mkpath(env.match(QStringLiteral("sub")));
        mdtest::writeAll(env.match(QStringLiteral("sub/deep.yml")), "matches:\n");
        // listed names use one letter-case rule
        mdtest::writeAll(env.match(QStringLiteral("mt_metadata.json")), R"({"files": ["a.yml"]})");
        TfMain w;
        QCOMPARE(captions(w), (QStringList{"A.yml", "b.yml"}));
        QCOMPARE(image(w, QStringLiteral("A.yml")), 3);
        QCOMPARE(image(w, QStringLiteral("b.yml")), 0);
        QVERIFY(w.IsListedInMetadata(env.match(QStringLiteral("A.yml"))));
        QVERIFY(!w.IsListedInMetadata(env.match(QStringLiteral("b.yml"))));
    }

    void invalidMetadataIsReportedOnce()
    {
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        mdtest::writeAll(env.match(QStringLiteral("b.yml")), "matches:\n");
        // The JSON is cut off after a comma, so it cannot be parsed.
        mdtest::writeAll(env.match(QStringLiteral("mt_metadata.json")), "{\"files\": [\"a.yml\",");
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        TfMain w;
        // the start goes on, every file listed, none with the Matchdash image
        QCOMPARE(captions(w), (QStringList{"a.yml", "b.yml"}));
        QCOMPARE(image(w, QStringLiteral("a.yml")), 0);
        // the box waits for the window: it shows over it, not alone before it
        QVERIFY(script.questions().isEmpty());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The box appears only after the window has been exposed, through the event loop, so the
        // count is polled for up to 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(int(script.questions().size()), 1, 5000);
        QVERIFY(w.isVisible());
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Metadata file error"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Warning);
        // a refill reports nothing again
        w.RefillFileList();
        QCOMPARE(int(script.questions().size()), 1);
        QCOMPARE(captions(w), (QStringList{"a.yml", "b.yml"}));
    }

    // With the start-up advice on, an invalid metadata file is named first, over the window; the
    // advice follows once that box is closed, never on top of it.
    void metadataBoxBeforeAdvice()
    {
        // noAdvice() is not called here, so the start-up advice dialog is on.
        mdtest::Env env;
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        mdtest::writeAll(env.match(QStringLiteral("mt_metadata.json")), "{\"files\": [\"a.yml\",");
        QStringList seen;
        bool adviceOverBox = false, windowShown = false;
        // main stays null until the window exists; the poll lambda checks it because the poll
        // starts before the window is made.
        TfMain *main = nullptr;
        // Every 10 ms the poll closes whatever modal window is active and records it. For a
        // message box it records the title and whether the main window was visible; for the advice
        // it records whether any message box was still visible.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                seen << box->windowTitle();
                windowShown = main && main->isVisible();
                // The box's first push button is clicked; a box without one is rejected instead.
                if (QPushButton *b = box->findChild<QPushButton *>())
                    b->click();
                else
                    box->reject();
            } else if (auto *advice = qobject_cast<TfUsrAdv *>(modal)) {
                seen << QStringLiteral("advice");
                for (QWidget *top : QApplication::topLevelWidgets())
                    adviceOverBox = adviceOverBox || (qobject_cast<QMessageBox *>(top) && top->isVisible());
                advice->BtnOK->click();
            }
        });
        poll.start();
        TfMain w;
        main = &w;
        w.show();
        // Both modals are waited for, up to 10000 ms, before the order is checked.
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 10000);
        QCOMPARE(seen, (QStringList{QStringLiteral("Metadata file error"), QStringLiteral("advice")}));
        QVERIFY(windowShown);
        QVERIFY(!adviceOverBox);
    }

    // A metadata file that is no plain file of the folder (a link to a file outside it, a link to
    // a device, a named pipe) or far larger than a list of names is named once and left alone: the
    // window shows, every file is listed as not written by Matchdash, and a new file's name is
    // written nowhere.
    void metadataThatIsNoPlainFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link out of the folder") << "link" << "It is a symbolic link, which is not followed";
        QTest::newRow("link to /dev/zero") << "zero" << "It is a symbolic link, which is not followed";
        QTest::newRow("named pipe") << "fifo" << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("too large") << "large" << "It is 5.0 MB, above the limit of 4 MB";
    }
    // For each kind, the metadata path is made into something other than a plain file, then the
    // test checks the window starts, reports it once and never writes through it.
    void metadataThatIsNoPlainFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        const QString meta = env.match(metadata::FileName);
        const QString outside = env.dir.filePath(QStringLiteral("outside.json"));
        const QByteArray outsideText = "{\"files\": [\"a.yml\"], \"mine\": \"not Matchdash's\"}";
        // leftJustified only pads with spaces and never truncates, so the text is at least 5 *
        // 1024 * 1024 bytes, above the 4 MB limit named in the reason.
        QByteArray large;
        std::unique_ptr<specialfiles::FifoWatch> fifo;
        if (kind == QLatin1String("link")) {
            QVERIFY(mdtest::writeAll(outside, outsideText));
            QVERIFY(QFile::link(outside, meta));
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), meta));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(specialfiles::makeFifo(meta));
            fifo = std::make_unique<specialfiles::FifoWatch>(meta); // frees a reader that waits
        } else {
            large = "{\"files\": [\"a.yml\"], \"pad\": \"" + QByteArray(5 * 1024 * 1024 - 30, 'x') + "\"}";
            large = large.leftJustified(5 * 1024 * 1024, ' ');
            QVERIFY(mdtest::writeAll(meta, large));
        }
        Dialogs::DialogScript script;
        script.answer(Answer::OK);
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(captions(w), QStringList{"a.yml"});
        QCOMPARE(image(w, QStringLiteral("a.yml")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(int(script.questions().size()), 1, 5000);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Metadata file error"));
        // The message names the metadata path with native separators and ends with the reason for
        // this kind.
        QVERIFY2(script.questions().at(0).text.contains(QDir::toNativeSeparators(meta)), qPrintable(script.questions().at(0).text));
        QVERIFY2(script.questions().at(0).text.endsWith(reason), qPrintable(script.questions().at(0).text));
        // a new file is made and listed; its name goes into no metadata file
        script.input(QStringLiteral("new"));
        {
            // Matchdash has just made it: it opens without the question for files of another source
            mdtest::ModalAnswer<TfYmlExt> prompt([](TfYmlExt *d) { d->BtnCancel->click(); });
            w.BBFile0NewClick();
            QVERIFY(!prompt.seen());
        }
        QVERIFY(QFileInfo::exists(env.match(QStringLiteral("new.yml"))));
        QVERIFY(!w.IsListedInMetadata(env.match(QStringLiteral("new.yml"))));
        QCOMPARE(w.SelectedCaption(), QStringLiteral("new.yml"));
        QCOMPARE(w.PgCtrlFile->currentWidget(), w.TabTV);
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Empty match file"));
        QCOMPARE(w.FLoadedFile, QStringLiteral("new.yml"));
        // Each kind is checked as left in place: the link still points where it did and the
        // outside file is unchanged, the /dev/zero link keeps its target, and the large file keeps
        // its bytes.
        if (kind == QLatin1String("link")) {
            QVERIFY(QFileInfo(meta).isSymLink());
            QCOMPARE(mdtest::readAll(outside), outsideText);
        } else if (kind == QLatin1String("zero")) {
            QCOMPARE(QFileInfo(meta).symLinkTarget(), QStringLiteral("/dev/zero"));
        } else if (kind == QLatin1String("fifo")) {
            // The FIFO watch reports no reader, and lstat still shows a FIFO at the path, so the
            // pipe was neither read nor replaced.
            QVERIFY(!fifo->readerSeen());
            struct stat st;
            QVERIFY(::lstat(QFile::encodeName(meta).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        } else {
            QCOMPARE(mdtest::readAll(meta), large);
        }
        // a change of the folder reads it again and names it no more
        mdtest::writeAll(env.match(QStringLiteral("b.yml")), "matches:\n");
        // Writing b.yml triggers the watch; the list is polled for up to 10000 ms, and afterwards
        // the metadata error has still been named only once.
        QTRY_COMPARE_WITH_TIMEOUT(captions(w), (QStringList{"a.yml", "b.yml", "new.yml"}), 10000);
        QVERIFY(script.unexpected().isEmpty());
        int named = 0;
        for (const auto &q : script.questions())
            named += q.caption == QLatin1String("Metadata file error") ? 1 : 0;
        QCOMPARE(named, 1);
    }

    // A file whose name is not UTF-8: listed (shown with U+FFFD), opened by its bytes and found
    // by the trigger search.
    void rawByteName()
    {
        // Writes a file whose name bytes are not UTF-8 straight through POSIX calls, then checks
        // the list, the open, the title and the trigger search.
        mdtest::Env env;
        env.noAdvice();
        const QByteArray bytes = QFile::encodeName(env.matchFolder) + "/caf\xE9.yml";
        const QByteArray text = "matches:\n  - trigger: ':raw'\n    replace: 'R'\n";
        {
            // O_EXCL makes open fail if a file of that name already exists, so the bytes written
            // are the only content.
            const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, text.constData(), size_t(text.size())) == text.size());
            ::close(fd);
        }
        mdtest::writeAll(env.match(QStringLiteral("plain.yml")), "matches:\n");
        // decodeName turns the raw name bytes into the QString used as the row caption; the
        // delegate's display text shows U+FFFD in place of the byte that is not UTF-8.
        const QString name = FilePaths::decodeName(QByteArrayView("caf\xE9.yml"));
        TfMain w;
        w.show();
        QCOMPARE(captions(w), (QStringList{name, QStringLiteral("plain.yml")}));
        QCOMPARE(static_cast<QStyledItemDelegate *>(w.LVFile->itemDelegate())->displayText(name, QLocale()),
                 QStringLiteral("caf\uFFFD.yml"));
        {
            // The file was not made by Matchdash, so opening it asks the extension question, which
            // is answered with OK.
            mdtest::ModalAnswer<TfYmlExt> prompt([](TfYmlExt *d) { d->BtnOK->click(); });
            QVERIFY(mdtest::openFile(w, name));
            QVERIFY(prompt.seen());
        }
        QCOMPARE(w.TVTgr->topLevelItemCount(), 1);
        // the page and the title show the name with U+FFFD
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("caf\uFFFD.yml"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - caf\uFFFD.yml"));
        w.EditSrch->setText(QStringLiteral(":raw"));
        Dialogs::DialogScript script;
        w.BtnSrchClick();
        QCOMPARE(w.LVSrch->count(), 1);
        QCOMPARE(w.LVSrch->item(0)->text(), name);
    }

    // Rename, delete and save of a file whose name is not UTF-8: done by its bytes.
    void rawByteNameCommands_data()
    {
        // Each byte sequence from rawnames gives one rename row and one delete row; the row names
        // are percent-encoded so they stay readable.
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QByteArray>("bytes");
        for (const QByteArray &b : rawnames::byteSequences()) {
            QTest::newRow("rename, " + b.toPercentEncoding()) << true << b;
            QTest::newRow("delete, " + b.toPercentEncoding()) << false << b;
        }
    }

    // A match saved into a file whose name is not UTF-8: the file itself, by its bytes, gets the
    // new text, as it was opened; no file of another name is made.
    void rawByteNameSaved_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const QByteArray &b : rawnames::byteSequences())
            QTest::newRow(b.toPercentEncoding()) << b;
    }
    // Saving an edited match into the raw-named file changes that file's bytes and adds no entry
    // of another name to the folder.
    void rawByteNameSaved()
    {
        QFETCH(QByteArray, bytes);
        mdtest::Env env;
        env.noAdvice();
        const QByteArray path = QFile::encodeName(env.matchFolder) + '/' + bytes + ".yml";
        const QByteArray text = "matches:\n  - trigger: ':raw'\n    replace: 'R'\n";
        QVERIFY(rawnames::writeFile(path, text));
        const QString name = FilePaths::decodeName(bytes + ".yml");
        TfMain w;
        w.show();
        w.WriteSleep = [](int) {};
        QVERIFY(mdtest::selectFile(w, name));
        {
            mdtest::ModalAnswer<TfYmlExt> prompt([](TfYmlExt *d) { d->BtnOK->click(); });
            QVERIFY(mdtest::openFile(w, name));
        }
        QCOMPARE(w.TVTgr->topLevelItemCount(), 1);
        // The folder's entry names are taken after the file is opened and before the edit, for the
        // comparison after the save.
        const QStringList before = FilePaths::entryNames(env.matchFolder);
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(0));
        w.EditLbl->setText(QStringLiteral("by its bytes"));
        Dialogs::DialogScript script;
        QVERIFY(w.BBMtch3SaveClickToNode(nullptr, 0, false));
        // The save asks no question.
        QVERIFY(script.questions().isEmpty());
        QByteArray saved;
        QVERIFY(ReadableFile::readAll(FilePaths::decodeName(path), &saved));
        QVERIFY2(saved.contains("label: by its bytes"), saved.constData());
        QVERIFY(saved.contains(":raw"));
        // Apart from the metadata file, the names after the save equal those before it; both lists
        // are sorted first because entry order is not fixed.
        QStringList after = FilePaths::entryNames(env.matchFolder);
        after.removeAll(metadata::FileName); // the save lists the file there
        QStringList was = before;
        after.sort();
        was.sort();
        QCOMPARE(after, was);
        QVERIFY(!w.FMtchNotSaved);
        QVERIFY(FilePaths::removeEntry(FilePaths::decodeName(path))); // Qt's removal does not reach it
    }
    // Rename and delete act on the raw-named file through its bytes; in both cases the raw path is
    // gone at the end.
    void rawByteNameCommands()
    {
        QFETCH(bool, rename);
        QFETCH(QByteArray, bytes);
        mdtest::Env env;
        env.noAdvice();
        const QByteArray path = QFile::encodeName(env.matchFolder) + '/' + bytes + ".yml";
        const QByteArray text = "matches:\n  - trigger: ':raw'\n    replace: 'R'\n";
        QVERIFY(rawnames::writeFile(path, text));
        mdtest::writeAll(env.match(QStringLiteral("plain.yml")), "matches:\n");
        const QString name = FilePaths::decodeName(bytes + ".yml");
        // displayName gives the shown form of the name, the one with U+FFFD that the page caption
        // and the boxes use.
        const QString shown = FilePaths::displayName(name);
        TfMain w;
        w.show();
        w.WriteSleep = [](int) {};
        Dialogs::DialogScript script;
        QVERIFY(mdtest::selectFile(w, name));
        if (rename) {
            {
                // the loaded file's page follows the rename
                mdtest::ModalAnswer<TfYmlExt> prompt([](TfYmlExt *d) { d->BtnOK->click(); });
                // The file is opened before the rename, so the test can show the loaded page and
                // the title follow the new name.
                QVERIFY(mdtest::openFile(w, name));
            }
            QCOMPARE(mdtest::currentMatchCaption(w), shown);
            QVERIFY(mdtest::selectFile(w, name));
            script.input(QStringLiteral("new"));
            w.BBFile1RenClick();
            QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("new.yml"));
            QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash - new.yml"));
            QCOMPARE(script.questions().size(), 1);
            // The rename box opens filled with the shown name minus its 4-character ".yml".
            QCOMPARE(script.questions().at(0).value, shown.chopped(4));
            // The renamed file keeps the raw file's bytes unchanged.
            QCOMPARE(mdtest::readAll(env.match(QStringLiteral("new.yml"))), text);
            // the row keeps its place under its new name
            QStringList rows = captions(w);
            rows.sort();
            QCOMPARE(rows, (QStringList{QStringLiteral("new.yml"), QStringLiteral("plain.yml")}));
        } else {
            script.answer(Answer::Yes);
            w.BBFile2DelClick();
            QCOMPARE(script.questions().size(), 1);
            // The delete question names the file by its shown form.
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Do you want to delete %1?").arg(shown));
            QCOMPARE(captions(w), QStringList{QStringLiteral("plain.yml")});
        }
        QVERIFY(!rawnames::exists(path));
        QVERIFY(script.unexpected().isEmpty());
    }

    // After a refill the selection stays on the same file even though its row moves: b.yml is row
    // 1 before 0.yml is added and row 2 after it.
    void refillKeepsSelection()
    {
        mdtest::Env env;
        env.noAdvice();
        mdtest::writeAll(env.match(QStringLiteral("a.yml")), "matches:\n");
        mdtest::writeAll(env.match(QStringLiteral("b.yml")), "matches:\n");
        TfMain w;
        QVERIFY(mdtest::selectFile(w, QStringLiteral("b.yml")));
        mdtest::writeAll(env.match(QStringLiteral("0.yml")), "matches:\n");
        // The notification is sent directly rather than waiting for the watch, and the list is
        // then polled because the refill may come later through the event loop.
        w.OnNotify(DirectoryWatch::Added, QStringLiteral("0.yml"));
        QTRY_COMPARE(captions(w), (QStringList{"0.yml", "a.yml", "b.yml"}));
        QCOMPARE(w.SelectedCaption(), QStringLiteral("b.yml"));
        QCOMPARE(w.StatusText(1), QStringLiteral("YML file count: 3"));
    }
};

// QTEST_MAIN supplies main, which creates the application and runs each private slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstFiles)
#include "tst_files.moc"
