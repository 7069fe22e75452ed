// The start of the main window from its command line, and its close with the
// questions about unsaved tabs.
#include "EditorTestEnv.h"
#include "../common/EndSignalChild.h"

#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QLineEdit>
#include <QMimeData>
#include "DirectoryWatch.h"
#include "FileWriter.h"
#include "Application.h"
#include <csignal>
#include <QListWidget>
#include <QTabWidget>
#include <QThread>

#include <unistd.h>

using Dialogs::Answer;
using Dialogs::DialogScript;

using endsignal::waitForLine;

// Tests the main window's start from command-line arguments, its file list, and every way it
// closes: the window's own close, closing a tab, end signals sent to a helper process, and a
// session logout.
class TestStartClose : public QObject
{
    Q_OBJECT

private:
    // Made fresh by init and dropped by cleanup, so every test function and data row gets its own
    // work folder and settings file.
    std::unique_ptr<EditorTestEnv> env;

    static void showWindow(TfMain *w)
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    // The item texts of a list widget, top to bottom, so a list can be compared with one QCOMPARE.
    QStringList rows(QListWidget *lv) const
    {
        QStringList out;
        for (int i = 0; i < lv->count(); ++i)
            out << lv->item(i)->text();
        return out;
    }

    // base.yml and work.yml open in two tabs, each with an unsaved edit.
    std::unique_ptr<TfMain> windowWithTwoEditedTabs()
    {
        // Tab 0 holds base.yml and tab 1 holds work.yml; setText makes each tab modified, so a
        // close has two tabs to ask about.
        auto w = env->window();
        showWindow(w.get());
        w->OpenFile(env->work(QStringLiteral("base.yml")));
        w->OpenFile(env->work(QStringLiteral("work.yml")));
        w->Frames(0)->Memo1->setText(QStringLiteral("a: 1\n"));
        w->Frames(1)->Memo1->setText(QStringLiteral("b: 2\n"));
        return w;
    }

private slots:
    // Of the files written here, only the three plain .yml files in the work folder are expected
    // in the file list; base.yml~ and sub/deep.yml are not. _old.yml holds ":Hello" in capitals,
    // yet the -fem row expects it as a hit for ":hello", so the search ignores case.
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        EditorTestEnv::writeFile(env->work(QStringLiteral("base.yml")), "matches:\n  - trigger: \":hello\"\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("work.yml")), "matches:\n  - trigger: \":bye\"\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("_old.yml")), "matches:\n  - trigger: \":Hello\"\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("base.yml~")), "matches:\n  - trigger: \":hello\"\n");
        QDir().mkpath(env->work(QStringLiteral("sub")));
        EditorTestEnv::writeFile(env->work(QStringLiteral("sub/deep.yml")), ":hello\n");
    }
    void cleanup() { env.reset(); }

    void fileList()
    {
        auto w = env->window();
        // The count is 3 because base.yml~ and the sub folder are left out.
        QCOMPARE(rows(w->LVFile), (QStringList{"_old.yml", "base.yml", "work.yml"}));
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 3"));
        QVERIFY(!w->LVFile->item(0)->icon().isNull());

        // A second environment with no .yml files shows two placeholder rows in place of an empty
        // list, while the status panel still reports 0.
        EditorTestEnv empty;
        empty.writeIni();
        auto e = empty.window();
        QCOMPARE(rows(e->LVFile), (QStringList{"There are no YML files", "in the active folder!"}));
        QCOMPARE(e->StatusPanelText(1), QStringLiteral("YML file count = 0"));
    }

    // The second command-line argument is the flag. "r" and "R" both start a read-only run; "rw"
    // does not.
    void readOnlyRun_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("r") << "r" << true;
        QTest::newRow("R") << "R" << true;
        QTest::newRow("other text") << "rw" << false;
    }
    void readOnlyRun()
    {
        QFETCH(QString, flag);
        QFETCH(bool, readOnly);
        auto w = env->window({env->work(QStringLiteral("base.yml")), flag});
        showWindow(w.get());
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->FileName(), env->work(QStringLiteral("base.yml")));
        QCOMPARE(w->AFrame()->Memo1->isReadOnly(), readOnly);
        // Every later tab of the run too.
        w->actNewFileExecute();
        QCOMPARE(w->AFrame()->Memo1->isReadOnly(), readOnly);
        w->OpenFile(env->work(QStringLiteral("work.yml")));
        QCOMPARE(w->AFrame()->Memo1->isReadOnly(), readOnly);
        QCOMPARE(w->ReadOnlyRun(), readOnly);
    }

    // A file on the command line that does not exist opens no tab, and the title stays without a
    // path.
    void missingFileOpensNothing()
    {
        auto w = env->window({env->work(QStringLiteral("none.yml"))});
        showWindow(w.get());
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith"));
    }

    void openedFileShowsPath()
    {
        auto w = env->window({env->work(QStringLiteral("base.yml"))});
        showWindow(w.get());
        // The title is the program name, " - ", then the full path, and the opened file is first
        // in the recent-files list.
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - ") + env->work(QStringLiteral("base.yml")));
        QCOMPARE(w->MRUFileList.value(0), env->work(QStringLiteral("base.yml")));
    }

    // The switch may be written with - or /, in any letter case, and before or after its text. In
    // the "-Fem r" row, "r" is both the search text and the read-only flag. All three files
    // contain "trigger", so all three are hits.
    void findInFilesFromCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("findText");
        QTest::addColumn<QStringList>("hits");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("-fem") << QStringList{"-fem", ":hello"} << ":hello" << QStringList{"_old.yml", "base.yml"} << false;
        QTest::newRow("/FEM") << QStringList{"/FEM", ":bye"} << ":bye" << QStringList{"work.yml"} << false;
        QTest::newRow("-Fem r is read-only") << QStringList{"-Fem", "r"} << "r" << QStringList{"_old.yml", "base.yml", "work.yml"} << true;
        QTest::newRow("switch later on the line") << QStringList{"x", ":bye", "/fem"} << ":bye" << QStringList{"work.yml"} << false;
    }
    void findInFilesFromCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, findText);
        QFETCH(QStringList, hits);
        QFETCH(bool, readOnly);
        auto w = env->window(args);
        showWindow(w.get());
        QCOMPARE(w->EditFind->text(), findText);
        QCOMPARE(rows(w->LVFind), hits);
        // Finding in files fills the find list but opens no tab.
        QCOMPARE(w->FrameCount(), 0);
        QCOMPARE(w->ReadOnlyRun(), readOnly);
    }

    // An opened file is asked about under "Confirm save" and an untitled tab under "Save
    // changes?". In the "overwrite declined" row, Yes leads to the save dialog, which returns the
    // existing work.yml; the second answer, No, refuses to overwrite it, so the close is called
    // off.
    void closeQuestions_data()
    {
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QList<int>>("answers");    // message answers in order
        QTest::addColumn<QString>("savePath");      // "-": the save dialog is cancelled; "": no dialog
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString file = QStringLiteral("Do you want to save changes to base.yml?");
        const QString untitled = QStringLiteral("Do you want to save changes to Untitled01?");
        QTest::newRow("file: Cancel") << false << QList<int>{int(Answer::Cancel)} << "" << false << "Confirm save" << file;
        QTest::newRow("file: No") << false << QList<int>{int(Answer::No)} << "" << true << "Confirm save" << file;
        QTest::newRow("file: Yes") << false << QList<int>{int(Answer::Yes)} << "" << true << "Confirm save" << file;
        QTest::newRow("untitled: Yes, dialog cancelled") << true << QList<int>{int(Answer::Yes)} << "-" << false
                                                         << "Save changes?" << untitled;
        QTest::newRow("untitled: Yes, overwrite declined") << true << QList<int>{int(Answer::Yes), int(Answer::No)}
                                                           << "work.yml" << false << "Save changes?" << untitled;
        QTest::newRow("untitled: Yes, new name") << true << QList<int>{int(Answer::Yes)} << "new.yml" << true
                                                 << "Save changes?" << untitled;
    }
    void closeQuestions()
    {
        QFETCH(bool, untitled);
        QFETCH(QList<int>, answers);
        QFETCH(QString, savePath);
        QFETCH(bool, closes);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        // Kept so the end of the test can show that a declined overwrite left work.yml byte for
        // byte.
        const QByteArray workBefore = EditorTestEnv::readFile(env->work(QStringLiteral("work.yml")));
        auto w = env->window();
        showWindow(w.get());
        if (untitled)
            w->actNewFileExecute();
        else
            w->OpenFile(env->work(QStringLiteral("base.yml")));
        w->AFrame()->Memo1->setText(QStringLiteral("matches: []\n"));
        // With the settings file deleted, its presence after the close shows whether the close
        // wrote settings.
        QFile::remove(env->ini());

        // The save dialog's result is queued right after the first answer, since the dialog can
        // only come after the Yes to the first question.
        DialogScript script;
        for (int i = 0; i < answers.size(); ++i) {
            script.answer(Answer(answers[i]));
            if (i == 0 && savePath == QLatin1String("-"))
                script.pathCancel();
            else if (i == 0 && !savePath.isEmpty())
                script.path(env->work(savePath));
        }
        QCOMPARE(w->close(), closes);
        QVERIFY(!script.questions().isEmpty());
        QCOMPARE(script.questions().first().caption, caption);
        QCOMPARE(script.questions().first().text, text);
        // One modified tab gives three buttons; closeAskAllForSeveralTabs shows that two tabs add
        // All.
        QCOMPARE(script.questions().first().buttons, Dialogs::Buttons::YesNoCancel);
        QCOMPARE(script.unexpected().size(), 0);
        QCOMPARE(w->isVisible(), !closes);
        // Settings are written only by a close that happens.
        QCOMPARE(QFileInfo::exists(env->ini()), closes);
        // A close that is called off keeps the tab marked modified.
        if (!closes)
            QVERIFY(w->AFrame()->Modified());
        QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("work.yml"))), workBefore);
        // After Yes, the text goes to the chosen name for an untitled tab, or back to base.yml for
        // an opened one.
        if (closes && answers.first() == int(Answer::Yes)) {
            const QString target = untitled ? env->work(savePath) : env->work(QStringLiteral("base.yml"));
            QCOMPARE(EditorTestEnv::readFile(target), QByteArray("matches: []\n"));
        }
    }

    // SIGTERM, SIGHUP and SIGINT sent to a running Matchsmith end it through its window's close:
    // the close question is asked as at Alt+F4, its answer is done (Yes saves the typed text, No
    // leaves the file), the settings of the session are written, and the program ends; Cancel
    // keeps it running with its text.
    void endSignals_data()
    {
        // The shared rows supply the sig and answer columns that endSignals fetches.
        endsignal::addRows();
    }
    void endSignals()
    {
        QFETCH(int, sig);
        QFETCH(QString, answer);
        const QString file = env->work(QStringLiteral("base.yml"));
        const QByteArray text = EditorTestEnv::readFile(file);
        env->writeIni();
        // Hidden files are counted too, so any stray file left by a save would change this list.
        const QStringList filesBefore = QDir(env->work()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray iniBefore = EditorTestEnv::readFile(env->ini());
        QProcess p;
        p.start(QStringLiteral(MS_BIN_DIR "/ms_endsignal"), {env->ini(), file, answer});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY(waitForLine(p, "ready"));
        QVERIFY(::kill(pid_t(p.processId()), sig) == 0);
        // On Cancel the helper does not end by itself. It answers "state" on stdin to prove it is
        // still running with a modified tab, and only then is it killed.
        if (answer == QLatin1String("cancel")) {
            p.write("state\n");
            QVERIFY(waitForLine(p, "running modified=1"));
            QCOMPARE(EditorTestEnv::readFile(file), text);
            QCOMPARE(EditorTestEnv::readFile(env->ini()), iniBefore);
            p.kill();
            QVERIFY(p.waitForFinished(10000));
            return;
        }
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // The exit code is 128 plus the signal number; for SIGTERM (15 on Linux) that is 143.
        QCOMPARE(p.exitCode(), 128 + sig);
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(out.contains("asked: Confirm save|Do you want to save changes to base.yml?"), out.constData());
        // Exactly one "asked:" line, so the close question came up once and only once for the
        // signal.
        QCOMPARE(out.count("asked: "), 1);
        QCOMPARE(EditorTestEnv::readFile(file), answer == QLatin1String("yes") ? "# typed\n" + text : text);
        // the session's settings: the active folder, the recent files, the window's state
        const QString ini = QString::fromUtf8(EditorTestEnv::readFile(env->ini()));
        QVERIFY2(ini.contains(QStringLiteral("ActiveFolder=") + env->work()), qPrintable(ini));
        QVERIFY2(ini.contains(QStringLiteral("MRUFile1=") + file), qPrintable(ini));
        QVERIFY2(ini.contains(QStringLiteral("[WindowState]")), qPrintable(ini));
        // The same list of work-folder files as before the run, so no extra file, such as one from
        // the save, is left behind.
        QCOMPARE(QDir(env->work()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    // A second signal while the first one's close question is open ends the program at once:
    // nothing is written, nothing is left half-written.
    void secondSignalEndsAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
        QTest::newRow("SIGHUP, then SIGTERM") << int(SIGHUP) << int(SIGTERM);
        QTest::newRow("SIGINT twice") << int(SIGINT) << int(SIGINT);
    }
    // Waiting for "modal: Confirm save" makes sure the second signal comes while the question is
    // open. The exit code then follows the second signal, and the file and settings stay
    // byte-equal to before.
    void secondSignalEndsAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        const QString file = env->work(QStringLiteral("base.yml"));
        const QByteArray text = EditorTestEnv::readFile(file);
        env->writeIni();
        const QStringList filesBefore = QDir(env->work()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray iniBefore = EditorTestEnv::readFile(env->ini());
        QProcess p;
        p.start(QStringLiteral(MS_BIN_DIR "/ms_endsignal"), {env->ini(), file, QStringLiteral("ask")});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY(waitForLine(p, "ready"));
        QVERIFY(::kill(pid_t(p.processId()), first) == 0);
        QVERIFY(waitForLine(p, "modal: Confirm save"));
        QVERIFY(::kill(pid_t(p.processId()), second) == 0);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + second);
        QCOMPARE(EditorTestEnv::readFile(file), text);
        QCOMPARE(EditorTestEnv::readFile(env->ini()), iniBefore);
        QCOMPARE(QDir(env->work()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    // A signal while the window's own save runs: the close waits until the save is done, so
    // that it neither asks about the tab being saved nor writes it again; then the program ends
    // with the file whole.
    void signalDuringSave()
    {
        const QString file = env->work(QStringLiteral("base.yml"));
        const QByteArray text = EditorTestEnv::readFile(file);
        env->writeIni();
        QProcess p;
        // In "save" mode the helper reports "saving" once its own save is underway.
        p.start(QStringLiteral(MS_BIN_DIR "/ms_endsignal"), {env->ini(), file, QStringLiteral("save")});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        QVERIFY(waitForLine(p, "ready"));
        QVERIFY(waitForLine(p, "saving"));
        QVERIFY(::kill(pid_t(p.processId()), SIGTERM) == 0);
        // The reply to "state" shows that the signal has been handled and the close put off, with
        // the tab still modified.
        p.write("state\n"); // answered once the signal has been read: the close has been put off
        QVERIFY(waitForLine(p, "running modified=1"));
        // base.yml.go is written only after the close is known to be put off; the process is
        // expected to finish only after this.
        EditorTestEnv::writeFile(file + QStringLiteral(".go"), "");
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + SIGTERM);
        // Empty output: no question was asked about the tab being saved.
        QCOMPARE(p.readAllStandardOutput(), QByteArray()); // nothing asked
        // The typed line appears once, so the file was written whole and not a second time.
        QCOMPARE(EditorTestEnv::readFile(file), "# typed\n" + text);
    }

    // The session manager's request to save at a logout is answered as the close: with
    // interaction the close question asks (Cancel keeps the window and cancels the logout; Yes
    // saves and ends), without it nothing is asked and nothing closed.
    void logoutGoesThroughClose_data()
    {
        QTest::addColumn<bool>("interaction");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("yes") << true << int(Answer::Yes) << true;
        QTest::newRow("no") << true << int(Answer::No) << true;
        QTest::newRow("cancel") << true << int(Answer::Cancel) << false;
        QTest::newRow("no interaction") << false << int(Answer::Yes) << false;
    }
    void logoutGoesThroughClose()
    {
        QFETCH(bool, interaction);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        const QString file = env->work(QStringLiteral("base.yml"));
        const QByteArray text = EditorTestEnv::readFile(file);
        env->writeIni();
        auto w = env->window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TfEdit *tab = w->OpenFile(file);
        QVERIFY(tab);
        tab->Memo1->insert(QStringLiteral("# typed\n"));
        DialogScript script;
        script.answer(Answer(answer));
        // commitData returns whether the window closed. Without interaction it must neither ask
        // nor close.
        QCOMPARE(Application::commitData(w.get(), interaction), closed);
        QCOMPARE(w->isVisible(), !closed);
        QCOMPARE(script.questions().size(), interaction ? 1 : 0);
        QCOMPARE(EditorTestEnv::readFile(file), closed && answer == int(Answer::Yes) ? "# typed\n" + text : text);
        const QString ini = QString::fromUtf8(EditorTestEnv::readFile(env->ini()));
        // A recent-files entry shows up only when the logout closed the window, because the
        // settings are written only by a close that happens.
        QCOMPARE(ini.contains(QStringLiteral("MRUFile1=") + file), closed);
        // Without interaction, no question takes the scripted answer, so it is cleared here.
        if (!interaction)
            script.clear();
    }

    // A single question, about the first tab base.yml, offers All. That one answer then saves both
    // tabs without asking about work.yml.
    void closeAskAllForSeveralTabs()
    {
        auto w = windowWithTwoEditedTabs();
        DialogScript script;
        script.answer(Answer::All);
        QVERIFY(w->close());
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().buttons, Dialogs::Buttons::YesNoCancelAll);
        QCOMPARE(script.questions().first().text, QStringLiteral("Do you want to save changes to base.yml?"));
        QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("base.yml"))), QByteArray("a: 1\n"));
        QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("work.yml"))), QByteArray("b: 2\n"));
    }

    // A close that saves tabs brings each to the front to ask about it, and a save that takes a
    // while (its folder's sync held up here) runs the event loop: the question whether to reload
    // the tab that came to the front must not take the save's own new file for another
    // program's change.
    void slowSaveAtCloseAsksNothingMore_data()
    {
        // All is asked once, for base.yml. Yes to each asks about both tabs in tab order. Neither
        // row may add a reload question.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("All") << QList<int>{int(Answer::All)} << QStringList{QStringLiteral("base.yml")};
        QTest::newRow("Yes to each") << QList<int>{int(Answer::Yes), int(Answer::Yes)}
                                     << QStringList{QStringLiteral("base.yml"), QStringLiteral("work.yml")};
    }

    void slowSaveAtCloseAsksNothingMore()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, asked);
        auto w = windowWithTwoEditedTabs();
        // Once the new file is in place: the window hears of the tab in front (as a tab change
        // would tell it) while the save still runs.
        const QString folder = env->work();
        TfMain *win = w.get();
        // The hook is called with the descriptor being synced. Through /proc/self/fd it picks the
        // sync of the folder itself, queues a tab-change call, and sleeps 150 ms. The queued call
        // therefore runs from the event loop while the save is still in progress. The real fsync
        // result is passed back.
        FileWriter::SetSyncHookForTests([folder, win](int fd) {
            if (QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget() == folder) {
                QMetaObject::invokeMethod(
                    win, [win] { win->PgCtrlEditChange(win->PgCtrlEdit->currentIndex()); }, Qt::QueuedConnection);
                QThread::msleep(150);
            }
            return ::fsync(fd);
        });
        DialogScript script;
        for (int a : answers)
            script.answer(Answer(a));
        const bool closed = w->close();
        // Removed before the checks, so a failed QVERIFY cannot leave the hook in place for later
        // tests.
        FileWriter::SetSyncHookForTests(nullptr);
        QVERIFY(closed);
        QStringList questions;
        for (const auto &q : script.questions())
            questions << q.caption + QStringLiteral(": ") + q.text;
        QStringList expected;
        for (const QString &name : asked)
            expected << QStringLiteral("Confirm save: Do you want to save changes to %1?").arg(name);
        QCOMPARE(questions, expected);
        QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("base.yml"))), QByteArray("a: 1\n"));
        QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("work.yml"))), QByteArray("b: 2\n"));
    }

    // Yes followed by a cancelled save dialog keeps the tab, its text and the * on its title. A
    // later No closes it without saving.
    void closeTabKeepsUnwrittenText()
    {
        auto w = env->window();
        showWindow(w.get());
        w->actNewFileExecute();
        w->AFrame()->Memo1->setText(QStringLiteral("unsaved\n"));
        DialogScript script;
        script.answer(Answer::Yes).pathCancel();
        w->actCloseExecute();
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->Memo1->text(), QStringLiteral("unsaved\n"));
        QCOMPARE(w->AFrame()->Title(), QStringLiteral("Untitled01*"));
        script.answer(Answer::No);
        w->actCloseExecute();
        QCOMPARE(w->FrameCount(), 0);
        // After the tab is closed, the counter still holds 1, the value from Untitled01.
        QCOMPARE(w->miNewTag, 1);
    }

    // Of the four dropped URLs, the missing file and the folder open nothing. The two .yml files
    // open as tabs in the order they were dropped.
    void droppedFilesOpen()
    {
        auto w = env->window();
        showWindow(w.get());
        QVERIFY(w->acceptDrops());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(env->work(QStringLiteral("base.yml"))),
                      QUrl::fromLocalFile(env->work(QStringLiteral("missing.yml"))),
                      QUrl::fromLocalFile(env->work(QStringLiteral("sub"))),
                      QUrl::fromLocalFile(env->work(QStringLiteral("work.yml")))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &drop);
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->PgCtrlEdit->tabText(0), QStringLiteral("base.yml"));
        QCOMPARE(w->PgCtrlEdit->tabText(1), QStringLiteral("work.yml"));
    }

    void folderWatchRefreshesList()
    {
        auto w = env->window();
        showWindow(w.get());
        // A report of a file that is gone again is dropped.
        w->LVFile->clear();
        // An Added report for a file that is not on disk leaves the cleared list empty.
        w->OnNotify(DirectoryWatch::Added, QStringLiteral("vanished.yml"));
        QCOMPARE(w->LVFile->count(), 0);
        w->OnNotify(DirectoryWatch::Removed, QStringLiteral("vanished.yml"));
        // (the reports of a burst refresh the list once, a moment later)
        QTRY_VERIFY_WITH_TIMEOUT(w->LVFile->count() == 3, 5000);
        QCOMPARE(rows(w->LVFile), (QStringList{"_old.yml", "base.yml", "work.yml"}));
        // The real watch reports a new file.
        EditorTestEnv::writeFile(env->work(QStringLiteral("new.yml")), "matches:\n");
        QTRY_COMPARE_WITH_TIMEOUT(w->LVFile->count(), 4, 10000);
        QCOMPARE(w->StatusPanelText(1), QStringLiteral("YML file count = 4"));
    }

    void folderWatchError()
    {
        auto w = env->window();
        DialogScript script;
        script.answer(Answer::OK);
        // The message text is "Error with code", the number, " and description:", CRLF, then the
        // given text.
        w->OnError(28, QStringLiteral("No space left on device"));
        // Shown from the event loop, never in the middle of what raised it.
        QVERIFY(script.questions().isEmpty());
        QTRY_COMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QStringLiteral("Error"));
        QCOMPARE(script.questions().first().text,
                 QStringLiteral("Error with code 28 and description:\r\nNo space left on device"));
        QCOMPARE(script.questions().first().kind, Dialogs::Kind::Error);
    }

    // Opening a file that is already open in a tab returns that tab and brings it to the front,
    // even while a newer tab is in front. Answering No to the reload question keeps the unsaved
    // edit, and No is the default button.
    void alreadyOpenAsksReload()
    {
        auto w = env->window();
        showWindow(w.get());
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("base.yml")));
        f->Memo1->setText(QStringLiteral("edited\n"));
        w->actNewFileExecute();
        DialogScript script;
        script.answer(Answer::No);
        QCOMPARE(w->OpenFile(env->work(QStringLiteral("base.yml"))), f);
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->AFrame(), f);
        QCOMPARE(f->Memo1->text(), QStringLiteral("edited\n"));
        QCOMPARE(script.questions().value(0).caption, QStringLiteral("File already open"));
        QCOMPARE(script.questions().value(0).text,
                 QStringLiteral("base.yml is already open \r\n"
                                "The tab holds unsaved changes, which a reload discards\r\n"
                                "Do you want to reload it?"));
        QCOMPARE(script.questions().value(0).defaultButton, Answer::No);
    }
};

// Builds the application object that the window tests need and runs every private slot as a test,
// with init and cleanup around each one.
QTEST_MAIN(TestStartClose)
#include "tst_startclose.moc"
